#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program under a headless Weston of its own (no input devices, a
# private runtime folder and socket), then stops the compositor; the
# program's status is the script's. With --game, the program is the game
# itself, started from a folder holding PICTURE: it must still be running
# after three seconds, and a screenshot of the compositor must show the
# picture's right edge column (never moved by the shuffle) in the window.
#
# Usage: wayland.sh WORKDIR PROGRAM [ARGS…]
#        wayland.sh WORKDIR --game GAME PICTURE
set -euo pipefail
work=$1; shift
rm -rf "$work"
mkdir -p "$work"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
socket="zuv-wayland-$$"
export XDG_RUNTIME_DIR=$runtime
# The pixman renderer draws the output, so a screenshot can be taken.
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=1024 \
  --idle-time=0 --debug > "$work/weston.log" 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.05
done
[ -S "$runtime/$socket" ] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY
if [ "$1" != --game ]; then
  "$@"
  exit $?
fi

game=$2 picture=$3
mkdir -p "$work/program" "$work/config"
cp "$game" "$work/program/zuvendel"
cp "$picture" "$work/program/"
XDG_CONFIG_HOME="$work/config" "$work/program/zuvendel" > "$work/game.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "the game ended under Wayland"; cat "$work/game.log"; exit 1; }
(cd "$work" && weston-screenshooter)
shot=$(ls "$work"/wayland-screenshot-*.png | head -n 1)
# The picture's last column lies outside every block: it shows as it is.
read -r pw ph < <(identify -format '%w %h\n' "$picture")
convert "$picture" -crop "1x${ph}+$((pw - 1))+0" -depth 8 txt:- | tail -n +2 | awk '{print $3}' > "$work/column.txt"
found=$(convert "$shot" -depth 8 txt:- | awk '{print $3}' | grep -c -F -f "$work/column.txt" || true)
kill "$pid"
wait "$pid" 2>/dev/null || true
[ "$found" -ge "$ph" ] || { echo "the screenshot shows $found pixels of the picture's last column"; exit 1; }
echo "under Wayland the game shows its picture"
