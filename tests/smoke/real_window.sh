#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built game in a real X server (Xvfb) from a program folder of
# its own holding one picture, checks that its window appears with the
# game's title, icon and fits the picture, optionally saves a screenshot, then
# quits through the menu ("Fájl" → "Kilépés") and expects a clean exit.
# A picture that fits the screen is then swapped for an empty file and back,
# through the open dialog: the window keeps its bars and fits the picture
# again. PICTURE "--big" makes a 6000 × 4000 photo-like picture instead: the
# window must lie inside the screen and the peek (F1) show the whole picture
# reduced.
# Then, for a picture that fits, under openbox with focusNew=no, once as it
# is and once stopped for 0.4 s as the window maps: the one-second look must
# show the whole picture without the focus; the click that activates the
# window, and clicks and keys during the peek, are no presses. Last, the
# window resized by the window manager, maximised, full screen (F11) and back
# (Escape): each time the view refits it and a pair of presses swaps.
# Every wait is for what the screen or the window shows, with a time limit.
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
trap '[ -n "${ZUV_KEEP:-}" ] || rm -rf "$work"' EXIT
cp "$game" "$work/zuvendel"
big=""
if [ "$picture" = "--big" ]; then
  big=1
  picture="$work/big.bmp"
  # Red down the picture, green across it: smooth, so a reduction keeps the
  # colour of every point.
  convert -size 6000x4000 gradient:black-red \( -size 4000x6000 gradient:black-lime -rotate -90 \) \
    -compose Plus -composite -type TrueColor "BMP3:$picture"
else
  cp "$picture" "$work/"
fi

unset QT_QPA_PLATFORM
# Qt's per-user folders go into the work folder, not the real home.
for v in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
  mkdir -p -m 700 "$work/$v"
  export "$v=$work/$v"
done
# Runs COMMAND until it succeeds, for SECONDS at most: the game's paints and
# the window manager's work are awaited, never guessed with a fixed pause.
wait_for() { # SECONDS COMMAND...
  local end=$(($(date +%s%N) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.05
  done
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; echo "$X $Y $WIDTH $HEIGHT"; }
# A dialog of the game is up: a second window with a title on the screen
# (nothing else runs on this display before the window manager starts);
# ready once it has the keyboard's focus.
dialog_up() { [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt 1 ]; }
dialog_ready() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) && [ "$focus" != "$wid" ] &&
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$focus"
}

"$work/zuvendel" > "$work/out.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window titled 'Zuvendel kirakó' appeared"; kill "$pid"; exit 1; }

# Without a window manager nothing gives the window the focus, and nothing
# needs to: the first picture is in the window from its first frame.
read -r pw ph < <(identify -format '%w %h\n' "$picture")
want_width=$pw
[ -z "$big" ] || want_width=1280
fitted() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH" -eq "$want_width" ]; }
wait_for 10 fitted || true
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $WIDTH x $HEIGHT at $X, $Y for a picture of $pw x $ph"
if [ -z "$big" ]; then
  [ "$WIDTH" -eq "$pw" ] || { echo "window width $WIDTH, expected $pw"; exit 1; }
  view_h=$ph
else
  # Larger than the 1280 × 1024 screen: reduced to its width, aspect kept.
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
    { echo "the window is not inside the screen"; exit 1; }
  [ "$WIDTH" -eq 1280 ] || { echo "window width $WIDTH, expected the screen's 1280"; exit 1; }
  view_h=$((ph * WIDTH / pw))
fi
# Below the picture: the 19-pixel status bar; above it: the menu bar.
extra=$((HEIGHT - view_h - 19))
[ "$extra" -gt 10 ] && [ "$extra" -lt 60 ] || { echo "window height $HEIGHT does not fit $view_h"; exit 1; }

# The window carries the game's own icon, in all its sizes.
sizes=$(xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)
case "$sizes" in
  *"Icon (16 x 16)"*"Icon (128 x 128)"*) ;;
  *) echo "the window lacks the game's icon sizes: $sizes"; exit 1 ;;
