# Shared helpers of the end-to-end scripts: a private Xvfb, a private home, and cleanup.
set -euo pipefail

# The game scripts pass TAVIMO XCLOSE DEAL XLOOK XWATCH; the package checks pass TAVIMO XCLOSE and then
# arguments of their own, and use none of the helpers that need the dealer or xwatch.
TAVIMO="$1"; XCLOSE="$2"; DEAL="${3:-}"; XLOOK="${4:-}"; XWATCH="${5:-}"
# The window's name begins with the game's name and version, as --version prints them.
WINDOW_NAME=$("$TAVIMO" --version)
WORK=$(mktemp -d /tmp/tavimo-e2e-XXXXXX)
export HOME="$WORK/home"
mkdir -p "$HOME/.Quellora/Tavimo"
SAVE="$HOME/.Quellora/Tavimo"
unset LANG XDG_CACHE_HOME || true

start_xvfb() {  # start_xvfb WIDTHxHEIGHT: a private X server on a display number it picks itself
    mkfifo "$WORK/displayfd"
    Xvfb -displayfd 3 -screen 0 "$1x24" -noreset -nolisten tcp 3>"$WORK/displayfd" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local n=""
    # Xvfb writes its display number once it accepts clients (or closes the pipe when it fails).
    read -r -t 120 n <"$WORK/displayfd" || true
    if [ -z "$n" ]; then
        cat "$WORK/xvfb.log" >&2
        fail "Xvfb did not start"
    fi
    export DISPLAY=":$n"
}

# A failure says what was awaited and keeps a picture of the screen as it then stood.
fail() {
    echo "FAILED: $*" >&2
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        local shot
        shot=$(mktemp "${TMPDIR:-/tmp}/tavimo-e2e-failed-XXXXXX.png") &&
            import -window root "$shot" 2>/dev/null && echo "the screen then: $shot" >&2
    fi
    exit 1
}

