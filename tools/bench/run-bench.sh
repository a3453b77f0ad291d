#!/usr/bin/env bash
# Runs the frame and start-up benchmark in a private Xvfb: run-bench.sh BUILD-DIR
set -euo pipefail
build=${1:-build}
for n in $(seq 90 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    break
done
trap 'kill $xvfb' EXIT
export DISPLAY=":$n" MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy
sleep 1
"$build/tavimo-bench" all