esac

# A maximise button, drawn (Motif decoration 0x40) and offered to the window
# manager (function 0x10), and a border the window manager may resize
# (function 0x02): the view refits the window's size.
read -r _ functions decorations _ < <(xprop -id "$wid" _MOTIF_WM_HINTS | tr -d ',' | cut -d= -f2) || true
if [ -n "${functions:-}" ] && ! (( (functions & 0x12) == 0x12 && (decorations & 0x40) )); then
  echo "the window offers no maximise button or resizing: $(xprop -id "$wid" _MOTIF_WM_HINTS)"; exit 1
fi

# The colour of a pixel of an image, as "r g b".
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]\n" info:; }

hex_pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
# The whole picture, unscrambled, in the window (a few of its pixels).
shows_whole_picture() {
  import -window "$wid" "$work/look.png" 2>/dev/null || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  menu=$((HEIGHT - ph - 19))
  local at x y want got
  for at in "$((pw - 4)) $((ph - 4))" "$((pw / 2)) $((ph / 2))" "3 $((ph - 4))" "$((pw - 4)) 3"; do
    read -r x y <<< "$at"
    want=$(hex_pixel "$picture" "$x" "$y")
    got=$(hex_pixel "$work/look.png" "$x" "$((menu + y))")
    [ "$got" = "$want" ] || { wrong="$got at $x,$y of the picture, not $want"; return 1; }
  done
}
# The whole picture reduced to the view, as the look and the peek show it
# (a few cells' centres).
if [ -n "$big" ]; then
  convert "$picture" -filter Box -resize "${WIDTH}x${view_h}!" "$work/reduced.png"
  peek_matches() {
    local cell cx cy x y r g b er eg eb d
    for cell in "0 0" "7 7" "14 14" "3 11" "12 2"; do
      read -r cx cy <<< "$cell"
      x=$(( (2 * cx + 1) * WIDTH / 30 )) y=$(( (2 * cy + 1) * view_h / 30 ))
      read -r r g b < <(pixel "$work/peek.png" "$x" "$y")
      read -r er eg eb < <(pixel "$work/reduced.png" "$x" "$y")
      for d in $((r - er)) $((g - eg)) $((b - eb)); do
        [ "${d#-}" -le 8 ] || { echo "cell $cell at $x, $y shows $r $g $b, the reduced picture $er $eg $eb"; return 1; }
      done
    done
  }
  peek_shown() {
    import -window root -crop "${WIDTH}x${view_h}+${X}+$((Y + extra))" "$work/peek.png" &&
      mismatch=$(peek_matches)
  }
fi
look_shown() { if [ -n "$big" ]; then peek_shown; else shows_whole_picture; fi; }
# The first look is over before any input: what comes during it is dropped.
wait_for 10 look_shown || true
wait_for 10 eval '! look_shown' || { echo "the first look did not end"; kill "$pid"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ -n "$shot" ] && import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"

if [ -n "$big" ]; then
  # The peek shows the solved picture for a second: its screenshot at the
  # centres of a few cells against the picture reduced to the view, looked
  # at until it shows (a busy machine may take a while to paint it).
  xdotool windowfocus --sync "$wid" || true
  xdotool key F1
  wait_for 5 peek_shown || { echo "the peek: $mismatch"; kill "$pid"; exit 1; }
  echo "the peek shows the whole picture reduced"
  # Keys during the peek are dropped: the menu below waits for its end.
  wait_for 5 eval '! peek_shown' || { echo "the peek did not end"; kill "$pid"; exit 1; }
