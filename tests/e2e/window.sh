#!/usr/bin/env bash
# The real game in a real window: it opens at the chosen size, logs its start-up completely, and a
# close request ends it with status 0 and the preferences written.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
write_prefs 1 1
before=$(stat -c %Y "$SAVE/Tavimo.prefs")
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
id=$(wait_for_window)
geometry=$(xdotool getwindowgeometry "$id")
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 1280x720" || fail "window is not 1280x720"
# The close request comes once the game draws its frames.
window_origin
watch_for 0 0 "$W" "$H" --lit || fail "the window shows nothing"
"$XCLOSE" "$WINDOW_NAME" || fail "no window to close"
wait_for_end
[ "$status" -eq 0 ] || fail "exit status $status"
log=$(ls "$SAVE"/Log\ *.log)
for line in "Tavimo" "[SYSTEM DETAILS]" "[PATHS]" "[AVAILABLE LANGUAGES]" "[STARTING GAME]" \
    "InitSound:		OK" "Opening screen (Windowed):		OK" "Screenwidth:		1280" "Screenheight:		720" \
    "ScreenWidth:		1920" "Load asset (settings_template.png):		OK" "TileSize: 		110" "OffsetX: 		45" "OffsetY: 		5"; do
    grep -qxF "$line" "$log" || fail "log lacks: $line"
done
grep -q "^MusicVolume = 100$" "$SAVE/Tavimo.prefs" || fail "preferences not written"
grep -q "^Path = " "$SAVE/Tavimo.prefs" || fail "preferences not rewritten"
echo "window test passed"
