#!/usr/bin/env bash
# Maintainer tool: makes the screenshots the metainfo shows from the real game. It starts the built game
# full screen in a private 1920x1080 Xvfb, plays a seeded deal with xdotool, takes the game's own F2
# screenshots (BMP) and writes them here as PNG without time stamps. Needs Xvfb, xdotool and ImageMagick.
#   packaging/screenshots/make-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d /tmp/tavimo-screenshots-XXXXXX)
export HOME="$work/home" MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=dummy TAVIMO_TEST_SEED=4242
unset LANG || true
save="$HOME/.Quellora/Tavimo"
mkdir -p "$save"
printf '\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = 0\nResolution = 1\nSounds = 1\nMusicVolume = 100\n' \
    >"$save/Tavimo.prefs"

exec 3<> >(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 60 display <&3
export DISPLAY=":$display"
game=""
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

"$build/tavimo" /LOG >"$work/game.txt" 2>&1 &
game=$!
logged() { grep -qs "$1" "$save"/Log\ *.log; }
for _ in $(seq 600); do logged "^OffsetY: " && break; sleep 0.1; done
tile=$(sed -n 's/^TileSize: \t\t//p' "$save"/Log\ *.log)
offx=$(sed -n 's/^OffsetX: \t\t//p' "$save"/Log\ *.log)
offy=$(sed -n 's/^OffsetY: \t\t//p' "$save"/Log\ *.log)
"$build/tests/e2e/tavimo-deal" >"$work/deal.txt"  # a test tool: the build needs TAVIMO_TESTS=ON

click() { xdotool mousemove "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; sleep 0.08; }
card() { click $((offx + $1 * (tile + 10) + tile / 2)) $((offy + $2 * (tile + 10) + tile / 2)); }
grab() {  # grab FILE: the game's own F2 screenshot of what is on the screen now
    rm -f "$save"/Tavimo\ *.bmp
    xdotool key F2
    for _ in $(seq 300); do ls "$save"/Tavimo\ *.bmp >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.3
    mv "$save"/Tavimo\ *.bmp "$1"
}
still() {  # waits until two screenshots a moment apart are the same: every slide has come to rest
    grab "$work/a.bmp"
    for _ in $(seq 60); do
        sleep 0.5
        grab "$work/b.bmp"
        cmp -s "$work/a.bmp" "$work/b.bmp" && return 0
        mv "$work/b.bmp" "$work/a.bmp"
    done
    echo "the screen did not come to rest" >&2
    return 1
}
menu_shown() {  # the raspberry title band of the main menu at rest, where the splash is cream
    local rgb
    rgb=$(convert "$work/b.bmp" -format '%[fx:int(255*p{760,462}.r)] %[fx:int(255*p{760,462}.g)]' info:)
    read -r red green <<<"$rgb"
    [ "$red" -gt 180 ] && [ "$green" -lt 120 ]
}
save_png() {  # save_png NAME: the last screenshot as NAME.png, without time stamps
    convert "$work/b.bmp" -strip -define png:exclude-chunks=date,time "$here/$1.png"
    echo "$1.png: $(identify -format '%wx%h' "$here/$1.png"), $(stat -c %s "$here/$1.png") bytes"
}

# The main menu at rest over the title picture, the pointer on the first label.
xdotool mousemove 960 547
for _ in $(seq 60); do still && menu_shown && break; sleep 1; done
menu_shown || { echo "the main menu did not come" >&2; exit 1; }
save_png main-menu
# The settings panel: the second label of the main menu.
click 960 640
xdotool mousemove 1500 900
still
save_png settings
xdotool key Escape
still
# A game: twelve pairs found, then two cards of different pictures turned.
click 960 547
still
for picture in $(seq 1 12); do
    mapfile -t pair < <(awk -v p="$picture" '$3 == p {print $1, $2}' "$work/deal.txt")
    read -r c1 r1 <<<"${pair[0]}"
    read -r c2 r2 <<<"${pair[1]}"
    card "$c1" "$r1"; card "$c2" "$r2"; sleep 1
done
still
read -r c1 r1 < <(awk '$3 == 20 {print $1, $2; exit}' "$work/deal.txt")
read -r c2 r2 < <(awk '$3 == 27 {print $1, $2; exit}' "$work/deal.txt")
card "$c1" "$r1"
card "$c2" "$r2"
xdotool mousemove $((offx + 7 * (tile + 10) - 5)) $((offy + 2 * (tile + 10) - 5))  # the pointer in a gap
grab "$work/b.bmp"
save_png board