else
  # An empty picture through the open dialog (F3): the window keeps its
  # menu and status bars and stays mapped; the picture again fits as before.
  # Outside the program folder, so the random pick under openbox below
  # still finds only the one picture.
  mkdir -p "$work/elsewhere"
  : > "$work/elsewhere/empty.bmp"
  first="$X $Y $WIDTH $HEIGHT"
  # Opens FILE through the dialog; returns once the dialog is gone and the
  # window has taken another geometry (or five seconds have passed).
  open_file() { # FILE
    xdotool windowfocus --sync "$wid" || true
    local before
    before=$(geometry)
    # A key during the look that follows a load is dropped: F3 again then.
    local try
    for try in 1 2 3 4 5; do
      xdotool key F3
      wait_for 2 dialog_up && break
      [ "$try" -lt 5 ] || { echo "F3 opened no dialog"; kill "$pid"; exit 1; }
    done
    wait_for 10 dialog_ready || { echo "the dialog took no focus"; kill "$pid"; exit 1; }
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_for 10 eval '! dialog_up' || { echo "the dialog did not close"; kill "$pid"; exit 1; }
    # The window takes its new size once the load has fitted it.
    wait_for 5 eval '[ "$(geometry)" != "$before" ]' || true
  }
  open_file "$work/elsewhere/empty.bmp"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window $WIDTH x $HEIGHT after the empty picture"
  xwininfo -id "$wid" | grep -q 'IsViewable' || { echo "the window is gone after the empty picture"; exit 1; }
  [ "$HEIGHT" -gt 19 ] && [ "$WIDTH" -ge 200 ] || { echo "window $WIDTH x $HEIGHT lost its bars"; exit 1; }
  open_file "$work/$(basename "$picture")"
  wait_for 5 eval '[ "$(geometry)" = "$first" ]' || true
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The menu's keys below come after the load's look.
  wait_for 10 look_shown || true
  wait_for 10 eval '! look_shown' || { echo "the look after the load did not end"; kill "$pid"; exit 1; }
  [ "$X $Y $WIDTH $HEIGHT" = "$first" ] ||
    { echo "window $X $Y $WIDTH $HEIGHT after the picture again, first $first"; exit 1; }
  echo "the empty picture kept the window"
fi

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

# ---- Under a window manager that takes its time ----------------------------
if [ -n "$big" ]; then
  echo "real window: ok"
  exit 0
fi
# Openbox gives new windows no focus here (focusNew=no, as desktops do for a
# program started while the player types elsewhere), and is stopped for a
# moment as the window maps: the picture must show all the same, at once,
# with no click.
mkdir -p "$XDG_CONFIG_HOME/openbox"
cat > "$XDG_CONFIG_HOME/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>no</focusNew></focus>
</openbox_config>
XML
openbox --sm-disable --config-file "$XDG_CONFIG_HOME/openbox/rc.xml" > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
# The picture area of the window, without the status bar's ticking clock.
board_shot() { import -window "$wid" -crop "${pw}x${ph}+0+${menu}" +repage "$1"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

for stop in 0 1; do
  started=$(date +%s%N)
  "$work/zuvendel" > "$work/out-openbox-$stop.log" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 1 200); do
    wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.02
  done
  [ -n "$wid" ] || { echo "no window under openbox"; kill "$pid" "$wm"; exit 1; }
  if [ "$stop" = 1 ]; then
    kill -STOP "$wm"; sleep 0.4; kill -CONT "$wm"
  fi
  # Looked at again until it shows, since a busy machine (the tests run side
  # by side) may take longer; after the one-second look the shuffle
  # scrambles the middle, so a load that missed the look still fails.
  wrong="no screenshot"
  for _ in $(seq 1 60); do
    shows_whole_picture && { wrong=""; break; }
    sleep 0.05
  done
  [ -z "$wrong" ] || {
    echo "under openbox (stopped: $stop) the look shows $wrong (window $WIDTH x $HEIGHT)"
    kill "$pid" "$wm"; exit 1; }
  ms=$(( ($(date +%s%N) - started) / 1000000 ))
  active=$(xdotool getactivewindow 2>/dev/null || true)
  [ "$active" != "$wid" ] || { echo "openbox focused the new window: focusNew=no did not apply"; exit 1; }
  echo "under openbox, focusNew=no, stopped: $stop: the whole picture after $ms ms, without the focus"
  [ "$stop" = 1 ] || [ "$ms" -le 2500 ] || { echo "the picture took $ms ms"; exit 1; }
  [ "$stop" = 1 ] && break
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    [ -z "$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null)" ] && break
    sleep 0.05
  done
