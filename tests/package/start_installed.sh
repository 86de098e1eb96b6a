#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside an X server (deb_package.sh starts it under xvfb-run). Starts
# the game of an unpacked package the way the menu does, from the desktop
# entry's Exec line (a bare name looked up in the package's usr/games, where
# Debian keeps games' commands), and checks that its
# window appears, carries the entry's StartupWMClass and fits one of the
# pictures of the program's own folder (the game picks one at first focus).
# Usage: start_installed.sh ROOT WORKDIR
set -euo pipefail
root=$1 work=$2
desktop=$root/usr/share/applications/zuvendel.desktop

read -r -a words <<< "$(sed -n 's/^Exec=//p' "$desktop")"
[ ${#words[@]} -gt 0 ] || { echo "no Exec line in $desktop"; exit 1; }
case ${words[0]} in
  /*) program=$root${words[0]} ;;
  *) program=$root/usr/games/${words[0]} ;;
esac
[ -x "$program" ] || { echo "Exec=${words[*]}: no such program in the package"; exit 1; }
# Field codes (%f, %u, …) stand for nothing when started from the menu.
args=()
for w in "${words[@]:1}"; do [[ $w == %? ]] || args+=("$w"); done

# The folder the game reads its pictures from: the one that holds the
# executable behind the link.
folder=$(dirname "$(readlink -f "$program")")
sizes=()
for picture in "$folder"/*.jpg "$folder"/*.bmp; do
  [ -f "$picture" ] && sizes+=("$(identify -format '%w %h' "$picture")")
done
[ ${#sizes[@]} -gt 0 ] || { echo "no pictures beside the game in $folder"; exit 1; }

mkdir -p "$work"
unset QT_QPA_PLATFORM
# Qt's per-user folders go into the work folder, not the real home.
for v in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
  mkdir -m 700 "$work/$v"
  export "$v=$work/$v"
done
"$program" "${args[@]}" > "$work/out.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
trouble() { echo "$1"; echo "-- the game's output:"; cat "$work/out.log"; exit 1; }

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || trouble "the game ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || trouble "no window titled 'Zuvendel kirakó' appeared"

wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [ -n "$wmclass" ] && ! xprop -id "$wid" WM_CLASS | grep -q "\"$wmclass\""; then
  trouble "StartupWMClass=$wmclass, but the window has $(xprop -id "$wid" WM_CLASS)"
fi

# Without a window manager nothing focuses the window: do it as a click
# would. The first activation loads a picture and fits the window to it:
# as wide as the picture, taller by the menu bar and the 19-pixel status bar.
xdotool windowfocus "$wid" || true
fits() {
  local pw ph
  for size in "${sizes[@]}"; do
    read -r pw ph <<< "$size"
    [ "$WIDTH" -eq "$pw" ] && [ $((HEIGHT - ph - 19)) -gt 10 ] && [ $((HEIGHT - ph - 19)) -lt 60 ] &&
      return 0
  done
  return 1
}
WIDTH=0 HEIGHT=0
for _ in $(seq 1 100); do
  eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || true)"
  fits && break
  kill -0 "$pid" 2>/dev/null || trouble "the game ended before it showed a picture"
  sleep 0.1
done
fits || trouble "window $WIDTH x $HEIGHT fits none of the pictures in $folder (${sizes[*]})"
kill -0 "$pid" 2>/dev/null || trouble "the game ended after showing its picture"
echo "packaged game: window $WIDTH x $HEIGHT, class $wmclass, pictures from $folder"
