#!/usr/bin/env bash
# Sets up a Debian 12 machine with the game's packages and the test tools, builds Tavimo and runs
# every test: once in a normal build and once in an AddressSanitizer/UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
export MESA_SHADER_CACHE_DISABLE=true

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMO_TESTS=ON
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j2 --timeout 900)

# The sanitizer build reuses the data pack and language archive made above.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVIMO_SANITIZE=ON -DTAVIMO_PREBUILT_DATA_DIR="$PWD/build"
cmake --build build-asan -j"$(nproc)"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2 --timeout 1800)
