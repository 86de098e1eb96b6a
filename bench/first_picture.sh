#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start → picture on screen: how long after the game is started its window
# shows the whole first picture, a 24 MP photo (6000 × 4000 JPEG), in a real
# X server (Xvfb) under openbox with its usual settings. Each run starts the
# game afresh from a folder holding only the photo; the time runs from the
# start of the process to the first screenshot that shows the reduced
# picture at three points. Screenshots take some tens of milliseconds, so
# the figures are that coarse. With two games, they take turns.
#
# Usage: first_picture.sh RUNS GAME [GAME…]
set -euo pipefail
runs=$1; shift
if [ -z "${ZUV_IN_XVFB:-}" ]; then
  export ZUV_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$runs" "$@"
fi
work=$(mktemp -d)
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
for v in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
  mkdir -p -m 700 "$work/$v"
  export "$v=$work/$v"
done
# Smooth, so a reduction keeps the colour of every point.
convert -size 6000x4000 gradient:black-red \( -size 4000x6000 gradient:black-lime -rotate -90 \) \
  -compose Plus -composite -quality 92 "$work/photo.jpg"
fractions="0.25 0.25|0.5 0.5|0.75 0.7"
expected=()
IFS='|' read -ra points <<< "$fractions"
for f in "${points[@]}"; do
  read -r fx fy <<< "$f"
  expected+=("$(convert "$work/photo.jpg" -crop "1x1+$(awk "BEGIN{print int($fx*6000)}")+$(awk "BEGIN{print int($fy*4000)}")" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)")
done
openbox --sm-disable > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

shows_picture() {
  local wid=$1 shot="$work/shot.png" i=0 f fx fy x y r g b er eg eb d
  import -window "$wid" "$shot" 2>/dev/null || return 1
  read -r w h < <(identify -format '%w %h\n' "$shot")
  for f in "${points[@]}"; do
    read -r fx fy <<< "$f"
    # The view fills the width; the menu bar above it, the status bar below.
    x=$(awk "BEGIN{print int($fx*$w)}") y=$(awk "BEGIN{print int(($h-19) - (1-$fy)*($w*4000/6000))}")
    read -r r g b < <(convert "$shot" -crop "1x1+$x+$y" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
    read -r er eg eb <<< "${expected[$i]}"
    for d in $((r - er)) $((g - eg)) $((b - eb)); do [ "${d#-}" -le 12 ] || return 1; done
    i=$((i + 1))
  done
}

for run in $(seq 1 "$runs"); do
  for game in "$@"; do
    folder="$work/program"
    rm -rf "$folder"; mkdir -p "$folder"
    cp "$game" "$folder/zuvendel"; cp "$work/photo.jpg" "$folder/"
    started=$(date +%s%N)
    "$folder/zuvendel" > "$work/game.log" 2>&1 &
    pid=$!
    wid=""
    ms=""
    for _ in $(seq 1 400); do
      [ -n "$wid" ] || wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
      if [ -n "$wid" ] && shows_picture "$wid"; then
        ms=$(( ($(date +%s%N) - started) / 1000000 )); break
      fi
      sleep 0.01
    done
    echo "$game run $run: ${ms:-never} ms"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      [ -z "$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null)" ] && break
      sleep 0.05
    done
  done
done
