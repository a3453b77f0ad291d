#!/usr/bin/env bash
# One whole scripted game (splash, title, wrong pairs, thirty pairs, the in-game menu, completion,
# play again, both quit confirmations) on the real main loop under valgrind memcheck. Passes when
# memcheck reports no invalid access in the game's code and no definite leak whose allocation passes through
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

# Each memcheck record is a block of lines. A record is the game's when its first frame outside
# the allocator lies in the game's own sources: where the bad access happened, or what asked for
# the lost block. (The dynamic loader's word-wise string reads while SDL opens its drivers, and the
# test framework printing padding bytes, are reported too; they are not the game's.)
count_game_records() {  # count_game_records PATTERN
    awk -v RS='==[0-9]+== \n' -v kind="$1" \
        -v frame='(app|audio|base|display|game|pack|platform|screens|settings)/[a-z_]+[.](cpp|h):' '
        $0 ~ kind {
            lines = split($0, line, "\n")
            for (i = 1; i <= lines; ++i) {
                if (line[i] !~ /(at|by) 0x/ || line[i] ~ /malloc|calloc|realloc|memalign|operator new|strdup/) continue
                if (line[i] ~ frame) n++
                break
            }
        }
        END { print n + 0 }' "$WORK/memcheck.log"
}
invalid=$(count_game_records 'Invalid (read|write|free)|Mismatched free|uninitialised|overlap')
game_leaks=$(count_game_records 'definitely lost')
grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:" "$WORK/memcheck.log" | sed 's/^==[0-9]*== //'
echo "invalid accesses in the game's code: $invalid; definite leaks through the game's code: $game_leaks"
if [ "$invalid" -ne 0 ] || [ "$game_leaks" -ne 0 ]; then
    cp "$WORK/memcheck.log" "$ROOT/memcheck-failed.log"
    echo "memcheck found faults; the full report is in memcheck-failed.log" >&2
    exit 1
fi
echo "valgrind game check passed"
