#!/usr/bin/env bash
# However the game ends, nothing of the player's is lost: one case of the table per run, named by
# the sixth argument. Each case drives the real game in its own X server, ends it (a signal, the X
# server going away, a window manager's close request), and checks the exit status, the
# preferences file and the files left behind. How long the game took to end once asked is printed
# (a figure for the reader, not a pass mark).
source "$(dirname "$0")/lib.sh"
CASE="$6"
CACHE="$HOME/.cache/tavimo"
mkdir -p "$CACHE"

launch() {  # launch: one more copy of the game, with its log; its process in GAME_PID
    "$TAVIMO" /LOG >>"$WORK/out.txt" 2>&1 &
    GAME_PID=$!
}
ready() {  # ready N: the Nth copy's window is up, its display set up, its main menu at rest
    wait_for_setup "$1"
    wait_for_main_menu
}
request() {  # request COMMAND...: asks the game to end (or pulls the display away), timed from now
    REQUEST_NS=$(date +%s%N)
    "$@"
}
ended() {  # ended PID STATUS: waits for that copy to end and checks its exit status
    local status
    wait_for_end "$1"
    local ms=$((($(date +%s%N) - REQUEST_NS) / 1000000))
    echo "$CASE: ended ${ms} ms after the request, exit status $status"
    [ "$status" -eq "$2" ] || fail "exit status $status, not $2 ($(cat "$WORK/out.txt"))"
    [ "$1" = "${GAME_PID:-}" ] && GAME_PID=""
    return 0
}
setting() {  # setting KEY: its value in the preferences file
    sed -n "s/^$1 = //p" "$SAVE/Tavimo.prefs"
}
expect_setting() {  # expect_setting KEY VALUE
    local value
    value=$(setting "$1")
    [ "$value" = "$2" ] || fail "$1 is '$value' in the preferences, not '$2'"
}
# Nothing half-done is left: no temporary file of a save, a cache write or a screenshot, and every
# screenshot is whole (its header's size is the file's size, and it is more than a header).
no_leftovers() {
    local left
    left=$(find "$SAVE" "$CACHE" -name '.*.??????' 2>/dev/null)
    [ -z "$left" ] || fail "left behind: $left"
    local shot
    for shot in "$SAVE"/*.bmp; do
        [ -e "$shot" ] || continue
        local size declared
        size=$(stat -c %s "$shot")
        declared=$(od -An -tu4 -j2 -N4 "$shot" | tr -d ' ')
        [ "$size" -gt 54 ] && [ "$size" = "$declared" ] || fail "incomplete screenshot $shot ($size bytes)"
    done
}
regular_file() {  # regular_file PATH: a plain file stands there now
    [ -f "$1" ] && [ ! -p "$1" ] && [ ! -L "$1" ] || fail "$1 is not a regular file"
}
start_game() {  # start_game SCREEN [GAMESCREEN RESOLUTION]: an X server of that size, the game on it
    start_xvfb "$1"
    write_prefs "${2:-1}" "${3:-1}"
    launch
    ready 1
}
# Presses M (music off) with F2 behind it: once the screenshot is logged, the game has taken the M.
music_off() {
    xdotool windowfocus "$(wait_for_window)" 2>/dev/null || true
    xdotool key m F2
    wait_for_log "Saving screenshot:		OK"
}
open_settings() {
    read -r x y <<<"$(menu_item 2)"
    click "$x" "$y"
    wait_for_settings
}
apply() {  # apply SETUPS: Apply, then wait until the display set-up has been logged SETUPS times
    read -r x y <<<"$(settings_spot apply)"
    click "$x" "$y"
    wait_for_setup "$1"
}
window_size_becomes() {  # window_size_becomes W H: the game's window gets that size (up to 120 s)
    for _ in $(seq 1200); do
        window_origin
        [ "$W" = "$1" ] && [ "$H" = "$2" ] && return 0
        sleep 0.1
    done
    fail "the window is ${W}x${H}, not $1x$2"
}

case "$CASE" in
fifo-splash | fifo-title)
    # A named pipe where a cache file belongs is passed over as if the file were missing, and
    # replaced by the real file (at start-up for the splash, at a re-open for the title).
    start_xvfb 1920x1080
    write_prefs 1 1
    picture=${CASE#fifo-}
    [ "$picture" = splash ] || picture=title
    mkfifo "$CACHE/$picture.pixels"
    launch
    ready 1
    if [ "$picture" = title ]; then
        open_settings
        read -r x y <<<"$(settings_spot 4)"
        click "$x" "$y" # windowed -> borderless
        apply 2
        window_size_becomes 1920 1080
    fi
    request kill -TERM "$GAME_PID"
    ended "$GAME_PID" 0
    regular_file "$CACHE/$picture.pixels"
    [ "$picture" = title ] && expect_setting GameScreen 2
    no_leftovers
    ;;
music-then-*)
    # A setting changed by a key is kept whichever signal ends the game.
    start_game 1280x720
    music_off
    request kill -"${CASE#music-then-}" "$GAME_PID"
    ended "$GAME_PID" 0
    expect_setting Music 0
    no_leftovers
    ;;
apply-then-*)
    # A window size applied just before the signal is kept.
    start_game 1920x1080
    open_settings
    read -r x y <<<"$(settings_spot 5)"
    click "$x" "$y" # 1280x720 -> 1366x768
    apply 2
    window_size_becomes 1366 768
    request kill -"${CASE#apply-then-}" "$GAME_PID"
    ended "$GAME_PID" 0
    expect_setting Resolution 2
    no_leftovers
    ;;
display-lost)
    # The X server goes away under the game: the settings are saved, the player is told why the
    # game ended, and the status says it was not a normal quit.
    start_game 1280x720
    music_off
    request kill -KILL "$XVFB_PID"
    ended "$GAME_PID" 1
    XVFB_PID=""
    expect_setting Music 0
    grep -q "connection to the display was lost" "$WORK/out.txt" || fail "nothing said on stderr"
    wait_for_log "Display:		LOST (the connection to the display was lost; the settings were saved)"
    no_leftovers
    ;;
early-term)
    # A request during start-up ends the game at once, the preferences as they were.
    start_xvfb 1280x720
    write_prefs 1 1
    cp "$SAVE/Tavimo.prefs" "$WORK/before.prefs"
    launch
    for _ in $(seq 1200); do
        compgen -G "$SAVE/Log *.log" >/dev/null && break
        sleep 0.01
    done
    request kill -TERM "$GAME_PID"
    ended "$GAME_PID" 0
    cmp -s "$SAVE/Tavimo.prefs" "$WORK/before.prefs" || {
        # Saved again instead: then with the same settings.
        expect_setting GameScreen 1
        expect_setting Music 1
    }
    # What the interrupted start-up wrote in the cache folder is cleared by the next start.
    launch
    ready 1
    request "$XCLOSE" "$WINDOW_NAME"
    ended "$GAME_PID" 0
    no_leftovers
    ;;
two-copies-*)
    # Two copies share the preferences: each one's change survives the other quitting later.
    start_xvfb 1280x720
    write_prefs 1 1
    launch
    first=$GAME_PID
    ready 1
    first_window=$(wait_for_window)
    launch
    second=$GAME_PID
    wait_for_setup 2
    second_window=""
    for _ in $(seq 1200); do
        second_window=$(xdotool search --onlyvisible --name "^$WINDOW_NAME" 2>/dev/null | grep -vx "$first_window" | head -1 || true)
        [ -n "$second_window" ] && break
        sleep 0.1
    done
    [ -n "$second_window" ] || fail "no second window"
    timeout 60 xdotool windowfocus --sync "$first_window" || fail "the first copy did not get the focus"
    xdotool key m F2
    wait_for_log "Saving screenshot:		OK" 1
    timeout 60 xdotool windowfocus --sync "$second_window" || fail "the second copy did not get the focus"
    xdotool key n F2
    wait_for_log "Saving screenshot:		OK" 2
    if [ "$CASE" = two-copies-first-quits-first ]; then order="$first $second"; else order="$second $first"; fi
    for copy in $order; do
        request kill -TERM "$copy"
        ended "$copy" 0
    done
    GAME_PID=""
    expect_setting Music 0
    expect_setting Sounds 0
    no_leftovers
    ;;
cache-leftovers)
    # Temporary files of cache writes cut short by a kill are removed at the next start.
    start_xvfb 1920x1080
    write_prefs 1 1
    head -c $((1280 * 720 * 4)) /dev/zero >"$CACHE/.splash.pixels.Ab12Cd"
    head -c $((1920 * 1080 * 4)) /dev/zero >"$CACHE/.title.pixels.xY34zW"
    launch
    ready 1
    request "$XCLOSE" "$WINDOW_NAME"
    ended "$GAME_PID" 0
    no_leftovers
    ;;
hangup-after-screenshot)
    # A hang-up right after F2: the screenshot is whole or not there at all.
    start_game 1280x720
    xdotool windowfocus "$(wait_for_window)" 2>/dev/null || true
    xdotool key F2
    request kill -HUP "$GAME_PID"
    ended "$GAME_PID" 0
    no_leftovers
    ;;
oversized-window)
    # A stored window size larger than the screen falls back to the largest that fits, and the
    # settings offer only the sizes that fit.
    start_game 1280x720 1 3
    window_size_becomes 1280 720
    open_settings
    read -r x y <<<"$(settings_spot 5)"
    click "$x" "$y" # 1280x720 -> (1366x768 does not fit) -> 1024x576
    apply 2
    window_size_becomes 1024 576
    request "$XCLOSE" "$WINDOW_NAME"
    ended "$GAME_PID" 0
    expect_setting Resolution 0
    no_leftovers
    ;;
screen-resized-*)
    # Full screen and borderless follow a change of the screen's size.
    start_xvfb 1920x1080
    xrandr --newmode 1280x720 74.25 1280 1390 1430 1650 720 725 730 750
    xrandr --addmode screen 1280x720
    case "$CASE" in
    *fullscreen) write_prefs 0 1 ;;
    *) write_prefs 2 1 ;;
    esac
    launch
    ready 1
    xrandr -s 1280x720
    wait_for_setup 2
    window_size_becomes 1280 720
    wait_for_main_menu
    request kill -TERM "$GAME_PID"
    ended "$GAME_PID" 0
    no_leftovers
    ;;
failure-box-*)
    # A game that cannot start (its data pack is missing) says so in a box. Closed, the game ends
    # with status 1; ended by a signal instead, it ends by that signal, and takes the box with it
    # (SDL shows the box from a child process of its own).
    start_xvfb 1280x720
    write_prefs 1 1
    broken="$WORK/broken"
    mkdir "$broken"
    cp "$TAVIMO" "$broken/tavimo"
    ln -s "$(dirname "$TAVIMO")/Tavimo.languages" "$broken/"
    "$broken/tavimo" >>"$WORK/out.txt" 2>&1 &
    GAME_PID=$!
    box=""
    for _ in $(seq 1200); do
        box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Tavimo::.*/\1/p' | head -1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no error box appeared"
    grep -q "A game file could not be loaded" "$WORK/out.txt" || fail "nothing said on stderr"
    if [ "$CASE" = failure-box-closed ]; then
        request sh -c "xdotool windowfocus --sync $box && xdotool key Return"
        ended "$GAME_PID" 1
    else
        request kill -TERM "$GAME_PID"
        ended "$GAME_PID" $((128 + 15))
    fi
    for _ in $(seq 100); do
        xwininfo -root -tree | grep -q '"Tavimo::' || break
        sleep 0.1
    done
    ! xwininfo -root -tree | grep -q '"Tavimo::' || fail "the error box stayed on the screen"
    ;;
*) fail "no case $CASE" ;;
esac
echo "$CASE passed"
