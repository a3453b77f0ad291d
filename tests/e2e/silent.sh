#!/usr/bin/env bash
# No sound device, still a game: with no audio driver chosen and no sound server within reach, the real
# game opens its window, a quick click starts a game, M, N and the held volume key change the settings,
# and a close request saves them with status 0; the log and standard error say that it plays silently
# and how to get sound. With neither a display nor a sound device, the display's message is the one shown.
source "$(dirname "$0")/lib.sh"
# As on a player's machine, no driver is named. This machine has no sound card; so that a machine with
# one sees the same, no sound server is within reach either (an empty runtime folder, no ALSA setup).
unset SDL_AUDIODRIVER
mkdir -m 700 "$WORK/run"
: >"$WORK/asound.conf"
export XDG_RUNTIME_DIR="$WORK/run" PULSE_SERVER="unix:$WORK/run/none" ALSA_CONFIG_PATH="$WORK/asound.conf"

start_xvfb 1920x1080
write_prefs 1 1
"$TAVIMO" --log >"$WORK/out.txt" 2>"$WORK/err.txt" &
GAME_PID=$!
id=$(wait_for_window)
read -r ox oy < <(xdotool getwindowgeometry "$id" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')

# A quick click (press and release together) on Start deals the board.
move 640 500
until_true 120 "the menus come alive" menus_live
move 640 345
xdotool click 1
until_true 120 "a quick click on Start deals the board" board_face_down
move 1262 360

# M and N switch the music and the effects off; keypad minus, held while the in-game menu slides in
# (25 frames and more), turns the music down.
xdotool key m n
board=$(look 0 0 1280 720)
xdotool keydown KP_Subtract
xdotool key Escape
menu_shown() { [ "$(look 0 0 1280 720)" != "$board" ]; }
until_true 60 "the in-game menu appears" menu_shown
until_true 60 "the in-game menu comes to rest" stable_picture
xdotool keyup KP_Subtract

close_game
cat "$WORK/err.txt"
[ "$status" -eq 0 ] || fail "exit status $status"
prefs="$SAVE/Tavimo.prefs"
grep -qx "Music = 0" "$prefs" || fail "M was not saved: $(cat "$prefs")"
grep -qx "Sounds = 0" "$prefs" || fail "N was not saved: $(cat "$prefs")"
volume=$(sed -n 's/^MusicVolume = //p' "$prefs")
[ -n "$volume" ] && [ "$volume" -le 75 ] || fail "the volume key was not saved: MusicVolume = $volume"
echo "played silently: a game started, Music = 0, Sounds = 0, MusicVolume = $volume saved"

# The log says it where the sound facility is set up, and the terminal says why and what to do.
log=$(ls "$SAVE"/Log\ *.log)
grep -A1 -xF "InitSound:		FAILED" "$log" | tail -1 | grep -qxF "Sound:		none, playing silently" ||
    fail "the log lacks the silent sound lines: $(grep -A1 InitSound "$log")"
# (The sound libraries may add lines of their own; the game says it in one.)
[ "$(grep -c "^Tavimo" "$WORK/err.txt")" -eq 1 ] || fail "more than the one line about sound on standard error"
grep -q "^Tavimo: no sound device could be opened (.*); playing silently\..*sound server.*SDL_AUDIODRIVER" \
    "$WORK/err.txt" || fail "standard error does not say why there is no sound and what to do"

# Neither a display nor a sound device: the display's message, and nothing about sound.
rm -f "$SAVE"/Log\ *.log
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 "$TAVIMO" --log >"$WORK/out.txt" 2>"$WORK/err.txt" ||
    status=$?
cat "$WORK/err.txt"
[ "$status" -eq 1 ] || fail "exit status $status without a display"
grep -qF "The game screen could not be opened." "$WORK/err.txt" || fail "not the display's message"
! grep -qi "sound" "$WORK/err.txt" || fail "a message about sound without a display"
grep -qxF "Sound:		none, playing silently" "$SAVE"/Log\ *.log || fail "the log lacks the silent sound line"
echo "silent test passed"
