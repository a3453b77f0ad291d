#!/usr/bin/env bash
# Maintainer tool: refreshes the third-party sources kept in assets/ from the npm packages pinned in
# assets/npm (package.json and package-lock.json): the two Baloo 2 font files and the SVG drawings of
# the thirty card subjects. Needs Node.js and npm and the network; the game's build needs neither.
# After a refresh, check the changes with git diff, rebuild, and update assets/CREDITS.md and the
# licence texts in assets/licences when a package's version or licence changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The card subjects, in the order of tools/artgen/cards.cpp (the names of the emoji set).
subjects=(
  turtle octopus butterfly snail elephant giraffe penguin tropical-fish owl crab
  lady-beetle spouting-whale banana strawberry watermelon grapes cherries carrot mushroom sailboat
  rocket locomotive helicopter tractor umbrella teddy-bear rainbow house sunflower snowflake
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp assets/npm/package.json assets/npm/package-lock.json "$work/"
(cd "$work" && npm ci --ignore-scripts --no-audit --no-fund)

modules="$work/node_modules"
mkdir -p assets/fonts assets/emoji
cp "$modules/@expo-google-fonts/baloo-2/400Regular/Baloo2_400Regular.ttf" assets/fonts/Baloo2-Regular.ttf
cp "$modules/@expo-google-fonts/baloo-2/700Bold/Baloo2_700Bold.ttf" assets/fonts/Baloo2-Bold.ttf

# Each subject becomes a standalone SVG file: the icon's body in an <svg> of the set's size.
rm -f assets/emoji/*.svg
node - "$modules/@iconify-json/fluent-emoji-flat/icons.json" "$root/assets/emoji" "${subjects[@]}" <<'EOF'
const fs = require("fs");
const [iconFile, outDir, ...names] = process.argv.slice(2);
const set = JSON.parse(fs.readFileSync(iconFile, "utf8"));
for (const name of names) {
  const icon = set.icons[name];
  if (!icon) throw new Error(`no icon named ${name}`);
  const width = icon.width ?? set.width ?? 16, height = icon.height ?? set.height ?? 16;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
              `viewBox="0 0 ${width} ${height}">${icon.body}</svg>\n`;
  fs.writeFileSync(`${outDir}/${name}.svg`, svg);
}
EOF
echo "Refreshed assets/fonts and assets/emoji (${#subjects[@]} subjects)."