cleanup() {
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

write_prefs() {  # write_prefs GAMESCREEN RESOLUTION
    printf '\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = %s\nResolution = %s\nSounds = 1\nMusicVolume = 100\n' \
        "$1" "$2" >"$SAVE/Tavimo.prefs"
}

wait_for_window() {  # prints the window id once the game's window is mapped (up to 120 s)
    for _ in $(seq 1200); do
        local id
        id=$(xdotool search --onlyvisible --name "^$WINDOW_NAME" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    echo "the game window did not appear" >&2
    return 1
}


# Waits until the display set-up has been logged N times (start-up, then each re-open; up to 120 s).
wait_for_setup() {
    for _ in $(seq 1200); do
        local count
        count=$(cat "$SAVE"/Log\ *.log 2>/dev/null | grep -c "^OffsetY: " || true)
        [ "${count:-0}" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "display set-up $1 was not logged"
}

# What the window shows, polled from the X server (xwatch). Coordinates are window coordinates;
# window_origin sets OX OY (and W H) for the current game window.
window_origin() {
    local id geometry
    id=$(wait_for_window)
    geometry=$(xdotool getwindowgeometry "$id")
    read -r OX OY <<<"$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
    read -r W H <<<"$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
}
grab() {  # grab X Y WIDTH HEIGHT FILE
    "$XWATCH" grab $((OX + $1)) $((OY + $2)) "$3" "$4" "$5"
}
watch_for() {  # watch_for X Y WIDTH HEIGHT CONDITIONS...: waits (up to 120 s) until they all hold
    local x=$1 y=$2 w=$3 h=$4
    shift 4
    "$XWATCH" wait $((OX + x)) $((OY + y)) "$w" "$h" --timeout 120 "$@"
}
colour_of() {  # colour_of FILE: the mean colour of a grab as "R,G,B" (for messages)
    convert "$1" -resize 1x1 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
# A panel at rest: the panel sprites are drawn from the bottom edge up in 25 slide steps, so the
# panel rests with its top at H + 1 - 25 * step (step = panel height / 25 + 1, panel height
# H / 100 * 65). Most of a strip across its red header band is that red only once the panel has
# risen, and the window stands still only once the slide is over.
HEADER_RED="227,80,95,30"
wait_for_panel() {
    window_origin
    local hd=$((H / 100 * 65)) step top
    step=$((hd / 25 + 1)); top=$((H + 1 - 25 * step))
    watch_for $((W / 2 - hd * 30 / 100)) $((top + hd * 4 / 100)) $((hd * 25 / 100)) $((hd * 7 / 100)) \
        --share "$HEADER_RED,45" --save "$WORK/header.ppm" || fail "no panel header at rest"
    watch_for 0 0 "$W" "$H" --still 700 || fail "the window did not come to rest"
}
# A panel over the board (the in-game menu, the quit confirmation, the finished screen) at rest. It
# has the main menu's width Wm (its picture 1030 wide shown H / 100 * 65 * 1030 / 1404 wide), its
# picture's height in proportion (1118 of 1030), and it rests near the centre: step
# (H - (H / 2 - hd / 2)) / 25 + 1. The strip lies in its header band, left of the title. Its header
# is that red only once the panel rests there, and then the strip holds still.
wait_for_board_panel() {
    window_origin
    local wm hd step top
    wm=$(((H / 100 * 65 * 1030 + 702) / 1404)); hd=$(((wm * 1118 + 515) / 1030))
    step=$(((H - (H / 2 - hd / 2)) / 25 + 1)); top=$((H + 1 - 25 * step))
    watch_for $((W / 2 - wm * 45 / 100)) $((top + hd * 3 / 100)) $((wm * 30 / 100)) $((hd * 6 / 100)) \
        --share "$HEADER_RED,45" --still 300 || fail "no panel header at rest over the board"
    watch_for 0 0 "$W" "$H" --still 700 || fail "the window did not come to rest"
}
wait_for_main_menu() { wait_for_panel; }
wait_for_settings() { wait_for_panel; }

# Waits for a copy of the game (GAME_PID unless another is named) to end, for at most a minute:
# a game that does not end is a failure, not a hung test. Its exit status is left in `status`.
wait_for_end() {
    local pid=${1:-$GAME_PID}
    timeout 60 tail --pid="$pid" -s 0.02 -f /dev/null || fail "the game did not end within 60 s"
    status=0
    wait "$pid" || status=$?
    [ "$pid" != "${GAME_PID:-}" ] || GAME_PID=""
}

# Asks the game's window to close, as a window manager's close button does, and waits for the game to
# end; its exit status is left in `status`.
close_game() {
    "$XCLOSE" "$WINDOW_NAME" || fail "no window to close"
    wait_for_end
}

# Where things are in the window (W x H, at OX OY), from the panel formulas.
click() {
    xdotool mousemove $((OX + $1)) $((OY + $2))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
}
menu_item() {  # menu_item N: the centre of main-menu label N
    local k=$((H / 100)) hd step rest top lh
    hd=$((k * 65)); step=$((hd / 25 + 1)); rest=$((H + 1 - 25 * step))
    top=$((hd * (260 + 200 * ($1 - 1)) / 1404))
    lh=$(awk -v h="$H" 'BEGIN { f = (h / 100 * 65) * 1030 / 1404; printf "%d", f * 90 / 1030 }')
    echo "$((W / 2)) $((rest + top + lh / 2))"
}
settings_spot() {  # settings_spot ROW(1-5) or apply
    local k=$((H / 100)) hd wd step b x
    hd=$((k * 65)); wd=$((k * 65 * 1262 / 1120)); step=$((hd / 25 + 1)); b=$((H - 25 * step))
    x=$((W / 2 - wd / 2))
    if [ "$1" = apply ]; then
        echo "$((x + wd * 143 / 1262)) $((b + hd * 879 / 1120))"
    else
        echo "$((W / 2)) $((b + hd * (180 + 100 * $1) / 1120 + wd * 65 / 1262 / 2))"
    fi
}
# Waits until the game logged LINE (a fixed string) at least N times (default 1; up to 120 s).
wait_for_log() {
    for _ in $(seq 1200); do
        local count
        count=$(cat "$SAVE"/Log\ *.log 2>/dev/null | grep -cxF "$1" || true)
        [ "${count:-0}" -ge "${2:-1}" ] && return 0
        sleep 0.1
    done
    fail "not logged: $1"
}

until_true() { # until_true SECONDS WHAT COMMAND...: polls the command until it succeeds
    local end=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "$what"
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for: $what"
        sleep 0.1
    done
}
# What the player sees, read with xlook; ox and oy are the game window's position on the screen (set by
# the script once the window is there).
region() { "$XLOOK" region $((ox + $1)) $((oy + $2)) "$3" "$4"; }
look() { region "$@" | cut -d' ' -f1; }
cursor_is() { [ "$("$XLOOK" cursor)" = "$1" ]; }
move() { xdotool mousemove $((ox + $1)) $((oy + $2)); }

# The game draws its own pointer where the mouse is once the menus are live (not over the splash
# or the title): the corner looks different with the mouse on it and away from it, twice running.
pointer_follows() {
    move 40 40
    sleep 0.1
    local on
    on=$(look 36 36 24 24)
    move 40 240
    sleep 0.1
    [ "$on" != "$(look 36 36 24 24)" ]
}
menus_live() { pointer_follows && pointer_follows; }

# A face-down card looks like every other: the top-left corners of the first three cards of the
# top row (1280x720: TileSize 110, OffsetX 45, OffsetY 5, 10 pixels apart).
corner() { look $((50 + $1 * 120)) 10 30 30; }
board_face_down() { [ "$(corner 0)" = "$(corner 1)" ] && [ "$(corner 1)" = "$(corner 2)" ]; }
turned() { [ "$(corner "$1")" != "$(corner 2)" ]; }
# The 1280x720 window's picture holds still: the same a fifth of a second apart, and once more.
stable_picture() {
    local first
    first=$(look 0 0 1280 720)
    sleep 0.2
    [ "$first" = "$(look 0 0 1280 720)" ] && [ "$first" = "$(look 0 0 1280 720)" ]
}
