#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every check: the
# normal build's tests and one short benchmark pass, then the same tests
# under AddressSanitizer and UBSan, the threaded ones under ThreadSanitizer,
# then a minute of fuzzing per target.
# Ten to twenty minutes on six cores once the packages are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = default ]; then
    # One short pass over the small pictures keeps the benchmarks running;
    # the figures themselves come from bench/compare.sh.
    echo "== benchmarks, short pass"
    timeout 120 build/bench/zuv_bench --benchmark_filter='/mp:1(/|$)|^BM_Paint' \
      --benchmark_min_time=0.01
  fi
done

# ThreadSanitizer over the code that runs on threads of its own: the
# picture readers' tests and the view's (the preset builds only those).
echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
echo "== tsan tests"
ctest --preset tsan -j "$jobs"

# Third stage: the libFuzzer targets (clang, ASan + UBSan), a minute each,
# side by side, from the committed corpus; any finding fails the run.
echo "== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target bmp_fuzzer jpeg_fuzzer png_fuzzer heif_fuzzer kept_game_fuzzer
echo "== fuzz, 60 s per target"
bash fuzz/run.sh build-fuzz/bin 60
