#!/usr/bin/env bash
# Installs what Tavimo needs on Debian 12: `scripts/setup.sh` the packages to build and run the
# game, `scripts/setup.sh --tests` those and the test tools as well.
# Safe to run again: only missing packages are installed, so a ready machine needs no root.
set -euo pipefail

# Building and running the game (the artwork is drawn at build time with cairo, pango and librsvg).
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev
  libpng-dev libvorbis-dev libogg-dev libarchive-dev zlib1g-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev
)
# The tests: GoogleTest, clang for the fuzzer, a private X server with a window manager and tools to
# drive, resize and look at the game, the validators of the desktop files, and the Debian package
# tools with lintian.
test_packages=(
  git
  googletest libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick libxfixes-dev util-linux openbox
  desktop-file-utils appstream dpkg-dev file lintian
)
if [ "${1:-}" = "--tests" ]; then
  packages+=("${test_packages[@]}")
elif [ $# -gt 0 ]; then
  echo "usage: scripts/setup.sh [--tests]" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -v; then
    sudo_cmd=(sudo)
  else
    cat >&2 <<MESSAGE
These Debian packages are missing and this account can neither install them (it is not root) nor
use sudo:

  ${missing[*]}

Ask the machine's administrator to run, as root:

  apt-get update && apt-get install --no-install-recommends ${missing[*]}

then run this command again. (Or install them with su -c '...' if you know the root password.)
MESSAGE
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
