#!/usr/bin/env bash
# The screen re-opened after Apply, seen from outside, on the X server of $DISPLAY (1920x1080, black
# root): the game starts windowed at 1280x720, the settings choose 1920x1080 and Apply is clicked.
# The time runs from the click until the title shows where only the new window can be (median of
# 5), beside the bare program opening a 1920x1080 window from spawn.
#   reopen-bench.sh BUILD-DIR
set -euo pipefail
unset XDG_CACHE_HOME   # the game keeps its splash under the home made here
build=${1:-build}
bench="$build/tavimo-startup-bench"
xwatch="$build/tests/e2e/xwatch"
home=$(mktemp -d /tmp/tavimo-reopen-XXXXXX)
game_pid=""
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; rm -rf "$home"' EXIT
save="$home/.Quellora/Tavimo"
mkdir -p "$save"
name=$("$build/tavimo" --version)

# The window's place and size: OX OY W H.
window_geometry() {
    local id="" geometry
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "^$name" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    geometry=$(xdotool getwindowgeometry "$id")
    read -r OX OY <<<"$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
    read -r W H <<<"$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")"
}
# A panel at rest: its red header band has risen and the window stands still.
wait_for_panel() {
    local hd=$((H / 100 * 65)) step top
    step=$((hd / 25 + 1)); top=$((H + 1 - 25 * step))
    "$xwatch" wait $((OX + W / 2 - hd * 30 / 100)) $((OY + top + hd * 4 / 100)) $((hd * 25 / 100)) $((hd * 7 / 100)) \
        --timeout 120 --share 227,80,95,30,45
    "$xwatch" wait "$OX" "$OY" "$W" "$H" --timeout 120 --still 700
}
point() { xdotool mousemove $((OX + $1)) $((OY + $2)); sleep 0.1; }
click() { point "$1" "$2"; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.1; }

times=()
for round in 1 2 3 4 5; do
    printf '\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = 1\nResolution = 1\nSounds = 1\nMusicVolume = 100\n' \
        >"$save/Tavimo.prefs"
    HOME="$home" SDL_AUDIODRIVER=dummy "$build/tavimo" >/dev/null 2>&1 &
    game_pid=$!
    window_geometry
    wait_for_panel                                   # the main menu
    k=$((H / 100)); hd=$((k * 65)); step=$((hd / 25 + 1)); rest=$((H + 1 - 25 * step))
    lh=$(awk -v h="$H" 'BEGIN { f = (h / 100 * 65) * 1030 / 1404; printf "%d", f * 90 / 1030 }')
    click $((W / 2)) $((rest + hd * 460 / 1404 + lh / 2))   # Settings
    wait_for_panel
    wd=$((hd * 1262 / 1120)); b=$((H - 25 * step)); x=$((W / 2 - wd / 2))
    row5=$((b + hd * 680 / 1120 + wd * 65 / 1262 / 2))
    click $((W / 2)) "$row5"; click $((W / 2)) "$row5"     # 1280x720 -> 1920x1080
    point $((x + wd * 143 / 1262)) $((b + hd * 879 / 1120))  # Apply
    times+=("$("$bench" click-until-lit 40 40)")
    kill "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=""
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
# The bare program's time is a median of 5 as well.
bares=()
for round in 1 2 3 4 5; do bares+=("$("$bench" bare-windowed 1920 1080)"); done
bare=$(printf '%s\n' "${bares[@]}" | sort -n | sed -n 3p)
echo "Re-open after Apply, windowed 1280x720 -> 1920x1080: click to the title on the X server (median of 5)"
printf '  game: title after Apply        %7d ms  x%5.2f   (rounds: %s ms)\n' "$median" \
    "$(awk -v a="$median" -v b="$bare" 'BEGIN { print a / b }')" "${times[*]}"
printf '  bare SDL, 1920x1080 window     %7d ms  x%5.2f   (spawn to picture; rounds: %s ms)\n' "$bare" 1 "${bares[*]}"
