#!/usr/bin/env bash
# Runs the frame and start-up benchmarks in a private Xvfb with a black root: run-bench.sh BUILD-DIR
set -euo pipefail
build=${1:-build}
fifo=$(mktemp -u /tmp/tavimo-bench-XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -br -noreset -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -f "$fifo"' EXIT
read -r n <"$fifo"
export DISPLAY=":$n" MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy
"$build/tavimo-startup-bench" "$build/tavimo" ${TAVIMO_BENCH_OTHER_BUILDS:-}
[ -n "${TAVIMO_BENCH_STARTUP_ONLY:-}" ] || "$build/tavimo-bench" all
