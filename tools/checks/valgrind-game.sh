#!/usr/bin/env bash
# One whole scripted game (splash, title, wrong pairs, thirty pairs, the in-game menu, completion,
# play again, both quit confirmations) on the real main loop under valgrind memcheck. Passes when
# memcheck reports no invalid access at all and no definite leak whose allocation passes through
# the game's own code (the system's libraries keep a few blocks of their own until exit).
#   tools/checks/valgrind-game.sh [BUILD_DIR]   (a normal build; default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
WORK=$(mktemp -d /tmp/tavimo-valgrind-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# The software renderer: Mesa's JIT would spend valgrind's time on itself.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software MESA_SHADER_CACHE_DISABLE=true
status=0
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --track-origins=no --num-callers=40 --fullpath-after="$ROOT/" --log-file="$WORK/memcheck.log" \
    "$BUILD/tests/tavimo_tests" --gtest_filter='GameFlow.WholeGameWithPausesAndBothQuitConfirmations' \
    >"$WORK/test.log" 2>&1 || status=$?
tail -3 "$WORK/test.log"
grep -q "^\[  PASSED  \] 1 test" "$WORK/test.log" || { cat "$WORK/test.log"; echo "the game did not pass" >&2; exit 1; }

# Invalid reads, writes and frees, wherever they are.
invalid=$(grep -cE "Invalid (read|write|free)|Mismatched free|uninitialised|overlap" "$WORK/memcheck.log" || true)
# Definite leaks: each record is a block of lines; count those with a frame in the game's sources.
game_leaks=$(awk -v RS='==[0-9]+== \n' '/definitely lost/ && /(app|audio|display|game|platform|screens|settings)\/[a-z_]+\.(cpp|h):/' \
    "$WORK/memcheck.log" | grep -c "definitely lost" || true)
grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:" "$WORK/memcheck.log" | sed 's/^==[0-9]*== //'
echo "invalid accesses: $invalid; definite leaks through the game's code: $game_leaks"
if [ "$invalid" -ne 0 ] || [ "$game_leaks" -ne 0 ]; then
    cp "$WORK/memcheck.log" "$ROOT/memcheck-failed.log"
    echo "memcheck found faults; the full report is in memcheck-failed.log" >&2
    exit 1
fi
echo "valgrind game check passed"
