#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game's Debian package and installs it: the game and its
# pictures in /usr/lib/zuvendel, the command /usr/games/zuvendel, the menu
# entry, the icons, the AppStream file, the manual page zuvendel(6) and the
# copyright file. "apt-get remove zuvendel" takes
# it away again. Installs whatever is missing first, as scripts/deps.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install the package" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Making the package takes dpkg-shlibdeps (dpkg-dev) and file on top of the build.
missing=()
for p in dpkg-dev file; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A build folder of its own, with only the game and its pictures.
build="build-package"
bash scripts/make-package.sh "$build"
debs=("$PWD/$build"/zuvendel_*.deb)
# --reinstall: a rebuilt package of the same version replaces the installed one.
"${sudo[@]}" apt-get install -y --reinstall "${debs[0]}"
echo "Installed: start it from the menu (Games) or with the command /usr/games/zuvendel."
