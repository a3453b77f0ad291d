#!/usr/bin/env bash
# A real install into a private root (DESTDIR): the desktop files pass their validators, the icon has
# every size, the screenshots the metainfo names exist, the manifest lists every installed file (the
# games/tavimo link too); the installed game opens its window under Xvfb with the window class the
# desktop entry names and ends with status 0 on a close request; uninstall leaves the root empty.
# Arguments: TAVIMO XCLOSE BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/../e2e/lib.sh"
BUILD="$3"; SOURCE="$4"; VERSION="$5"
APP=example.vostrand.Tavimo
ROOT="$WORK/root"
PREFIX=/usr
mkdir "$ROOT"

# cmake --install writes the build tree's manifest: keep a real install's one.
MANIFEST="$BUILD/install_manifest.txt"
NEWDIRS="$BUILD/install_new_directories.txt"
for f in "$MANIFEST" "$NEWDIRS"; do [ -e "$f" ] && cp "$f" "$WORK/$(basename "$f").saved"; done
restore() {
    for f in "$MANIFEST" "$NEWDIRS"; do
        if [ -e "$WORK/$(basename "$f").saved" ]; then cp "$WORK/$(basename "$f").saved" "$f"; else rm -f "$f"; fi
    done
    cleanup
}
trap restore EXIT

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install"; }
P="$ROOT$PREFIX"

# Every installed file and link is in the manifest (which lists them without the DESTDIR), and nothing else.
(cd "$ROOT" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort) >"$WORK/installed"
sort "$MANIFEST" >"$WORK/manifest"
diff "$WORK/manifest" "$WORK/installed" || fail "the manifest does not list exactly the installed files"
[ -L "$P/games/tavimo" ] || fail "games/tavimo is not a link"
grep -qxF "$PREFIX/games/tavimo" "$WORK/manifest" || fail "the manifest lacks the games/tavimo link"
[ "$(readlink -f "$P/games/tavimo")" = "$(readlink -f "$P/lib/games/tavimo/tavimo")" ] || fail "games/tavimo points elsewhere"
for f in lib/games/tavimo/Tavimo.data lib/games/tavimo/Tavimo.languages games/tavimo-pack share/doc/tavimo/copyright \
    share/doc/tavimo/changelog.Debian.gz share/man/man6/tavimo.6.gz share/man/man1/tavimo-pack.1.gz; do
    [ -s "$P/$f" ] || fail "$f is not installed"
done
# The copyright file is the one licence file: every licence text is in it.
licences=$(find "$P/share/doc" -type f ! -name copyright ! -name changelog.Debian.gz)
[ -z "$licences" ] || fail "more licence files than the copyright: $licences"
for licence in Zlib OFL-1.1 MIT; do
    grep -qx "License: $licence" "$P/share/doc/tavimo/copyright" || fail "the copyright lacks the $licence text"
done
for page in "$P/share/man/man6/tavimo.6.gz" "$P/share/man/man1/tavimo-pack.1.gz"; do
    gzip -t "$page" || fail "$page is not a gzip file"
    zcat "$page" | grep -q '^\.TH ' || fail "$page is not a manual page"
done
# The game's page tells what to do when something is wrong, what to delete to start afresh, and where
# bugs go.
for section in TROUBLESHOOTING BUGS; do
    zcat "$P/share/man/man6/tavimo.6.gz" | grep -qx "\.SH $section" || fail "tavimo(6) lacks $section"
done
zcat "$P/share/man/man6/tavimo.6.gz" | grep -q 'SDL_AUDIODRIVER' || fail "tavimo(6) does not tell how to get sound"
# The changelog in Debian's format, for this version's first revision.
zcat "$P/share/doc/tavimo/changelog.Debian.gz" | head -1 | grep -q "^tavimo ($VERSION-1) " ||
    fail "the changelog does not begin with tavimo ($VERSION-1)"

# The validators on the installed desktop entry and metainfo.
desktop-file-validate "$P/share/applications/$APP.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$P/share/metainfo/$APP.metainfo.xml" || fail "appstreamcli validate"

