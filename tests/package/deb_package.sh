#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package as scripts/install.sh does (scripts/make-package.sh:
# the game alone, with Debian's build flags, in a build folder of its own)
# and checks it: its Debian-style file name, its exact file list (modes,
# owners, link target; sizes and dates vary), that Depends holds both the
# computed libraries and the run-time packages no linker sees, that lintian
# finds nothing to report (infos included), that hardening-check finds the
# hardening the flags ask for in the program, and that the game unpacked from it starts
# through the desktop entry's Exec line with one of its own pictures.
# Usage: deb_package.sh SOURCEDIR EXPECTED_FILES WORKDIR
set -euo pipefail
src=$1 expected=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
  bash "$src/scripts/make-package.sh" "$work/build" > "$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
shopt -s nullglob
debs=("$work"/build/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one .deb from CPack, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}

fail=0
field() { dpkg-deb -f "$deb" "$1"; }
want=$(field Package)_$(field Version)_$(field Architecture).deb
if [ "$(basename "$deb")" != "$want" ] || [ "$(field Architecture)" != "$(dpkg --print-architecture)" ]; then
  echo "package file $(basename "$deb"), expected $want for this machine"
  fail=1
fi

dpkg-deb -c "$deb" |
  awk '{ line = $1 " " $2 " " $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' |
  LC_ALL=C sort -k3 > "$work/files.txt"
if ! diff -u "$expected" "$work/files.txt"; then
  echo "the package's files differ from $expected (+: only in the package)"
  fail=1
fi

depends=$(field Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libjpeg62-turbo libexif12 libheif1 qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-liberation2 qt6-image-formats-plugins; do
  # The whole name, bare or with a version constraint.
  grep -Eq "(^|, )$p( \(|,|$)" <<< "$depends" || { echo "Depends lacks $p"; fail=1; }
done

# Infos too: the hardening tags are infos at this lintian's version. Lintian
# grumbles on standard error when run as root; only its findings count.
findings=$(lintian --display-level '>=info' "$deb" 2>/dev/null) || true
if [ -n "$findings" ]; then
  echo "lintian:"
  echo "$findings"
  fail=1
fi

dpkg-deb -x "$deb" "$work/root"
# The hardening Debian's flags ask for: position-independent, stack
# protector, fortified functions, relocations read-only and bound at start.
# Control-flow protection is beyond this Debian's flags (stack clash
# protection too, which hardening-check only reports as unknown).
program=$work/root/usr/lib/zuvendel/zuvendel
if ! hardening=$(hardening-check --nocfprotection "$program" 2>&1); then
  echo "$hardening"
  fail=1
fi
[ "$fail" -eq 0 ] || exit 1

xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$here/start_installed.sh" "$work/root" "$work/run"
