#!/usr/bin/env bash
# Makes the Debian package from the build tree with CPack, as a user would
# in the build folder, and checks it: its Debian-style file name, its exact
# file list (modes, owners, link target; sizes and dates vary), that Depends
# holds both the computed libraries and the run-time packages no linker
# sees, and that the game unpacked from it starts through the desktop
# entry's Exec line with one of its own pictures.
# Usage: deb_package.sh CPACK CPACKCONFIG EXPECTED_FILES WORKDIR
set -euo pipefail
cpack=$1 config=$2 expected=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$cpack" -G DEB -B "$work/out" --config "$config" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
shopt -s nullglob
debs=("$work"/out/*.deb)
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
for p in libqt6widgets6 libjpeg62-turbo libexif12 qt6-qpa-plugins qt6-translations-l10n fonts-liberation2 qt6-image-formats-plugins; do
  # The whole name, bare or with a version constraint.
  grep -Eq "(^|, )$p( \(|,|$)" <<< "$depends" || { echo "Depends lacks $p"; fail=1; }
done
[ "$fail" -eq 0 ] || exit 1

dpkg-deb -x "$deb" "$work/root"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$here/start_installed.sh" "$work/root" "$work/run"
