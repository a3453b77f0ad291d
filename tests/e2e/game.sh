#!/usr/bin/env bash
# A whole game through the real window: click Start, find all thirty pairs of a seeded deal
# (and a wrong pair first), see the finished screen, go back to the menu and quit. Every step
# waits for what the window shows: the menu at rest, the board, a card turned, a pair gone.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
write_prefs 1 1
export TAVIMO_TEST_SEED=4242
"$DEAL" >"$WORK/deal.txt"
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
id=$(wait_for_window)
xdotool windowfocus "$id" 2>/dev/null || true

click() {  # click X Y in window coordinates, with a press the game can see
    xdotool mousemove $((OX + $1)) $((OY + $2))
    sleep 0.05
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep 0.05
    # The game draws its own pointer: park it beside the board so it covers no card.
    xdotool mousemove $((OX + 1262)) $((OY + 360))
}
# Cards at 1280x720: TileSize 110, offsets 45 and 5, 120 pixels apart. The patch watched is the
# card's top-left corner, clear of the picture's centre.
card_patch() { echo "$((45 + $1 * 120 + 8)) $((5 + $2 * 120 + 8)) 30 30"; }
card() {  # card COLUMN ROW: click it until it shows something other than its back
    # A click the game could not take (it still turns the last pair) is simply made again:
    # clicking a card that is already face up does nothing.
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
        click $((45 + $1 * 120 + 55)) $((5 + $2 * 120 + 55))
        # shellcheck disable=SC2046
        watch_for $(card_patch "$1" "$2") --differs "$WORK/back.ppm" --timeout 10 2>/dev/null && return 0
    done
    fail "card $1 $2 did not turn"
}
# The felt behind the cards, greenish whatever its shading.
FELT="86,131,118,40"

wait_for_setup 1
wait_for_main_menu
# Start: the first label of the main menu, which rests at y 246 (panel 455 high, step 19).
# The board: the first card's back at rest in a still window.
for _ in 1 2 3 4; do
    click 640 345
    # shellcheck disable=SC2046
    watch_for $(card_patch 0 0) --colour "224,101,115,30" --timeout 30 2>/dev/null && break
done
watch_for 0 0 "$W" "$H" --still 500 || fail "the board did not come to rest"
# shellcheck disable=SC2046
grab $(card_patch 0 0) "$WORK/back.ppm"
colour_of "$WORK/back.ppm" | grep -qE '^2[0-4][0-9],(8|9|10|11|12)[0-9],' || fail "no board"

# A wrong pair first: the first card with a card of another picture; both turn back.
mapfile -t cards <"$WORK/deal.txt"
read -r c0 r0 p0 <<<"${cards[0]}"
for line in "${cards[@]:1:12}"; do
    read -r c r p <<<"$line"
    if [ "$p" != "$p0" ]; then
        card "$c0" "$r0"
        card "$c" "$r"
        # shellcheck disable=SC2046
        watch_for $(card_patch "$c0" "$r0") --equals "$WORK/back.ppm" || fail "wrong pair did not turn back"
        # shellcheck disable=SC2046
        watch_for $(card_patch "$c" "$r") --equals "$WORK/back.ppm" || fail "wrong pair did not turn back"
        break
    fi
done
# Then every pair, each waited for until it has faded away to the felt.
for picture in $(seq 1 30); do
    mapfile -t pair < <(awk -v p="$picture" '$3 == p {print $1, $2}' "$WORK/deal.txt")
    read -r c1 r1 <<<"${pair[0]}"
    read -r c2 r2 <<<"${pair[1]}"
    card "$c1" "$r1"
    card "$c2" "$r2"
    # The last pair ends the game: the board is dimmed behind the finished panel instead.
    [ "$picture" -eq 30 ] && break
    # shellcheck disable=SC2046
    watch_for $(card_patch "$c1" "$r1") --colour "$FELT" --still 300 || fail "pair $picture did not go"
    # shellcheck disable=SC2046
    watch_for $(card_patch "$c2" "$r2") --colour "$FELT" --still 300 || fail "pair $picture did not go"
done
# The finished panel slides up over the dimmed board and rests in the middle of the screen: once
# the window stands still, an F2 screenshot shows its cream face where the felt would be.
finished_shown() {
    watch_for 0 0 "$W" "$H" --still 1000 || return 1
    rm -f "$SAVE"/Tavimo\ *.bmp
    local before shot
    before=$(cat "$SAVE"/Log\ *.log | grep -cxF "Saving screenshot:		OK" || true)
    xdotool key F2
    wait_for_log "Saving screenshot:		OK" $((before + 1))
    shot=$(ls "$SAVE"/Tavimo\ *.bmp | head -1)
    convert "$shot" -crop 40x40+620+330 -resize 1x1 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: >"$WORK/pixel.txt"
    read -r pr pg pb <"$WORK/pixel.txt" || true
    echo "centre colour: $pr $pg $pb"
    [ "$pr" -gt 150 ] && [ "$pg" -gt 120 ]
}
shown=no
for _ in 1 2 3 4 5; do
    if finished_shown; then shown=yes; break; fi
done
[ "$shown" = yes ] || fail "finished panel not shown"
# Escape: straight back to the main menu; once it rests, Escape again ends the game.
xdotool key Escape
wait_for_main_menu
xdotool key Escape
wait_for_end
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^MusicVolume = 100$" "$SAVE/Tavimo.prefs" || fail "preferences not written"
echo "game test passed"
