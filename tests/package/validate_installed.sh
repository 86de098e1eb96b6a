#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build under /usr in a folder of its own, as the package lays
# it out, and validates what a desktop reads there: the desktop entry with
# desktop-file-validate (any remark fails, warnings too), the AppStream file
# with appstreamcli in strict mode (warnings and infos fail; it also checks
# that the launchable desktop entry is installed), and the entry's icon name
# against the installed hicolor icons.
# Usage: validate_installed.sh CMAKE BUILDDIR WORKDIR
set -euo pipefail
cmake=$1 build=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

fail=0
shopt -s nullglob
desktops=("$root"/usr/share/applications/*.desktop)
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
[ ${#desktops[@]} -eq 1 ] || { echo "expected one desktop entry, found ${#desktops[@]}"; exit 1; }
[ ${#metainfos[@]} -eq 1 ] || { echo "expected one AppStream file, found ${#metainfos[@]}"; exit 1; }

desktop=${desktops[0]}
if ! remarks=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$remarks" ]; then
  echo "desktop-file-validate $(basename "$desktop"):"
  echo "$remarks"
  fail=1
fi

# The project has no domain of its own, so the component id lies under the
# reserved name "invalid", which the validator cannot know as a domain; that
# one remark is demoted to a pedantic note, everything else stays strict.
if ! appstreamcli validate-tree --no-net --strict --pedantic \
    --override=cid-maybe-not-rdns=pedantic "$root"; then
  fail=1
fi

icon=$(sed -n 's/^Icon=//p' "$desktop")
pngs=("$root"/usr/share/icons/hicolor/*x*/apps/"$icon".png)
svgs=("$root"/usr/share/icons/hicolor/scalable/apps/"$icon".svg)
if [ ${#pngs[@]} -eq 0 ] || [ ${#svgs[@]} -eq 0 ]; then
  echo "Icon=$icon: no PNG or no SVG of that name among the installed hicolor icons"
  fail=1
fi
exit "$fail"
