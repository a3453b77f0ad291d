#!/usr/bin/env bash
# The settings screen through the real window: windowed 1280x720 -> windowed 1920x1080 ->
# borderless -> full screen -> windowed 1024x576. After each Apply the window has its new size,
# the log has the display set-up lines, and a game can still be started at the end.
source "$(dirname "$0")/lib.sh"
start_xvfb 2560x1440
write_prefs 1 1
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
LOG=""
SHOT=0

# Where things are for a screen of W x H, from the panel formulas.
geometry_for() {  # sets W H OX OY for the current window
    local id
    id=$(wait_for_window)
    read -r OX OY <<<"$(xdotool getwindowgeometry "$id" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')"
    read -r W H <<<"$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
}
SETUPS=1
open_settings() {
    wait_for_setup "$SETUPS"
    wait_for_main_menu   # splash or title intro, then the menu rises
    read -r x y <<<"$(menu_item 2)"; click "$x" "$y"
    wait_for_settings
    [ -n "${DEBUG_SHOTS:-}" ] && import -window root "$DEBUG_SHOTS/settings-$((++SHOT)).png" || true
}
apply_expecting() {  # apply_expecting WIDTH HEIGHT LABEL
    read -r x y <<<"$(settings_spot apply)"; click "$x" "$y"
    SETUPS=$((SETUPS + 1))
    wait_for_setup "$SETUPS"
    # The re-opened window takes its new size as the window system maps it.
    for _ in $(seq 1200); do
        geometry_for
        [ "$W" = "$1" ] && [ "$H" = "$2" ] && break
        sleep 0.1
    done
    echo "after apply: ${W}x${H} (expected $1x$2)"
    [ "$W" = "$1" ] && [ "$H" = "$2" ] || fail "window is ${W}x${H}, not $1x$2"
    LOG=$(cat "$SAVE"/Log\ *.log)
    grep -qF "$3" <<<"$LOG" || fail "log lacks: $3"
    grep -qF "Screenwidth:		$1" <<<"$LOG" || fail "log lacks Screenwidth $1"
}

open_settings
read -r x y <<<"$(settings_spot 5)"; click "$x" "$y"; click "$x" "$y"     # 1280x720 -> 1920x1080
apply_expecting 1920 1080 "Opening screen (Windowed):		OK"
open_settings
read -r x y <<<"$(settings_spot 4)"; click "$x" "$y"                      # windowed -> borderless
apply_expecting 2560 1440 "Opening screen (Borderless):		OK"
open_settings
read -r x y <<<"$(settings_spot 4)"; click "$x" "$y"                      # borderless -> full screen
apply_expecting 2560 1440 "Opening screen (Fullscreen):		OK"
open_settings
read -r x y <<<"$(settings_spot 4)"; click "$x" "$y"                      # full screen -> windowed
read -r x y <<<"$(settings_spot 5)"
# 1920x1080 -> 2048x1152 -> 2560x1440 -> 1024x576: the larger sizes do not fit this screen and are
# not offered.
for _ in 1 2 3; do click "$x" "$y"; done
apply_expecting 1024 576 "Screenheight:		576"

# A game still starts on the new screen: the board replaces the title picture.
screenshot() {  # F2, then wait until the game has logged one more saved screenshot
    local before
    before=$(cat "$SAVE"/Log\ *.log | grep -cxF "Saving screenshot:		OK" || true)
    xdotool key F2
    wait_for_log "Saving screenshot:		OK" $((before + 1))
}
wait_for_main_menu
screenshot
read -r x y <<<"$(menu_item 1)"; click "$x" "$y"
# The board: the first card's back (its top-left corner, where the log's last set-up put it).
LOG=$(cat "$SAVE"/Log\ *.log)
ox=$(sed -n 's/^OffsetX: \t\t//p' <<<"$LOG" | tail -1)
oy=$(sed -n 's/^OffsetY: \t\t//p' <<<"$LOG" | tail -1)
watch_for $((ox + 8)) $((oy + 8)) 20 20 --colour "224,101,115,30" || fail "no board"
watch_for 0 0 "$W" "$H" --still 700 || fail "the board did not come to rest"
screenshot
mapfile -t shots < <(ls -t "$SAVE"/Tavimo\ *.bmp)
[ "${#shots[@]}" -ge 2 ] || fail "screenshots missing"
cmp -s "${shots[0]}" "${shots[1]}" && fail "the game did not start"
identify "${shots[0]}" | grep -q " 1024x576 " || fail "screenshot is not 1024x576"

"$XCLOSE" "$WINDOW_NAME" || fail "no window to close"
wait_for_end
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^GameScreen = 1$" "$SAVE/Tavimo.prefs" || fail "GameScreen not saved"
grep -q "^Resolution = 0$" "$SAVE/Tavimo.prefs" || fail "Resolution not saved"
echo "settings test passed"
