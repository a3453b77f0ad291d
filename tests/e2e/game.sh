#!/usr/bin/env bash
# A whole game through the real window: click Start, find all thirty pairs of a seeded deal
# (and a few wrong pairs), see the finished screen, go back to the menu and quit.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
write_prefs 1 1
export TAVIMO_TEST_SEED=4242
"$DEAL" >"$WORK/deal.txt"
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
id=$(wait_for_window)
xdotool windowfocus "$id" 2>/dev/null || true
origin=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
read -r ox oy <<<"$origin"

click() {  # click X Y in window coordinates, with a press the game can see
    xdotool mousemove $((ox + $1)) $((oy + $2))
    sleep 0.05
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep 0.08
}
card() {  # card COLUMN ROW: the centre of a card at 1280x720 (TileSize 110, offsets 45 and 5)
    click $((45 + $1 * 120 + 55)) $((5 + $2 * 120 + 55))
}

# Splash (101 frames) and title (125 frames) at 60 frames a second, with room to spare.
wait_for_setup 1
sleep 5
# Start: the first label of the main menu, which rests at y 246 (panel 455 high, step 19).
click 640 345
sleep 1.5
grep -q "" "$WORK/deal.txt"
# A wrong pair first: the first card with a card of another picture.
mapfile -t cards <"$WORK/deal.txt"
read -r c0 r0 p0 <<<"${cards[0]}"
for line in "${cards[@]:1:12}"; do
    read -r c r p <<<"$line"
    if [ "$p" != "$p0" ]; then card "$c0" "$r0"; card "$c" "$r"; sleep 4; break; fi
done
# Then every pair. Clicking a pair that is already gone does nothing, so a slow machine (the
# sanitizer build) simply gets another pass over the pairs it could not take in time.
finished_shown() {
    rm -f "$SAVE"/Tavimo\ *.bmp
    xdotool key F2
    sleep 1
    local shot
    shot=$(ls "$SAVE"/Tavimo\ *.bmp 2>/dev/null | head -1 || true)
    [ -n "$shot" ] || return 1
    convert "$shot" -crop 40x40+620+330 -resize 1x1 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: >"$WORK/pixel.txt"
    read -r pr pg pb <"$WORK/pixel.txt" || true
    echo "centre colour: $pr $pg $pb"
    [ "$pr" -gt 150 ] && [ "$pg" -gt 120 ]
}
shown=no
for pass in 1 2 3; do
    for picture in $(seq 1 30); do
        mapfile -t pair < <(awk -v p="$picture" '$3 == p {print $1, $2}' "$WORK/deal.txt")
        read -r c1 r1 <<<"${pair[0]}"
        read -r c2 r2 <<<"${pair[1]}"
        card "$c1" "$r1"
        card "$c2" "$r2"
        sleep $((pass))
    done
    sleep 2
    # The finished panel stands in the middle of the screen over the dimmed board: an F2
    # screenshot shows its cream face where the bare background would be.
    if finished_shown; then shown=yes; break; fi
    echo "pass $pass did not finish the game"
done
[ "$shown" = yes ] || fail "finished panel not shown"
# Escape: straight back to the main menu; after its slide, Escape again ends the game.
xdotool key Escape
sleep 1.5
xdotool key Escape
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^MusicVolume = 100$" "$SAVE/Tavimo.prefs" || fail "preferences not written"
grep -qxF "Saving screenshot:		OK" "$SAVE"/Log\ *.log || fail "screenshot not logged"
echo "game test passed"
