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
if $fast; then
  cmake --build build -j"$jobs"
  (cd build && ctest --output-on-failure -j2 --timeout 900 -LE slow)
  exit 0
fi

# The sanitizer build reuses the data pack, language archive and icon of the normal build, and runs
# the fuzzers built there (they carry their own sanitizers). It compiles at low priority, in the
# processor time the rest leaves: its game library beside the normal build (which waits on linking
# and on drawing the pictures), the rest beside the normal build's tests (many of them wait on real
# time: games under Xvfb, audio). Its tests start as soon as it is made, beside the rest of the
# normal build's.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVIMO_SANITIZE=ON -DTAVIMO_PREBUILT_DATA_DIR="$PWD/build" \
  -DTAVIMO_PREBUILT_FUZZER_DIR="$PWD/build/tests/fuzz"
asan_build=""; normal_tests=""; asan_tests=""
stop_all() {
  for job in $asan_build $normal_tests $asan_tests; do kill -- -"$job" 2>/dev/null || true; done
}
trap stop_all EXIT
setsid nice -n 10 cmake --build build-asan --target tavimo_core -j"$jobs" >build-asan/build.log 2>&1 &
asan_build=$!
cmake --build build -j"$jobs"
setsid ctest --test-dir build --output-on-failure -j2 --timeout 900 &
normal_tests=$!

failed=()
if wait "$asan_build"; then
  setsid nice -n 10 cmake --build build-asan -j"$jobs" >>build-asan/build.log 2>&1 &
  asan_build=$!
fi
if wait "$asan_build"; then
  # Its report goes to a file while the normal build's tests print theirs, and follows them.
  ASAN_OPTIONS=detect_leaks=0 setsid ctest --test-dir build-asan --output-on-failure -j2 --timeout 1800 \
    >build-asan/ctest.log 2>&1 &
  asan_tests=$!
else
  tail -100 build-asan/build.log
  echo "the sanitizer build failed (build-asan/build.log)" >&2
  failed+=("the sanitizer build")
fi
asan_build=""
wait "$normal_tests" || failed+=("the normal build's tests")
normal_tests=""
if [ -n "$asan_tests" ]; then
  echo "The sanitizer build's tests (build-asan/ctest.log):"
  tail -n +1 --pid="$asan_tests" -f build-asan/ctest.log
  wait "$asan_tests" || failed+=("the sanitizer build's tests")
  asan_tests=""
fi
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