done
# Boards compared with a screenshot; a board that changed has settled when
# two screenshots 0.2 s apart agree and no block is picked (red: the
# picture has no pure red of its own).
board_is() { board_shot "$work/now.png" && [ "$(differing "$1" "$work/now.png")" = 0 ]; }
unpicked() { [ "$(convert "$1" -fill black +opaque '#FF0000' -format '%[fx:mean]' info:)" = 0 ]; }
board_settled() { # SHOT: the board differs from SHOT and has settled
  board_shot "$work/now1.png" && [ "$(differing "$1" "$work/now1.png")" != 0 ] || return 1
  sleep 0.2
  board_shot "$work/now2.png" && [ "$(differing "$work/now1.png" "$work/now2.png")" = 0 ]
}
settled_shot() { # SHOT WHAT [picked]: the board as it settles after a change from SHOT
  changed_from=$1 picked=${3:-}
  wait_for 5 settled_change || { echo "$2: the board did not change"; kill "$pid" "$wm"; exit 1; }
}
settled_change() { board_settled "$changed_from" && { [ -n "$picked" ] || unpicked "$work/now2.png"; }; }
# The look is over: the game is under way.
wait_for 10 eval '! shows_whole_picture' || { echo "the look did not end"; kill "$pid" "$wm"; exit 1; }
wait_for 5 eval 'board_shot "$work/now1.png"; sleep 0.2; board_is "$work/now1.png"' || true

# The click that activates the window is no press: the board stays as it
# was (a pick would outline the block in red).
board_shot "$work/before.png"
xdotool mousemove --window "$wid" $((pw / 3)) $((menu + ph / 3)) click 1
sleep 0.5
wait_for 5 eval '[ "$(xdotool getactivewindow)" = "$wid" ]' ||
  { echo "the click did not activate the window"; exit 1; }
board_shot "$work/after.png"
[ "$(differing "$work/before.png" "$work/after.png")" = 0 ] ||
  { echo "the activating click changed the board"; kill "$pid" "$wm"; exit 1; }
# Clicks and a second F1 during the peek are dropped: after it, the board is
# as before (two clicks played afterwards would have swapped two blocks).
xdotool key F1
wait_for 5 shows_whole_picture || { echo "F1 showed no peek"; kill "$pid" "$wm"; exit 1; }
xdotool mousemove --window "$wid" $((pw / 5)) $((menu + ph / 5)) click 1
xdotool mousemove --window "$wid" $((4 * pw / 5)) $((menu + 4 * ph / 5)) click 1
xdotool key F1
wait_for 5 board_is "$work/before.png" || { echo "the peek did not end"; kill "$pid" "$wm"; exit 1; }
sleep 0.5
board_is "$work/before.png" ||
  { echo "input made during the peek was played afterwards"; kill "$pid" "$wm"; exit 1; }
# A click now is a press: its pick outlines the block.
xdotool mousemove --window "$wid" $((pw / 3)) $((menu + ph / 3)) click 1
settled_shot "$work/before.png" "a click on the active window" picked
cp "$work/now2.png" "$work/picked.png"
echo "under openbox: the activating click and the input during the peek were no presses"

