#!/usr/bin/env bash
# Installs everything Tavimo needs to build, run and test on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev
  libpng-dev libvorbis-dev libogg-dev libarchive-dev zlib1g-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev
  googletest libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick libxfixes-dev util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node.js and npm fetch the pinned font and emoji packages the artwork is made from; a machine
# that already has them (from any source) keeps its own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
