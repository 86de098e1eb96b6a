#!/usr/bin/env bash
# Starts the built game in a real X server (Xvfb) from a program folder of
# its own holding one picture, checks that its window appears with the
# game's title, icon and fits the picture, optionally saves a screenshot, then
# quits through the menu ("Fájl" → "Kilépés") and expects a clean exit.
#
# Usage: real_window.sh GAME PICTURE WORKDIR [SCREENSHOT]
set -euo pipefail
game=$1 picture=$2 work=$3 shot=${4:-}

if [ -z "${ZUV_IN_XVFB:-}" ]; then
  export ZUV_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/zuvendel"
cp "$picture" "$work/"

unset QT_QPA_PLATFORM
# Qt's per-user folders go into the work folder, not the real home.
for v in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
  mkdir -p -m 700 "$work/$v"
  export "$v=$work/$v"
done
"$work/zuvendel" > "$work/out.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window titled 'Zuvendel kirakó' appeared"; kill "$pid"; exit 1; }

# Without a window manager nothing gives the window the focus: do it as a
# user's click would. The first activation loads the picture, and the game
# fits the window to it before its one-second look.
xdotool windowfocus "$wid" || true
read -r pw ph < <(identify -format '%w %h\n' "$picture")
sleep 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $WIDTH x $HEIGHT for a picture of $pw x $ph"
[ "$WIDTH" -eq "$pw" ] || { echo "window width $WIDTH, expected $pw"; exit 1; }
# Below the picture: the 19-pixel status bar; above it: the menu bar.
extra=$((HEIGHT - ph - 19))
[ "$extra" -gt 10 ] && [ "$extra" -lt 60 ] || { echo "window height $HEIGHT does not fit $ph"; exit 1; }

# The window carries the game's own icon, in all its sizes.
sizes=$(xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)
case "$sizes" in
  *"Icon (16 x 16)"*"Icon (128 x 128)"*) ;;
  *) echo "the window lacks the game's icon sizes: $sizes"; exit 1 ;;
esac

# No maximise button, neither drawn (Motif decoration 0x40) nor offered to
# the window manager (function 0x10): the fixed size would leave it dead.
read -r _ functions decorations _ < <(xprop -id "$wid" _MOTIF_WM_HINTS | tr -d ',' | cut -d= -f2) || true
if [ -z "${functions:-}" ] || (( functions & 0x10 )) || (( decorations & 0x40 )); then
  echo "the window offers a maximise button: $(xprop -id "$wid" _MOTIF_WM_HINTS)"; exit 1
fi

[ -n "$shot" ] && import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"

# Keys typed as a user types them, into the focused game window.
xdotool windowfocus --sync "$wid" || true
xdotool key alt+f
sleep 0.3
xdotool key k
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not quit through the menu"; kill "$pid"; exit 1
fi
wait "$pid" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || { echo "the game exited with status $rc"; cat "$work/out.log"; exit 1; }
echo "real window: ok"
