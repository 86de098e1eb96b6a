#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game, its tests and its tools need, and
# only those that are missing, so a second run costs a few milliseconds.
# Usage: scripts/deps.sh [run|test]
set -euo pipefail

run_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libjpeg-dev libxcb1-dev fonts-liberation2
  libexif-dev qt6-image-formats-plugins libheif-dev qt6-wayland
)
test_pkgs=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-turbo-progs libheif-examples imagemagick xvfb xauth x11-utils xdotool wmctrl openbox
  clang libclang-rt-14-dev weston pmccabe
  dpkg-dev file desktop-file-utils appstream librsvg2-bin lintian devscripts
)

pkgs=("${run_pkgs[@]}")
if [ "${1:-run}" = test ]; then pkgs+=("${test_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
