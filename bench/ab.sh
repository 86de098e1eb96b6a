#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the benchmarks measured in pairs, in a real window: Xvfb at
# 1920 × 1080 with openbox managing the window, as on a player's desktop.
# Each round runs both, the order swapped every round, so that a load that
# comes and goes on a shared machine falls on both alike. For each benchmark
# it prints the median time of each build, the median of the per-round
# ratios B ÷ A and their middle half (25th to 75th percentile).
#
#   bench/ab.sh OLD/bench/zuv_bench NEW/bench/zuv_bench [FILTER]
#   RUNS=15 bench/ab.sh …        # rounds (9 by default)
#
# The default filter is what a player feels of a game on the 24-megapixel
# JPEG (bench/game_bench.cpp): the shuffle, the peek and a pair of clicks.
set -euo pipefail

if (($# < 2)); then
    sed -n '3,13p' "$0" >&2
    exit 2
fi
a=$1 b=$2
filter=${3:-'^BM_Game(Shuffle|Peek|Pair)/'}
runs=${RUNS:-9}
for tool in Xvfb openbox awk sort; do
    command -v "$tool" >/dev/null || { echo "ab.sh needs $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zuv-ab-XXXXXX")
xvfb_pid= openbox_pid=
cleanup() {
    [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=:$(head -n1 "$work/display")
DISPLAY=$display openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1

# One run of one build: "build name milliseconds" lines.
run() { # label, binary
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$2" --benchmark_filter="$filter" \
        --benchmark_color=false </dev/null 2>/dev/null |
        awk -v build="$1" '$1 ~ /^BM_/ && $3 ~ /^(ns|us|ms|s)$/ {
            ms = $2
            if ($3 == "ns") ms /= 1e6; else if ($3 == "us") ms /= 1e3; else if ($3 == "s") ms *= 1e3
            print build, $1, ms }'
}

for ((r = 1; r <= runs; ++r)); do
    printf 'round %d of %d\n' "$r" "$runs" >&2
    if ((r % 2)); then
        run A "$a" | sed "s/\$/ $r/" >>"$work/times"
        run B "$b" | sed "s/\$/ $r/" >>"$work/times"
    else
        run B "$b" | sed "s/\$/ $r/" >>"$work/times"
        run A "$a" | sed "s/\$/ $r/" >>"$work/times"
    fi
done

# The q-quantile of the sorted numbers on stdin (nearest rank).
quantile() {
    awk -v q="$1" '{ v[NR] = $1 } END { i = int(q * (NR - 1) + 0.5) + 1; print v[i] }'
}

printf '| Benchmark | A (ms) | B (ms) | B / A | middle half |\n|---|---|---|---|---|\n'
for name in $(awk '{ print $2 }' "$work/times" | awk '!seen[$0]++'); do
    ma=$(awk -v n="$name" '$1 == "A" && $2 == n { print $3 }' "$work/times" | sort -g | quantile 0.5)
    mb=$(awk -v n="$name" '$1 == "B" && $2 == n { print $3 }' "$work/times" | sort -g | quantile 0.5)
    awk -v n="$name" '$2 == n { t[$1, $4] = $3; r[$4] = 1 }
        END { for (k in r) if ((("A", k) in t) && (("B", k) in t)) print t["B", k] / t["A", k] }' \
        "$work/times" | sort -g >"$work/ratios"
    printf '| %s | %.1f | %.1f | %.2f | %.2f–%.2f |\n' "${name%%/iterations*}" "$ma" "$mb" \
        "$(quantile 0.5 <"$work/ratios")" "$(quantile 0.25 <"$work/ratios")" \
        "$(quantile 0.75 <"$work/ratios")"
done