# Undo and redo: two swaps, Ctrl+Z twice, Ctrl+Shift+Z, F4, Ctrl+Z; then the
# window closes, the game starts again and Ctrl+Z brings back the board of
# the close. Each board is compared with its screenshot, pixel for pixel.
same_board() { # SHOT WHAT
  wait_for 5 board_is "$1" || { echo "$2: the board is not as it was"; kill "$pid" "$wm"; exit 1; }
}
xdotool mousemove --window "$wid" $((2 * pw / 3)) $((menu + 2 * ph / 3)) click 1
settled_shot "$work/picked.png" "the first swap"
cp "$work/now2.png" "$work/swap1.png"
xdotool mousemove --window "$wid" $((pw / 6)) $((menu + 5 * ph / 6)) click 1
xdotool mousemove --window "$wid" $((5 * pw / 6)) $((menu + ph / 6)) click 1
settled_shot "$work/swap1.png" "the second swap"
xdotool key ctrl+z
same_board "$work/swap1.png" "one Ctrl+Z"
xdotool key ctrl+z
same_board "$work/before.png" "two Ctrl+Z"
xdotool key ctrl+shift+z
same_board "$work/swap1.png" "Ctrl+Shift+Z"
xdotool key F4
settled_shot "$work/swap1.png" "F4"
xdotool key ctrl+z
same_board "$work/swap1.png" "Ctrl+Z after F4"
xdotool key ctrl+q
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { echo "Ctrl+Q did not close the window"; kill "$pid" "$wm"; exit 1; }
[ -s "$XDG_DATA_HOME/zuvendel/game.txt" ] || { echo "no kept game after the close"; exit 1; }
"$work/zuvendel" > "$work/out-again.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 200); do
  wid=$(xdotool search --name '^Zuvendel kirakó$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.05
done
[ -n "$wid" ] || { echo "no window at the second start"; kill "$wm"; exit 1; }
# Its look, then its own new game.
wait_for 10 shows_whole_picture || true
wait_for 10 eval '! shows_whole_picture' || { echo "the look did not end"; kill "$pid" "$wm"; exit 1; }
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
wait_for 5 eval '[ "$(xdotool getactivewindow)" = "$wid" ]' || true
xdotool key ctrl+z
same_board "$work/swap1.png" "Ctrl+Z after a new start"
echo "under openbox: undo and redo through swaps, F4 and a restart gave each board as it was"

# ---- The window resized, maximised and full screen -------------------------
# Each time the view fills the room above the status bar by the load's rule
# (pixel for pixel where the picture fits, else the largest reduction,
# aspect kept), centred, its outlines crisp where the rule puts them; a pair
# of presses swaps two blocks and Ctrl+Z takes the swap back.
size_is() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH $HEIGHT" = "$1 $2" ]; }
# The colours of a rectangle of the last screenshot, in order.
colours() {
  convert "$work/fit.png" -crop "$1" +repage -unique-colors -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' '
}
green="#007F00 "
view_fits() {
  import -window "$wid" "$work/fit.png" 2>/dev/null || return 1
  local sw sh rh
  read -r sw sh < <(identify -format '%w %h\n' "$work/fit.png")
  rh=$((sh - menu - 19))
  read -r vw vh < <(awk -v w="$pw" -v h="$ph" -v rw="$sw" -v rh="$rh" 'BEGIN {
    if (w <= rw && h <= rh) { print w, h; exit }
    s = rw / w; if (rh / h < s) s = rh / h
    printf "%d %d\n", int(w * s), int(h * s) }')
  ox=$(((sw - vw) / 2)) oy=$((menu + (rh - vh) / 2))
  wrong="view ${vw}x${vh} at $ox, $oy in ${sw}x${sh}:"
  # The blocks' left and top outlines along the view's first column and
  # row as far as the grid goes, one device pixel of black; the green room
  # beside the view.
  local gw=$(((pw / 15 * 15) * vw / pw - 1)) gh=$(((ph / 15 * 15) * vh / ph - 1))
  [ "$(colours "1x${gh}+${ox}+${oy}")" = "#000000 " ] || { wrong+=" no left outline"; return 1; }
  [ "$(colours "${gw}x1+${ox}+${oy}")" = "#000000 " ] || { wrong+=" no top outline"; return 1; }
  [ "$(colours "1x$((vh - 2))+$((ox + 1))+$((oy + 1))")" != "#000000 " ] || { wrong+=" a thick line"; return 1; }
  [ "$ox" -eq 0 ] || [ "$(colours "1x${vh}+$((ox - 1))+${oy}")" = "$green" ] || { wrong+=" left"; return 1; }
  [ $((ox + vw)) -ge "$sw" ] || [ "$(colours "1x${vh}+$((ox + vw))+${oy}")" = "$green" ] ||
    { wrong+=" wider"; return 1; }
  [ "$oy" -eq "$menu" ] || [ "$(colours "${vw}x1+${ox}+$((oy - 1))")" = "$green" ] || { wrong+=" top"; return 1; }
  [ $((oy + vh)) -ge $((menu + rh)) ] || [ "$(colours "${vw}x1+${ox}+$((oy + vh))")" = "$green" ] ||
    { wrong+=" taller"; return 1; }
}
view_shot() { import -window "$wid" -crop "${vw}x${vh}+${ox}+${oy}" +repage "$1" 2>/dev/null; }
# The view now differs from SHOT (and from SHOT2), and stays so.
view_changed() {
  view_shot "$work/v1.png" || return 1
  [ "$(differing "$1" "$work/v1.png")" != 0 ] || return 1
  [ -z "${2:-}" ] || [ "$(differing "$2" "$work/v1.png")" != 0 ] || return 1
  sleep 0.2
  view_shot "$work/v2.png" && [ "$(differing "$work/v1.png" "$work/v2.png")" = 0 ]
}
view_is() { view_shot "$work/v1.png" && [ "$(differing "$1" "$work/v1.png")" = 0 ]; }
swap_and_undo() { # WHAT
  view_shot "$work/vbefore.png"
  xdotool mousemove --window "$wid" $((ox + vw / 6)) $((oy + vh / 6)) click 1
  wait_for 5 view_changed "$work/vbefore.png" || { echo "$1: the press picked nothing"; return 1; }
  cp "$work/v2.png" "$work/vpicked.png"
  xdotool mousemove --window "$wid" $((ox + 5 * vw / 6)) $((oy + 5 * vh / 6)) click 1
  wait_for 5 view_changed "$work/vbefore.png" "$work/vpicked.png" || { echo "$1: no swap"; return 1; }
  xdotool key ctrl+z
  wait_for 5 view_is "$work/vbefore.png" || { echo "$1: Ctrl+Z did not take the swap back"; return 1; }
}
refitted() { # WHAT
  wait_for 5 view_fits || { echo "$1: $wrong"; return 1; }
  [ -z "${ZUV_KEEP:-}" ] || cp "$work/fit.png" "$work/fit-${1// /-}.png"
  swap_and_undo "$1" || return 1
  echo "$1: the view ${vw}x${vh} at $ox, $oy fits, and a pair swapped"
}
fail() { kill "$pid" "$wm"; exit 1; }
xdotool windowactivate --sync "$wid" 2>/dev/null || true
for size in "700 520" "1100 900"; do
  read -r w h <<< "$size"
  wmctrl -i -r "$wid" -e "0,-1,-1,$w,$h"
  wait_for 5 size_is "$w" "$h" || { echo "the window manager did not make the window $w x $h"; fail; }
  refitted "resized to $w x $h" || fail
done
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
wait_for 5 eval '! size_is 1100 900' || { echo "the window manager did not maximise the window"; fail; }
refitted "maximised" || fail
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
wait_for 5 size_is 1100 900 || { echo "the maximised window did not come back"; fail; }
xdotool key F11
wait_for 5 size_is 1280 1024 || { echo "F11 did not fill the screen: $WIDTH x $HEIGHT"; fail; }
refitted "full screen" || fail
xdotool key Escape
wait_for 5 size_is 1100 900 || { echo "Escape did not leave full screen: $WIDTH x $HEIGHT"; fail; }
refitted "back from full screen" || fail
kill "$pid"
wait "$pid" 2>/dev/null || true
kill "$wm"
wait "$wm" 2>/dev/null || true
echo "real window: ok"
