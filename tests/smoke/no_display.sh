#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built game started where no window can be shown: with no display
# named, with an X display nobody serves and with Wayland asked for and no
# compositor. Each time it must say plainly that it needs a graphical
# session and end with status 1, not abort (134) with Qt's advice to
# reinstall. Under Qt's offscreen platform, which the tests use, it must
# still start and keep running.
# Usage: no_display.sh GAME WORKDIR
set -euo pipefail
game=$1 work=$2

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
for v in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
  mkdir -m 700 "$work/$v"
  export "$v=$work/$v"
done
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE

free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

fail=0
expect_refusal() {
  local name=$1 status=0
  shift
  env "$@" "$game" > "$work/out.log" 2>&1 || status=$?
  if [ "$status" -ne 1 ] || ! grep -q 'needs a graphical session' "$work/out.log" ||
      grep -q 'Reinstalling' "$work/out.log"; then
    echo "$name: exit status $status, output:"
    cat "$work/out.log"
    fail=1
  else
    echo "$name: $(cat "$work/out.log")"
  fi
}
expect_refusal "no display named" -u DISPLAY
expect_refusal "no X server at :$free" DISPLAY=:$free
expect_refusal "Wayland without a compositor" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=zuvendel-none

# Runs until stopped: timeout's status 124.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$game" > "$work/out.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  echo "offscreen: ended with status $status instead of running, output:"
  cat "$work/out.log"
  fail=1
fi
exit "$fail"
