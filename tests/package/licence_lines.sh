#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project names its licence in an SPDX line near
# its top (after a script's #! line), as the copyright file says of them all.
# Usage: licence_lines.sh SOURCE_DIR
set -euo pipefail
cd "$1"
line='SPDX-License-Identifier: GPL-3.0-or-later'
missing=$(find CMakeLists.txt .ci src tests bench fuzz tools scripts packaging -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' -o -name '*.cmake' -o -name CMakeLists.txt \
       -o -name '*.sh' -o -path '.ci/run' \) -print | sort | while read -r f; do
  head -n 3 "$f" | grep -qF "$line" || echo "$f"
done)
if [ -n "$missing" ]; then
  echo "source files without the line '$line':"
  echo "$missing"
  exit 1
fi
echo "every source file names its licence"
