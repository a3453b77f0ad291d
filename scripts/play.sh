#!/usr/bin/env bash
# Sets up a Debian 12 machine with what the game needs, builds Tavimo (the game and its pack tool,
# no tests) and starts it. Extra arguments go to the game (for example /LOG for the diagnostic log).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMO_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./build/tavimo "$@"
