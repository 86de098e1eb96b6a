#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game alone in a build folder of its own, with Debian's compiler
# and linker flags (hardening included), and makes its Debian package there
# with CPack. scripts/install.sh and the package test both make it so.
# Needs the packages of scripts/deps.sh run, plus dpkg-dev and file.
# Usage: scripts/make-package.sh [BUILDDIR]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
cmake --preset default -B "$build" -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=OFF \
  -DZUV_DEBIAN_FLAGS=ON >/dev/null
cmake --build "$build" --target zuvendel pictures
rm -f "$build"/zuvendel_*.deb
(cd "$build" && cpack -G DEB)
