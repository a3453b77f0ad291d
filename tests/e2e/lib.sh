# Shared helpers of the end-to-end scripts: a private Xvfb, a private home, and cleanup.
set -euo pipefail

TAVIMO="$1"; XCLOSE="$2"; DEAL="$3"
WORK=$(mktemp -d /tmp/tavimo-e2e-XXXXXX)
export HOME="$WORK/home"
mkdir -p "$HOME/.Quellora/Tavimo"
SAVE="$HOME/.Quellora/Tavimo"
unset LANG || true

start_xvfb() {  # start_xvfb WIDTHxHEIGHT: a private X server on the first free display
    for n in $(seq 90 190); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "$1x24" -noreset -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
        kill "$XVFB_PID" 2>/dev/null || true
    done
    echo "Xvfb did not start" >&2
    return 1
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

wait_for_window() {  # prints the window id once the game's window is mapped
    for _ in $(seq 300); do
        local id
        id=$(xdotool search --onlyvisible --name '^Tavimo 1.1.0.0' 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    echo "the game window did not appear" >&2
    return 1
}

fail() { echo "FAILED: $*" >&2; exit 1; }

# Waits until the display set-up has been logged N times (start-up, then each re-open).
wait_for_setup() {
    for _ in $(seq 600); do
        local count
        count=$(cat "$SAVE"/Log\ *.log 2>/dev/null | grep -c "^OffsetY: " || true)
        [ "${count:-0}" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "display set-up $1 was not logged"
}
