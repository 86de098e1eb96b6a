#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game (and its pictures) and starts
# it. Without a display it stops after the build with status 1: the game
# did not start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
# Only the game and its pictures: the tests' packages need not be there.
cmake --preset default -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=OFF >/dev/null
cmake --build --preset default --target zuvendel pictures
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the game is built at build/bin/zuvendel but needs a graphical session to run." >&2
  exit 1
fi
exec build/bin/zuvendel
