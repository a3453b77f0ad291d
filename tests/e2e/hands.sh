#!/usr/bin/env bash
# The game under a player's hands in a real X server: quick clicks (press and release together, as
# a touchpad tap) start a game and turn cards; the desktop's pointer is hidden while the game holds
# it (in every screen mode) and shown after a right click; the picture and the music survive a trip
# to another window; a user folder that cannot be written is reported on standard error; a portable
# copy in a read-only folder saves into its writable settings file.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
write_prefs 1 1
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"
"$TAVIMO" /LOG >"$WORK/out.txt" 2>&1 &
GAME_PID=$!
id=$(wait_for_window)
read -r ox oy < <(xdotool getwindowgeometry "$id" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')

# The mixed music, from the disk audio driver's file: the loudest sample of the next quarter second.
audio_bytes() { stat -c %s "$WORK/audio.raw" 2>/dev/null || echo 0; }
next_peak() {
    local from
    from=$(audio_bytes)
    for _ in $(seq 600); do
        [ "$(audio_bytes)" -ge $((from + 44100 * 2)) ] && break
        sleep 0.05
    done
    # Skip what the device had mixed ahead, then a quarter second (16-bit stereo at 44100 Hz).
    tail -c +$((from + 44100 + 1)) "$WORK/audio.raw" | head -c 44100 | od -An -v -td2 |
        awk '{for (i = 1; i <= NF; i++) {v = $i < 0 ? -$i : $i; if (v > m) m = v}} END {print m + 0}'
}
music_silent() { [ "$(next_peak)" -eq 0 ]; }
music_heard() { [ "$(next_peak)" -gt 300 ]; }

# 1. The game holds the pointer from the end of start-up: nothing of the desktop's pointer over it.
move 640 500
until_true 120 "the system pointer is hidden over the game" cursor_is empty
until_true 120 "the menus come alive" menus_live
cursor_is empty || fail "the system pointer shows over the main menu"

# 2. Quick clicks: Start, then two cards.
move 640 345
xdotool click 1
until_true 120 "a quick click on Start deals the board" board_face_down
move 100 60
xdotool click 1
move 640 690
until_true 60 "a quick click turns the first card" turned 0
move 220 60
xdotool click 1
move 640 690
until_true 60 "a quick click turns the second card" turned 1
echo "quick clicks started a game and turned two cards"

# 3. The right button gives the pointer to the desktop in a window, and takes it back.
xdotool click 3
until_true 60 "the system pointer shows after a right click" cursor_is visible
xdotool click 3
until_true 60 "the system pointer is hidden again after a second right click" cursor_is empty

# 4. The in-game menu, then the focus goes to another window and comes back.
xdotool key Escape
until_true 60 "the in-game menu comes to rest" stable_picture
until_true 60 "music plays in the in-game menu" music_heard
read -r picture bright < <(region 0 0 1280 720)
xmessage -geometry +1650+950 "elsewhere" &
XMESSAGE_PID=$!
trap 'kill "$XMESSAGE_PID" 2>/dev/null || true; cleanup' EXIT
other_window() { xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -1; }
other_window_shown() { [ -n "$(other_window)" ]; }
until_true 60 "the other window appears" other_window_shown
xdotool windowfocus "$(other_window)"
until_true 60 "the music pauses while the game is inactive" music_silent
for _ in 1 2 3 4 5; do
    read -r now now_bright < <(region 0 0 1280 720)
    [ "$now" = "$picture" ] || fail "the picture changed while inactive (brightness $now_bright, was $bright)"
    sleep 0.2
done
[ "$bright" -gt 20 ] || fail "the picture was dark before the focus left ($bright)"
echo "inactive: picture kept (brightness $bright), music paused"
xdotool windowfocus "$id"
until_true 60 "the music resumes when the game is active again" music_heard
move 640 500
until_true 60 "the game holds the pointer again" cursor_is empty
echo "active again: music resumed, pointer held"

close_game
[ "$status" -eq 0 ] || fail "exit status $status"

# 5. A user folder that cannot be written: the player is told at start-up and at quit.
readonly_home="$WORK/readonly-home"
mkdir -p "$readonly_home"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
    # Root writes anywhere: the game runs as an ordinary user, for whom the folder is read-only.
    chmod 755 "$WORK" "$readonly_home"
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod 555 "$readonly_home"
fi
HOME="$readonly_home" SDL_AUDIODRIVER=dummy "${as_player[@]}" "$TAVIMO" >"$WORK/readonly.txt" 2>&1 &
GAME_PID=$!
folder="$readonly_home/.Quellora/Tavimo/"
until_true 120 "the start-up message on standard error" \
    grep -qF "Tavimo: cannot create the folder $folder (Permission denied)" "$WORK/readonly.txt"
wait_for_window >/dev/null
kill -TERM "$GAME_PID"
wait_for_end
cat "$WORK/readonly.txt"
# Lost settings are not a success.
[ "$status" -eq 1 ] || fail "exit status $status after settings were lost"
grep -qF "Tavimo: the settings were not saved to ${folder}Tavimo.prefs (No such file or directory)" \
    "$WORK/readonly.txt" || fail "no message at quit"
chmod 755 "$readonly_home"

# 6. A portable copy in a folder the player cannot write, whose Tavimo.prefs the player can: M is
# kept at quit, written into the file itself, silently and with exit status 0.
portable="$WORK/portable"
mkdir -p "$portable"
cp "$TAVIMO" "$portable/tavimo"
ln -s "$(dirname "$TAVIMO")/Tavimo.data" "$(dirname "$TAVIMO")/Tavimo.languages" "$portable/"
printf '\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = 1\nResolution = 1\n' >"$portable/Tavimo.prefs"
chmod 640 "$portable/Tavimo.prefs"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$portable/Tavimo.prefs"
chmod 555 "$portable"
inode=$(stat -c %i "$portable/Tavimo.prefs")
: >"$WORK/audio.raw"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$WORK/audio.raw"  # the player's game mixes into it
"${as_player[@]}" "$portable/tavimo" >"$WORK/portable.txt" 2>&1 &
GAME_PID=$!
wait_for_window >/dev/null
until_true 120 "music plays in the portable copy" music_heard
move 640 500
xdotool key m
until_true 60 "M stops the music" music_silent
close_game
cat "$WORK/portable.txt"
[ "$status" -eq 0 ] || fail "exit status $status of the portable copy"
grep -q "^Tavimo: " "$WORK/portable.txt" && fail "a message about saving in the portable copy"
grep -qx "Music = 0" "$portable/Tavimo.prefs" || fail "M was not saved: $(cat "$portable/Tavimo.prefs")"
[ "$(stat -c %i:%a "$portable/Tavimo.prefs")" = "$inode:640" ] || fail "not the same file with its permissions"
[ "$(ls -A "$portable" | tr '\n' ' ')" = "Tavimo.data Tavimo.languages Tavimo.prefs tavimo " ] ||
    fail "left in the folder: $(ls -A "$portable")"
chmod 755 "$portable"
echo "portable copy in a read-only folder: settings saved in place"

# 7. Full screen and borderless hide the system pointer too.
for mode in 0 2; do
    write_prefs "$mode" 1
    cursor_is visible || fail "the system pointer is not seen without the game"
    "$TAVIMO" >"$WORK/mode.txt" 2>&1 &
    GAME_PID=$!
    wait_for_window >/dev/null
    move 640 500
    until_true 120 "the system pointer is hidden in GameScreen $mode" cursor_is empty
    # Full screen has no close button: it is ended as a session's end ends it.
    if [ "$mode" -eq 0 ]; then kill -TERM "$GAME_PID"; else "$XCLOSE" "$WINDOW_NAME" || fail "no window to close"; fi
    wait_for_end
    [ "$status" -eq 0 ] || { cat "$WORK/mode.txt"; fail "exit status $status in GameScreen $mode"; }
    echo "GameScreen $mode: the system pointer is hidden"
done
echo "hands test passed"
