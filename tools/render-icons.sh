#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the icon's PNG sizes from assets/icons/zuvendel.svg (rsvg-convert,
# package librsvg2-bin). The PNGs are committed; run this after changing the
# SVG. The package test renders into a folder of its own and compares.
# Usage: tools/render-icons.sh [OUTDIR]   (default: assets/icons)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
svg=$here/assets/icons/zuvendel.svg
out=${1:-$here/assets/icons}
mkdir -p "$out"
for n in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$n" --height "$n" --format png "$svg" --output "$out/zuvendel-$n.png"
done
