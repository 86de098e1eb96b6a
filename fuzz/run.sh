#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the five fuzz targets side by side for a bounded time, starting from the
# committed corpus, and fails when any finds anything: a crash, a
# sanitizer report, a unit slower than 5 s, an allocation past 1152 MB or a
# process past 2 GB. The committed corpus is only read; what the run adds
# goes to a temporary folder, and findings to FINDINGS-FOLDER.
#
#   fuzz/run.sh BIN-FOLDER SECONDS [FINDINGS-FOLDER]
#   fuzz/run.sh build-fuzz/bin 60
set -euo pipefail
bin=$(realpath "$1")
seconds=$2
findings=$(realpath -m "${3:-$bin/../fuzz-findings}")
cd "$(dirname "$0")"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets' own temporary files go there too, also after a crash.
export TMPDIR=$work

pids=()
# Leaks inside the libraries the readers call, which the game can't mend.
export LSAN_OPTIONS=suppressions=$(realpath ../tests/lsan.supp):print_suppressions=0
# ZUV_FUZZ_TARGETS names fewer, as the test script may while a target has
# an open finding (fuzz/open-findings).
read -r -a targets <<< "${ZUV_FUZZ_TARGETS:-bmp jpeg png heif kept_game}"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  "$bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=5 -max_len=8192 \
    -malloc_limit_mb=1152 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$work/$target" "corpus/$target" \
    >"$work/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  echo "== ${target}_fuzzer: $status"
  # The last progress line and the totals; the whole log on failure.
  if [ $status = ok ]; then
    grep -E '^#[0-9]+' "$work/$target.log" | tail -n 1 || true
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
  else
    cat "$work/$target.log"
  fi
done
if [ $failed != 0 ]; then
  echo "Findings are in $findings; add each to fuzz/corpus as regress-<what>." >&2
fi
exit $failed
