#!/usr/bin/env bash
# Runs the frame, start-up and memory benchmarks in private Xvfbs with a black root:
#   run-bench.sh BUILD-DIR
# TAVIMO_BENCH_STARTUP_ONLY=1 measures only the start-up; TAVIMO_BENCH_MEMORY_ONLY=1 only the memory
# of a whole game (full screen at 1920x1080 and 3840x2160); TAVIMO_BENCH_FRAMES_ONLY=1 only the frames
# (full screen at 1280x720, 1920x1080 and 3840x2160, or the sizes in TAVIMO_BENCH_SIZES).
set -euo pipefail
build=${1:-build}
xvfbs=()
fifos=()
trap 'for p in "${xvfbs[@]}"; do kill "$p"; done; rm -f "${fifos[@]}"' EXIT
start_xvfb() {  # start_xvfb WIDTHxHEIGHT: sets DISPLAY to a new private server of that size
    local fifo n
    fifo=$(mktemp -u /tmp/tavimo-bench-XXXXXX)
    mkfifo "$fifo"
    fifos+=("$fifo")
    Xvfb -displayfd 4 -screen 0 "$1x24" -br -noreset -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
    xvfbs+=($!)
    read -r n <"$fifo"
    export DISPLAY=":$n"
}
export MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy
# The games measured keep their splash under their own home, not in the cache of whoever runs this.
unset XDG_CACHE_HOME
frames() {  # frames WIDTHxHEIGHT: the frame benchmark seen from outside, full screen at that size
    start_xvfb "$1"
    TAVIMO_BENCH_XPID=${xvfbs[-1]} "$build/tavimo-frames-bench" "$build/tavimo" "$build/tavimo-bare-frames" \
        "$build/tavimo-present-counter.so"
}
if [ -n "${TAVIMO_BENCH_FRAMES_ONLY:-}" ]; then
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    for size in ${TAVIMO_BENCH_SIZES:-1280x720 1920x1080 3840x2160}; do frames "$size"; done
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi
start_xvfb 1920x1080
if [ -z "${TAVIMO_BENCH_MEMORY_ONLY:-}" ]; then
    "$build/tavimo-startup-bench" "$build/tavimo" ${TAVIMO_BENCH_OTHER_BUILDS:-}
    "$(dirname "$0")/reopen-bench.sh" "$build"
    [ -n "${TAVIMO_BENCH_STARTUP_ONLY:-}" ] || "$build/tavimo-bench" all
fi
if [ -z "${TAVIMO_BENCH_STARTUP_ONLY:-}${TAVIMO_BENCH_MEMORY_ONLY:-}" ]; then
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    for size in ${TAVIMO_BENCH_SIZES:-1280x720 1920x1080 3840x2160}; do frames "$size"; done
fi
if [ -z "${TAVIMO_BENCH_STARTUP_ONLY:-}" ]; then
    echo "Peak memory of one whole game in full screen (splash to the finished panel and back):"
    "$build/tavimo-bench" memory
    start_xvfb 3840x2160
    "$build/tavimo-bench" memory
fi
