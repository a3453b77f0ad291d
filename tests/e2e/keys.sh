#!/usr/bin/env bash
# The game through the real window by the keyboard alone: the arrows and Enter start a game, the
# arrows move the focus frame over the board and Enter turns a pair, Escape opens the in-game menu
# and Enter leaves it again. Every step waits for what the window shows.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
write_prefs 1 1
export TAVIMO_TEST_SEED=4242
"$DEAL" >"$WORK/deal.txt"
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
id=$(wait_for_window)
xdotool windowfocus "$id" 2>/dev/null || true

# Cards at 1280x720: TileSize 110, offsets 45 and 5, 120 pixels apart.
card_patch() { echo "$((45 + $1 * 120 + 8)) $((5 + $2 * 120 + 8)) 30 30"; }
# The focus frame: a ring five pixels wide in the gap around the card, in the menus' hover red.
frame_patch() { echo "$((45 + $1 * 120 - 5)) $((5 + $2 * 120 + 20)) 5 60"; }
FRAME_RED="219,63,81,30"
FELT="86,131,118,40"
# Presses of the right arrow that take the focus from card (c, r) to card (c2, r2): reading order.
rights() { echo $(((($4 * 10 + $3) - ($2 * 10 + $1) + 60) % 60)); }
press_right() {  # press_right N
    local n=$1
    [ "$n" -gt 0 ] || return 0
    # shellcheck disable=SC2046
    xdotool key $(printf 'Right %.0s' $(seq "$n"))
}

wait_for_setup 1
wait_for_main_menu
# The pointer leaves the menu's buttons; then Down chooses Start and Enter presses it.
xdotool mousemove $((OX + 5)) $((OY + 5))
watch_for 0 0 "$W" "$H" --still 300 || fail "the menu did not rest"
xdotool key Down
xdotool key Return
# The board at rest with the focus frame around the first card, and no pointer drawn.
# shellcheck disable=SC2046
watch_for $(card_patch 0 0) --colour "224,101,115,30" || fail "no board"
watch_for 0 0 "$W" "$H" --still 500 || fail "the board did not come to rest"
# shellcheck disable=SC2046
watch_for $(frame_patch 0 0) --colour "$FRAME_RED" || fail "no focus frame around the first card"
# shellcheck disable=SC2046
grab $(card_patch 0 0) "$WORK/back.ppm"

# The first picture's pair, found by the arrows and turned with Enter and Space.
mapfile -t pair < <(awk '$3 == 1 {print $1, $2}' "$WORK/deal.txt")
read -r c1 r1 <<<"${pair[0]}"
read -r c2 r2 <<<"${pair[1]}"
press_right "$(rights 0 0 "$c1" "$r1")"
# shellcheck disable=SC2046
watch_for $(frame_patch "$c1" "$r1") --colour "$FRAME_RED" || fail "the focus did not reach card $c1 $r1"
xdotool key Return
# shellcheck disable=SC2046
watch_for $(card_patch "$c1" "$r1") --differs "$WORK/back.ppm" || fail "card $c1 $r1 did not turn"
press_right "$(rights "$c1" "$r1" "$c2" "$r2")"
# shellcheck disable=SC2046
watch_for $(frame_patch "$c2" "$r2") --colour "$FRAME_RED" || fail "the focus did not reach card $c2 $r2"
xdotool key space
# shellcheck disable=SC2046
watch_for $(card_patch "$c1" "$r1") --colour "$FELT" --still 300 || fail "the pair did not go"
# shellcheck disable=SC2046
watch_for $(card_patch "$c2" "$r2") --colour "$FELT" --still 300 || fail "the pair did not go"

# Escape opens the in-game menu; at rest its first choice (continue) is hovered and Enter takes
# the player back to the board, where the focus frame still stands on the second card.
xdotool key Escape
wait_for_board_panel
xdotool key Return
watch_for 0 0 "$W" "$H" --still 500 || fail "the board did not come back to rest"
# shellcheck disable=SC2046
watch_for $(frame_patch "$c2" "$r2") --colour "$FRAME_RED" || fail "not back on the board"
read -r c3 r3 _ <<<"$(awk -v a="$c1 $r1" -v b="$c2 $r2" '($1 " " $2) != a && ($1 " " $2) != b {print; exit}' "$WORK/deal.txt")"
# shellcheck disable=SC2046
watch_for $(card_patch "$c3" "$r3") --equals "$WORK/back.ppm" || fail "the board is still shaded"

# Escape again, then leave the game: up to Quit, Enter, Enter on the confirmation's yes.
xdotool key Escape
wait_for_board_panel
xdotool key Up
xdotool key Return
watch_for 0 0 "$W" "$H" --still 700 || fail "the quit confirmation did not rest"
xdotool key Return
wait_for_main_menu
xdotool key Escape
wait_for_end
[ "$status" -eq 0 ] || fail "exit status $status"
echo "keys test passed"
