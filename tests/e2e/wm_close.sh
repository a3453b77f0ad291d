#!/usr/bin/env bash
# Under a real window manager (openbox), its close request, Alt+F4 on the game's active window, ends the
# game through its normal quit in every screen mode: full screen, windowed and borderless each end with
# status 0 and the preferences saved.
source "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup.sh --tests installs it)"
start_xvfb 1920x1080
openbox --sm-disable --debug --startup "touch $WORK/openbox-started" >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT
# openbox runs its start-up command once it manages the screen and listens for keys.
wm_ready() { [ -e "$WORK/openbox-started" ]; }
GAME_PID=$WM_PID until_true 120 "openbox did not start" wm_ready
# The first key the XTEST keyboard sends switches the server's keyboard map to that device's; openbox
# then drops and re-makes its key bindings, and an Alt+F4 arriving in between would go to the game
# instead. A player's keyboard made that switch long before; so does one harmless key here, before
# any game starts, and the script waits until openbox has re-made its bindings.
xdotool key shift
rebound() { grep -q "Reloading keyboard bindings" "$WORK/openbox.log"; }
GAME_PID=$WM_PID until_true 120 "openbox did not take up the test keyboard's map" rebound

for mode in 0 1 2; do
    write_prefs "$mode" 1
    "$TAVIMO" >"$WORK/out.txt" 2>&1 &
    GAME_PID=$!
    id=$(wait_for_window)
    window_origin
    watch_for 0 0 "$W" "$H" --lit || fail "the window shows nothing in GameScreen $mode"
    xdotool windowactivate --sync "$id" || fail "the window manager did not activate the game"
    xdotool key alt+F4
    ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }
    for _ in $(seq 1200); do ended && break; sleep 0.1; done
    ended || { cat "$WORK/out.txt"; fail "Alt+F4 did not end the game in GameScreen $mode"; }
    wait_for_end
    [ "$status" -eq 0 ] || { cat "$WORK/out.txt"; fail "exit status $status in GameScreen $mode"; }
    grep -q "^Path = " "$SAVE/Tavimo.prefs" || fail "preferences not saved in GameScreen $mode"
    grep -qx "GameScreen = $mode" "$SAVE/Tavimo.prefs" || fail "the saved preferences lost GameScreen $mode"
    echo "GameScreen $mode: Alt+F4 ended the game with status 0, preferences saved"
done
echo "window manager close test passed"