# The desktop entry: a game for children too, with no extra launcher actions (the log is for the command line).
grep -qx 'Categories=Game;CardGame;KidsGame;' "$P/share/applications/$APP.desktop" || fail "not among the KidsGame category"
! grep -q '^Actions=' "$P/share/applications/$APP.desktop" || fail "the desktop entry has extra actions"

# The icon: the scalable drawing and one PNG at each size of its directory's name.
grep -q "<svg" "$P/share/icons/hicolor/scalable/apps/$APP.svg" || fail "no scalable icon"
for size in 16 32 48 64 128 256 512; do
    png="$P/share/icons/hicolor/${size}x${size}/apps/$APP.png"
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x${size}" ] || fail "$png is not a ${size}x${size} PNG"
done
grep -qx "Icon=$APP" "$P/share/applications/$APP.desktop" || fail "the desktop entry names another icon"

# Every screenshot the metainfo names is kept in the sources at the size it states.
count=0
while read -r width height name; do
    shot="$SOURCE/packaging/screenshots/$name"
    [ "$(identify -format '%m %wx%h' "$shot")" = "PNG ${width}x${height}" ] || fail "screenshot $name is not a ${width}x${height} PNG"
    count=$((count + 1))
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' \
    "$P/share/metainfo/$APP.metainfo.xml")
[ "$count" -ge 1 ] || fail "the metainfo names no screenshot"

# Every third-party file of the sources is covered by its own stanza of the copyright file.
for f in "$SOURCE"/assets/fonts/* "$SOURCE"/assets/emoji/*; do
    relative=${f#"$SOURCE"/}
    covered=no
    while read -r pattern; do
        # shellcheck disable=SC2053  # the pattern is a glob of the copyright file
        [[ "$relative" == $pattern ]] && covered=yes
    done < <(sed -n '/^Files:/,/^[A-Z][a-z-]*:/{s/^Files://;/^[A-Z][a-z-]*:/d;p}' "$P/share/doc/tavimo/copyright" |
        tr ' ' '\n' | grep -v -e '^$' -e '^\*$')
    [ "$covered" = yes ] || fail "$relative has no stanza in the copyright file"
done

# The small icons are drawn for their size, not the large one scaled down: each differs clearly from the
# 512 px icon brought down to its size.
for size in 16 32; do
    png="$P/share/icons/hicolor/${size}x${size}/apps/$APP.png"
    convert "$P/share/icons/hicolor/512x512/apps/$APP.png" -resize "${size}x${size}" "$WORK/scaled.png"
    # (compare ends with status 1 when the pictures differ, which is what is hoped for here.)
    difference=$(compare -metric RMSE "$png" "$WORK/scaled.png" null: 2>&1 || true)
    difference=$(sed 's/.*(\(.*\)).*/\1/' <<<"$difference")
    awk -v d="$difference" 'BEGIN { exit !(d > 0.15) }' || fail "the ${size} px icon is the large one scaled down ($difference)"
done

# The installed game, started through its link: a window of the desktop entry's class, a close request,
# status 0.
start_xvfb 1920x1080
write_prefs 1 1
"$P/games/tavimo" >"$WORK/game.txt" 2>&1 &
GAME_PID=$!
id=""
for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "^Tavimo $VERSION" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$WORK/game.txt"; fail "the installed game ended early"; }
    sleep 0.1
done
[ -n "$id" ] || fail "the installed game's window did not appear"
class=$(sed -n 's/^StartupWMClass=//p' "$P/share/applications/$APP.desktop")
xprop -id "$id" WM_CLASS | grep -q "\"$class\"" || fail "window class $(xprop -id "$id" WM_CLASS) is not \"$class\""
"$XCLOSE" "Tavimo $VERSION" || fail "no window to close"
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || { cat "$WORK/game.txt"; fail "exit status $status"; }

# Uninstall through the build's target, with the same DESTDIR: nothing is left in the root.
DESTDIR="$ROOT" cmake --build "$BUILD" --target uninstall >"$WORK/uninstall.log" || { cat "$WORK/uninstall.log"; fail "uninstall"; }
left=$(find "$ROOT" -mindepth 1)
[ -z "$left" ] || fail "uninstall left: $left"
echo "install test passed"
