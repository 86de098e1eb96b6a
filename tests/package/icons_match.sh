#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The committed icon PNGs are what tools/render-icons.sh draws from the SVG
# now: redraws them into WORKDIR and compares pixel by pixel, so an SVG
# changed without new PNGs (or a size added to one side only) fails. A 2 %
# colour tolerance absorbs anti-aliasing differences between librsvg builds.
# Usage: icons_match.sh SOURCEDIR WORKDIR
set -euo pipefail
src=$1 work=$2

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
bash "$src/tools/render-icons.sh" "$work"

fail=0
committed=$(cd "$src/assets/icons" && ls zuvendel-*.png)
drawn=$(cd "$work" && ls zuvendel-*.png)
if [ "$committed" != "$drawn" ]; then
  echo "committed PNGs and rendered sizes differ:"
  diff <(echo "$committed") <(echo "$drawn") || true
  fail=1
fi
for name in $drawn; do
  old=$src/assets/icons/$name new=$work/$name
  [ -f "$old" ] || continue
  size=${name#zuvendel-}
  size=${size%.png}
  dims=$(identify -format '%wx%h' "$old")
  if [ "$dims" != "${size}x${size}" ]; then
    echo "$name is $dims, not ${size}x${size}"
    fail=1
    continue
  fi
  # compare prints the count of differing pixels and exits 1 when there are any.
  differing=$(compare -metric AE -fuzz 2% "$old" "$new" null: 2>&1) || true
  if [ "$differing" != 0 ]; then
    echo "$name: $differing pixels differ from a fresh rendering of zuvendel.svg"
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "icons: $(echo "$drawn" | wc -w) PNGs match the SVG"
exit "$fail"
