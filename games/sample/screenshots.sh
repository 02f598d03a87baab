#!/bin/sh
# Takes screenshots of the sample game as a player sees it: the game runs
# in its window on a virtual X display (Xvfb), xdotool clicks and presses
# keys, ImageMagick's import grabs the window. Writes title.png, scene.png,
# choice.png and slots.png (half size, for the README) into OUT_DIR.
#
#   games/sample/screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# Needs xvfb-run, xdotool and ImageMagick; BUILD_DIR (default build) must
# hold r72 and the built game.
set -eu

cd "$(dirname "$0")/../.."
build="${1:-build}"
out="${2:-docs/images/sample}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -z "${R72_SCREENSHOTS_INSIDE:-}" ]; then
    R72_SCREENSHOTS_INSIDE=1 exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$build" "$out"
fi

"$build/r72" --save-dir "$work/save" --config-dir "$work/config" "$build/games/sample" &
engine=$!
sleep 4
window="$(xdotool search --sync --pid "$engine" | head -n 1)"
xdotool key --window "$window" Escape    # skips the intro movie
sleep 3

shot() {
    import -window "$window" "$work/$1.bmp"
    convert "$work/$1.bmp" -resize 50% "$out/$1.png"
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep "${3:-1}"
}

shot title
click 320 194 4        # はじめから: the beach at dawn, Misaki slides in
click 600 120 1
click 600 120 2
shot scene
for _ in 1 2 3 4 5; do click 600 120 1; done
sleep 1
shot choice            # 「行こう。約束だ」 or 「今夜はちょっと……」
xdotool key --window "$window" F2
sleep 2
click 160 44 2         # saves in the first slot
xdotool key --window "$window" F2
sleep 2
shot slots             # the save screen, with that save in it
kill "$engine"
wait "$engine" 2>/dev/null || true
ls -l "$out"/title.png "$out"/scene.png "$out"/choice.png "$out"/slots.png
