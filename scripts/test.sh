#!/usr/bin/env bash
# Sets up a Debian 12 machine with the game's packages and the test tools, builds Tavimo and runs
# every test: once in a normal build and once in an AddressSanitizer/UndefinedBehaviorSanitizer build.
#   scripts/test.sh          everything (docs/testing.md says how long each part takes)
#   scripts/test.sh --fast   the normal build and its fast tests only (ctest -LE slow)
set -euo pipefail
cd "$(dirname "$0")/.."
fast=false
case "${1:-}" in
  "") ;;
  --fast) fast=true ;;
  *) echo "usage: scripts/test.sh [--fast]" >&2; exit 1 ;;
esac
scripts/setup.sh --tests
export MESA_SHADER_CACHE_DISABLE=true
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMO_TESTS=ON
cmake --build build -j"$jobs"
if $fast; then
  (cd build && ctest --output-on-failure -j2 --timeout 900 -LE slow)
  exit 0
fi

# The sanitizer build reuses the data pack, language archive and icon made above, and runs the
# fuzzers built there (they carry their own sanitizers). It compiles at low priority while the
# normal build's tests run: many of them wait on real time (games under Xvfb, audio), and the
# compiler takes the processor time they leave.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVIMO_SANITIZE=ON -DTAVIMO_PREBUILT_DATA_DIR="$PWD/build" \
  -DTAVIMO_PREBUILT_FUZZER_DIR="$PWD/build/tests/fuzz"
setsid nice -n 10 cmake --build build-asan -j"$jobs" >build-asan/build.log 2>&1 &
asan_build=$!
if ! (cd build && ctest --output-on-failure -j2 --timeout 900); then
  kill -- -"$asan_build" 2>/dev/null || true
  exit 1
fi
if ! wait "$asan_build"; then
  tail -100 build-asan/build.log
  echo "the sanitizer build failed (build-asan/build.log)" >&2
  exit 1
fi
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2 --timeout 1800)
