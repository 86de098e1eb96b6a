#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every performance comparison of the game in one run, side by side, and the
# table of ratios against their targets.
#
#   bench/compare.sh              # 21 pairs of runs of each comparison
#   RUNS=41 bench/compare.sh      # more pairs, steadier figures (21 at least)
#   ZUV_BENCH_CPUS=4,5 bench/compare.sh   # the CPUs everything runs on
#
# It builds what it needs in build-bench/ (ZUV_BENCH_BUILD to change that),
# makes its own test pictures with ImageMagick and jpegtran in a temporary
# folder (6000 × 4000, and 1, 6 and 48 megapixels for the growth table: a
# 4:2:0, a 4:4:4, a progressive and a grayscale JPEG and a 24-bit BMP),
# and then measures, everything pinned to the same CPUs with taskset (the
# reduced view, which works in up to 8 threads, to 8 CPUs of its own):
#   - whole processes in pairs: A then B, B then A, and so on, each run
#     started the same way (same shell, stdin from /dev/null, output to
#     /dev/null); the ratio of each pair, the median of those ratios and the
#     middle half of them (25th to 75th percentile) as the spread:
#     picture-dump against djpeg on four JPEGs, against ImageMagick on a BMP;
#   - in process, Google Benchmark (bench/zuv_bench), RUNS repetitions of
#     every benchmark randomly interleaved, repetitions paired by their
#     index: the board's drawing against memcpy, our BMP reader against
#     QImageReader, at 1, 6, 24 and 48 megapixels; the loads that take fresh
#     memory for their picture back to back and after 3 s idle, and that
#     fresh memory's own cost; the reduced view of a 24-megapixel picture
#     against memcpy;
#   - the game's own load of a 24-megapixel JPEG and BMP up to the picture
#     painted, under the offscreen platform and in a real window (Xvfb with
#     openbox, when they are installed), against the bare library in
#     process and against djpeg and ImageMagick as whole processes, run
#     again around each of its benchmarks;
#   - the game's peak memory after loading the 6000 × 4000 JPEG under the
#     offscreen platform, against the empty window's.
# A figure whose spread lies wholly within its target is "met", wholly
# beyond it "NOT met", and across it "unsettled".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUV_BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-21}
if ((runs < 21)); then
    printf 'RUNS=%s raised to 21: fewer pairs leave the spread too wide to tell\n' "$runs" >&2
    runs=21
fi
# The same CPUs for every program and benchmark: by default the last two,
# so that a decoder and its helper thread each have one.
ncpu=$(nproc)
cpus=${ZUV_BENCH_CPUS:-$((ncpu > 1 ? ncpu - 2 : 0)),$((ncpu - 1))}
pin=(taskset -c "$cpus")
work=$(mktemp -d "${TMPDIR:-/tmp}/zuv-compare-XXXXXX")
game_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

say() { printf '%s\n' "$*" >&2; }

# ImageMagick's own program: IM 7's magick, else IM 6's versioned binary,
# else whatever convert comes first.
if command -v magick >/dev/null; then
    im=(magick)
elif command -v convert-im6.q16 >/dev/null; then
    im=(convert-im6.q16)
else
    im=(convert)
fi
for tool in djpeg jpegtran cmake ninja awk taskset "${im[0]}"; do
    command -v "$tool" >/dev/null || { say "compare.sh needs $tool"; exit 1; }
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "== building in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target zuvendel picture-dump zuv_bench >/dev/null
game=$build/bin/zuvendel
dump=$build/bin/tools/picture-dump
bench=$build/bench/zuv_bench

say "== making the test pictures"
# At each size a fractal landscape with grain: a photo's detail, so the
# JPEGs come out at a photo's size (some 2 bits a pixel at quality 90).
# Named as bench/zuv_bench looks for them in ZUV_BENCH_PICTURES.
pictures=$work/pictures
mkdir -p "$pictures"
for size in 1:1224x816 6:3000x2000 24:6000x4000 48:8484x5656; do
    mp=${size%%:*}
    base=$work/base.ppm
    "${im[@]}" -seed 7 -size "${size#*:}" plasma:fractal -attenuate 0.3 +noise Gaussian "ppm:$base"
    "${im[@]}" "$base" -quality 90 -sampling-factor 2x2,1x1,1x1 "$pictures/jpeg420-$mp.jpg"
    "${im[@]}" "$base" -quality 90 -sampling-factor 1x1,1x1,1x1 "$pictures/jpeg444-$mp.jpg"
    jpegtran -progressive -copy none "$pictures/jpeg420-$mp.jpg" >"$pictures/jpegprog-$mp.jpg"
    "${im[@]}" "$base" -colorspace Gray -type Grayscale -quality 90 "$pictures/jpeggray-$mp.jpg"
    "${im[@]}" "$base" -type TrueColor "BMP3:$pictures/bmp24-$mp.bmp"
    rm -f "$base"
done
width=6000
height=4000
ln -s "$pictures/jpeg420-24.jpg" "$work/j420.jpg"
ln -s "$pictures/jpeg444-24.jpg" "$work/j444.jpg"
ln -s "$pictures/jpegprog-24.jpg" "$work/jprog.jpg"
ln -s "$pictures/jpeggray-24.jpg" "$work/jgray.jpg"
ln -s "$pictures/bmp24-24.bmp" "$work/big.bmp"

# ---- whole processes -----------------------------------------------------

# Seconds one run of a command takes, started exactly alike for A and B:
# from this shell, pinned, stdin from /dev/null, all output thrown away.
seconds() {
    local start=$EPOCHREALTIME
    "${pin[@]}" "$@" </dev/null >/dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "p25 p75 min max" of a column of numbers, nearest rank.
spread() {
    sort -g | awk '{ v[NR] = $1 }
        END { a = int(NR * 0.25 + 0.999); b = int(NR * 0.75 + 0.999)
              if (a < 1) a = 1; if (b < 1) b = 1
              print v[a], v[b], v[1], v[NR] }'
}

# A and B (each a command line in an array named by $2 and $3) in pairs of
# runs, A first in even pairs and B first in odd ones, after one warm-up run
# each; prints "medianA medianB medianRatio p25 p75 min max" of the pairs.
race() {
    local name=$1
    local -n cmdA=$2 cmdB=$3
    local pairs=$work/$name.pairs
    : >"$pairs"
    "${pin[@]}" "${cmdA[@]}" </dev/null >/dev/null 2>&1 || { say "failed: ${cmdA[*]}"; exit 1; }
    "${pin[@]}" "${cmdB[@]}" </dev/null >/dev/null 2>&1 || { say "failed: ${cmdB[*]}"; exit 1; }
    local a b
    for ((r = 0; r < runs; r++)); do
        if ((r % 2 == 0)); then
            a=$(seconds "${cmdA[@]}")
            b=$(seconds "${cmdB[@]}")
        else
            b=$(seconds "${cmdB[@]}")
            a=$(seconds "${cmdA[@]}")
        fi
        echo "$a $b" | awk '{ printf "%s %s %.6f\n", $1, $2, $1 / $2 }' >>"$pairs"
    done
    echo "$(awk '{ print $1 }' "$pairs" | median) $(awk '{ print $2 }' "$pairs" | median)" \
        "$(awk '{ print $3 }' "$pairs" | median) $(awk '{ print $3 }' "$pairs" | spread)"
}

say "== whole processes, $runs pairs each, on CPUs $cpus"
# The command arrays below are handed to race by name.
declare -A procA procB procR procLo procHi procMin procMax
for kind in j420 j444 jprog jgray; do
    # shellcheck disable=SC2034
    ours=("$dump" "$work/$kind.jpg")
    # shellcheck disable=SC2034
    if [ $kind = jgray ]; then
        lib=(djpeg -dct int -grayscale -colors 236 "$work/$kind.jpg")
    else
        lib=(djpeg -dct int -rgb "$work/$kind.jpg")
    fi
    res=$(race "$kind" ours lib)
    read -r "procA[$kind]" "procB[$kind]" "procR[$kind]" "procLo[$kind]" "procHi[$kind]" \
        "procMin[$kind]" "procMax[$kind]" <<<"$res"
done
# shellcheck disable=SC2034
ours=("$dump" "$work/big.bmp")
# shellcheck disable=SC2034
magick=("${im[@]}" "$work/big.bmp" ppm:-)
res=$(race bmp ours magick)
read -r "procA[bmp]" "procB[bmp]" "procR[bmp]" "procLo[bmp]" "procHi[bmp]" "procMin[bmp]" \
    "procMax[bmp]" <<<"$res"

# ---- peak memory of the game ---------------------------------------------

# VmHWM in kB of the game run from a folder of its own holding the given
# files: loaded, shown for its second and shuffled by the time it is read.
peak_kb() {
    local folder
    folder=$(mktemp -d "$work/game-XXXXXX")
    cp "$game" "$folder/"
    if [ $# -gt 0 ]; then cp -L "$@" "$folder/"; fi
    QT_QPA_PLATFORM=offscreen "${pin[@]}" "$folder/zuvendel" </dev/null >/dev/null 2>&1 &
    game_pid=$!
    sleep 4
    local kb
    kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    rm -rf "$folder"
    echo "$kb"
}

say "== peak memory, 3 runs each"
for ((r = 0; r < 3; r++)); do
    peak_kb >>"$work/peak.empty"
    peak_kb "$work/j420.jpg" >>"$work/peak.loaded"
done
peak_empty=$(median <"$work/peak.empty")
peak_loaded=$(median <"$work/peak.loaded")
jpeg_bytes=$(stat -L -c %s "$work/j420.jpg")

# ---- in process ----------------------------------------------------------

say "== in process (Google Benchmark), $runs repetitions each"
ZUV_BENCH_PICTURES=$pictures "${pin[@]}" "$bench" \
    --benchmark_filter='^BM_(Memcpy|Shuffle|Pair|PairMemcpy|Outlines|Peek|FreshPicture|PictureMemory|BmpOurs|BmpQt|JpegOurs|JpegLib|ShuffleOnControl|PaintAfterPair|PaintWholePicture)(/|$)' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 \
    --benchmark_color=false --benchmark_counters_tabular=false 2>/dev/null >"$work/bench.txt"
# The reduced view works in up to 8 threads, and the game's load paints it:
# their benchmarks get as many CPUs (the last 8, or all of a smaller
# machine), so the figure is the threads' and not two CPUs' queue.
view_cpus=${ZUV_VIEW_CPUS:-$((ncpu > 8 ? ncpu - 8 : 0))-$((ncpu - 1))}
say "== reduced view (Google Benchmark) on CPUs $view_cpus, $runs repetitions each"
ZUV_BENCH_PICTURES=$pictures taskset -c "$view_cpus" "$bench" \
    --benchmark_filter='^BM_(ReduceWhole|ReducedRepaintAfterPair|ReducedPairBookkeeping|ReducedPairMemcpy)(/|$)' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 \
    --benchmark_color=false --benchmark_counters_tabular=false 2>/dev/null >>"$work/bench.txt"
# The game's load is set against djpeg and ImageMagick as whole processes.
# The machine's pace drifts over a run (in one run djpeg took 94 ms in the
# first minutes and the same decode without its process 106 ms later on),
# so they run again around each of its benchmarks, half before and half
# after, and its figures are set against those runs.
yardsticks() { # file prefix: appends one djpeg and one ImageMagick time a round
    local r
    for ((r = 0; r < (runs + 1) / 2; r++)); do
        seconds djpeg -dct int -rgb "$work/j420.jpg" >>"$1.djpeg"
        seconds "${im[@]}" "$work/big.bmp" ppm:- >>"$1.magick"
    done
}
say "== game load offscreen (Google Benchmark) on CPUs $view_cpus, $runs repetitions, djpeg and ImageMagick around it"
yardsticks "$work/offscreen"
ZUV_BENCH_PICTURES=$pictures taskset -c "$view_cpus" "$bench" \
    --benchmark_filter='^BM_GameLoad(/|$)' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 \
    --benchmark_color=false --benchmark_counters_tabular=false 2>/dev/null >>"$work/bench.txt"
yardsticks "$work/offscreen"
# The game's load once more in a real window: an X server of its own at
# 1920 × 1080 with openbox managing the window, as on a player's desktop.
# Its benchmarks are named with /xvfb added.
: >"$work/bench-x.txt"
if command -v Xvfb >/dev/null; then
    say "== game load in a real window (Xvfb), on CPUs $view_cpus, $runs repetitions each"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/xdisplay" >/dev/null 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 50; i++)); do
        if [ -s "$work/xdisplay" ]; then break; fi
        sleep 0.1
    done
    display=:$(head -1 "$work/xdisplay")
    wm_pid=
    if command -v openbox >/dev/null; then
        DISPLAY=$display openbox >/dev/null 2>&1 &
        wm_pid=$!
        sleep 1
    fi
    yardsticks "$work/xvfb"
    DISPLAY=$display QT_QPA_PLATFORM=xcb ZUV_BENCH_PICTURES=$pictures taskset -c "$view_cpus" "$bench" \
        --benchmark_filter='^BM_GameLoad(/|$)' \
        --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.1 \
        --benchmark_color=false --benchmark_counters_tabular=false 2>/dev/null >"$work/bench-x.txt" ||
        say "the game load under Xvfb failed"
    yardsticks "$work/xvfb"
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
else
    say "no Xvfb: the game load is measured offscreen only"
fi
# Each repetition's real time in milliseconds, "name ms" in the order they
# ran, from lines such as
#   BM_Memcpy/mp:24   16.5 ms   16.5 ms   9 bytes_per_second=...
# (aggregate lines, named ..._mean and so on, left out).
reps() { # file, suffix for the names
    awk -v suffix="$2" '$1 ~ /^BM_/ && $1 !~ /_(mean|median|stddev|cv)$/ && $3 ~ /^(ns|us|ms|s)$/ {
        n = $1; sub(/\/(manual|real)_time$/, "", n); sub(/\/iterations:[0-9]+$/, "", n)
        t = $2; u = $3
        if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
        printf "%s%s %.6f\n", n, suffix, t
    }' "$1"
}
{
    reps "$work/bench.txt" ""
    reps "$work/bench-x.txt" /xvfb
} >"$work/bench.reps"
# Median milliseconds of a benchmark's repetitions.
ms() {
    local t
    t=$(awk -v n="$1" '$1 == n { print $2 }' "$work/bench.reps" | median)
    echo "${t:-nan}"
}
# "medianRatio p25 p75" of A's repetitions over B's, the i-th against the
# i-th; B may be a sum "X+Y" and A a difference "X-Y" of two benchmarks.
reps_of() { # name, X+Y or X-Y: one value a line
    local expr=$1 x y op
    case $expr in
    *+BM_*) x=${expr%%+BM_*} y=BM_${expr#*+BM_} op=+ ;;
    *-BM_*) x=${expr%%-BM_*} y=BM_${expr#*-BM_} op=- ;;
    *)
        awk -v n="$expr" '$1 == n { print $2 }' "$work/bench.reps"
        return
        ;;
    esac
    paste -d' ' <(awk -v n="$x" '$1 == n { print $2 }' "$work/bench.reps") \
        <(awk -v n="$y" '$1 == n { print $2 }' "$work/bench.reps") |
        awk -v op="$op" 'NF == 2 { print (op == "+") ? $1 + $2 : $1 - $2 }'
}
rep_ratio() {
    local pairs
    pairs=$(paste -d' ' <(reps_of "$1") <(reps_of "$2") | awk 'NF == 2 && $2 > 0 { print $1 / $2 }')
    if [ -z "$pairs" ]; then
        echo "nan nan nan"
        return
    fi
    local s
    s=$(spread <<<"$pairs")
    echo "$(median <<<"$pairs") ${s% * *}"
}

# ---- the table -----------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# met when the whole spread lies within the target, NOT met when it lies
# wholly beyond, unsettled when it crosses.
verdict() {
    awk -v lo="$1" -v hi="$2" -v t="$3" 'BEGIN {
        if (lo == "nan" || hi == "nan") print "no figure"
        else if (hi + 0 <= t + 0) print "met"
        else if (lo + 0 > t + 0) print "NOT met"
        else print "unsettled" }'
}
r2() { awk -v v="$1" 'BEGIN { if (v == "nan") print "nan"; else printf "%.2f", v }'; }
row() { # measure, A, B, ratio, p25, p75, target
    printf '| %s | %s | %s | %s | %s – %s | ≤ %s | %s |\n' "$1" "$2" "$3" "$(r2 "$4")" \
        "$(r2 "$5")" "$(r2 "$6")" "$7" "$(verdict "$5" "$6" "$7")"
}
msf() { awk -v v="$1" 'BEGIN { printf "%.1f ms", v }'; }
sec_ms() { awk -v v="$1" 'BEGIN { printf "%.1f ms", v * 1000 }'; }
# A row of two benchmarks: measure, A, B, target.
bench_row() {
    local rr
    read -r -a rr <<<"$(rep_ratio "$2" "$3")"
    local a b
    a=$(ms_of "$2")
    b=$(ms_of "$3")
    row "$1" "$(msf "$a")" "$(msf "$b")" "${rr[0]}" "${rr[1]}" "${rr[2]}" "$4"
}
ms_of() { reps_of "$1" | median; }
# A row of a benchmark against a whole process's median time in seconds:
# measure, A, B seconds, target; the ratio of each repetition to B.
const_row() {
    local a pairs s
    a=$(ms_of "$2")
    pairs=$(reps_of "$2" | awk -v b="$3" '{ print $1 / (b * 1000) }')
    if [ -z "$pairs" ]; then
        row "$1" "nan" "$(sec_ms "$3")" nan nan nan "$4"
        return
    fi
    s=$(spread <<<"$pairs")
    row "$1" "$(msf "$a")" "$(sec_ms "$3")" "$(median <<<"$pairs")" "${s%% *}" "$(cut -d' ' -f2 <<<"$s")" "$4"
}

echo
echo "## Targets"
echo
echo "Ratio: the median of the pairs' ratios; spread: their middle half (25th to 75th percentile)."
echo
echo "| Measure | Ours | Yardstick | Ratio | Spread | Target | |"
echo "|---|---|---|---|---|---|---|"
for kind in j420 j444 jprog jgray; do
    case $kind in
    j420) label="JPEG 4:2:0 baseline" ;;
    j444) label="JPEG 4:4:4 baseline" ;;
    jprog) label="JPEG progressive" ;;
    jgray) label="JPEG grayscale" ;;
    esac
    row "$label, process: picture-dump vs djpeg" "$(sec_ms "${procA[$kind]}")" \
        "$(sec_ms "${procB[$kind]}")" "${procR[$kind]}" "${procLo[$kind]}" "${procHi[$kind]}" 1.0
done
row "BMP 24-bit, process: picture-dump vs ImageMagick convert" "$(sec_ms "${procA[bmp]}")" \
    "$(sec_ms "${procB[bmp]}")" "${procR[bmp]}" "${procLo[bmp]}" "${procHi[bmp]}" 0.5
bench_row "BMP 24-bit, in process, back to back: our reader vs QImageReader" \
    BM_BmpOurs/mp:24/idle:0 BM_BmpQt/mp:24/idle:0 0.7
bench_row "BMP 24-bit, in process, each after 3 s idle: our reader vs QImageReader" \
    BM_BmpOurs/mp:24/idle:3 BM_BmpQt/mp:24/idle:3 0.7
for mp in 1 6 24 48; do
    for side in 18 10 1; do
        bench_row "Shuffle command's drawing, side $side, $mp MP vs memcpy of the picture" \
            "BM_Shuffle/side:$side/mp:$mp" "BM_Memcpy/mp:$mp" 2.5
    done
done
for mp in 1 6 24 48; do
    bench_row "Pair of clicks less its outlines, $mp MP vs memcpy of the pixels it copies" \
        "BM_Pair/mp:$mp-BM_Outlines/side:18/mp:$mp" "BM_PairMemcpy/mp:$mp" 1.6
done
for side in 18 10 1; do
    bench_row "Peek's redraw of every block (Board::DrawBlocks), side $side vs memcpy of the picture" \
        "BM_Peek/side:$side/mp:24" "BM_Memcpy/mp:24" 2
done
# The reduced view of a 24-megapixel picture on a 1920 × 1080 screen.
bench_row "Reduced view: the whole 24 MP canvas to 1620 × 1080, 8 threads, vs memcpy of the picture" \
    BM_ReduceWhole/threads:8 BM_Memcpy/mp:24 1.5
bench_row "Reduced view: repaint after a pair (two largest blocks, side 10) vs memcpy of the pixels it changed" \
    BM_ReducedRepaintAfterPair BM_ReducedPairMemcpy 2
# The game's own load, in its window offscreen and under Xvfb: against djpeg
# and ImageMagick as whole processes (each load's time over the median of
# their runs just before and after it), and against the bare library
# decoding the same file in process (djpeg's work without its process and
# its output, so a stricter yardstick than djpeg itself; repetitions paired
# by their index).
for where in offscreen xvfb; do
    suffix=
    if [ $where = xvfb ]; then suffix=/xvfb; fi
    djpeg_s=nan magick_s=nan
    if [ -s "$work/$where.djpeg" ]; then
        djpeg_s=$(median <"$work/$where.djpeg")
        magick_s=$(median <"$work/$where.magick")
    fi
    const_row "Game's load of the 24 MP 4:2:0 JPEG up to the picture painted, $where, vs djpeg (process, run around it)" \
        "BM_GameLoad/jpeg420/idle:0$suffix" "$djpeg_s" 1.15
    bench_row "Game's load of the 24 MP 4:2:0 JPEG up to the picture painted, $where, vs bare libjpeg in process" \
        "BM_GameLoad/jpeg420/idle:0$suffix" BM_JpegLib/kind:0/mp:24 1.15
    const_row "Game's load of the 24 MP 24-bit BMP up to the picture painted, $where, vs ImageMagick convert (process, run around it)" \
        "BM_GameLoad/bmp24/idle:0$suffix" "$magick_s" 0.3
done
allowed_kb=$(awk -v w=$width -v h=$height -v f="$jpeg_bytes" 'BEGIN { printf "%.0f", (2.2 * w * h * 4 + f) / 1024 }')
used_kb=$((peak_loaded - peak_empty))
peak_ratio=$(awk -v a=$used_kb -v b="$allowed_kb" 'BEGIN { print a / b }')
peak_lo=$(awk -v a="$(spread <"$work/peak.loaded" | cut -d' ' -f1)" -v e="$peak_empty" -v b="$allowed_kb" 'BEGIN { print (a - e) / b }')
peak_hi=$(awk -v a="$(spread <"$work/peak.loaded" | cut -d' ' -f2)" -v e="$peak_empty" -v b="$allowed_kb" 'BEGIN { print (a - e) / b }')
row "Peak memory after loading the 6000 × 4000 JPEG, above the empty window's ($((peak_loaded / 1024)) − $((peak_empty / 1024)) MiB) vs 2.2 × w × h × 4 + file" \
    "$((used_kb / 1024)) MiB" "$((allowed_kb / 1024)) MiB" "$peak_ratio" "$peak_lo" "$peak_hi" 1.0

echo
echo "## Spread of the whole-process pairs"
echo
echo "| Comparison | Fastest pair | 25th percentile | Median | 75th percentile | Slowest pair |"
echo "|---|---|---|---|---|---|"
for kind in j420 j444 jprog jgray bmp; do
    printf '| %s | %s | %s | %s | %s | %s |\n' "$kind" "$(r2 "${procMin[$kind]}")" "$(r2 "${procLo[$kind]}")" \
        "$(r2 "${procR[$kind]}")" "$(r2 "${procHi[$kind]}")" "$(r2 "${procMax[$kind]}")"
done

echo
echo "## Fresh memory"
echo
echo "A picture's memory written once straight after allocating it, as every load does: fresh"
echo "from the system, and as a picture takes it, reusing the last pictures' mappings; and the"
echo "loads, back to back and each after 3 s idle (medians)."
echo
echo "| Measure | Back to back | After 3 s idle |"
echo "|---|---|---|"
echo "| Fresh memory from the system for a 6000 × 4000 picture (96 MB) | $(msf "$(ms BM_FreshPicture/mp:24/idle:0)") | $(msf "$(ms BM_FreshPicture/mp:24/idle:3)") |"
echo "| A picture's memory (Bitmap), 6000 × 4000 | $(msf "$(ms BM_PictureMemory/mp:24/idle:0)") | $(msf "$(ms BM_PictureMemory/mp:24/idle:3)") |"
echo "| BMP 24-bit load, ours | $(msf "$(ms BM_BmpOurs/mp:24/idle:0)") | $(msf "$(ms BM_BmpOurs/mp:24/idle:3)") |"
echo "| BMP 24-bit load, QImageReader | $(msf "$(ms BM_BmpQt/mp:24/idle:0)") | $(msf "$(ms BM_BmpQt/mp:24/idle:3)") |"
echo "| JPEG 4:2:0 load, ours | $(msf "$(ms BM_JpegOurs/kind:0/mp:24/idle:0)") | $(msf "$(ms BM_JpegOurs/kind:0/mp:24/idle:3)") |"
echo "| The game's load of that JPEG, up to the picture painted | $(msf "$(ms BM_GameLoad/jpeg420/idle:0)") | $(msf "$(ms BM_GameLoad/jpeg420/idle:3)") |"
echo "| The same under Xvfb | $(msf "$(ms BM_GameLoad/jpeg420/idle:0/xvfb)") | $(msf "$(ms BM_GameLoad/jpeg420/idle:3/xvfb)") |"
echo "| The game's load of the 24-bit BMP, up to the picture painted | $(msf "$(ms BM_GameLoad/bmp24/idle:0)") | $(msf "$(ms BM_GameLoad/bmp24/idle:3)") |"
echo "| The same under Xvfb | $(msf "$(ms BM_GameLoad/bmp24/idle:0/xvfb)") | $(msf "$(ms BM_GameLoad/bmp24/idle:3/xvfb)") |"
echo
echo "## Informative, 24 MP"
echo
echo "| Measure | Time |"
echo "|---|---|"
for side in 18 10 1; do
    echo "| Shuffle command on the real picture control, side $side, through its paint | $(msf "$(ms "BM_ShuffleOnControl/side:$side")") |"
done
echo "| Paint after a pair (two largest blocks of a side-10 board, 1920 × 1080 visible) | $(msf "$(ms BM_PaintAfterPair)") |"
echo "| Paint of the whole visible picture (1920 × 1080) | $(msf "$(ms BM_PaintWholePicture)") |"
echo "| Reduced view of 24 MP, whole canvas in 1 / 4 threads | $(msf "$(ms BM_ReduceWhole/threads:1)") / $(msf "$(ms BM_ReduceWhole/threads:4)") |"
echo "| Reduced view: the control's bookkeeping of a pair's drawing (line mask, stale parts) | $(msf "$(ms BM_ReducedPairBookkeeping)") |"
for k in 0 1 2 3; do
    names=(4:2:0 4:4:4 progressive grayscale)
    echo "| JPEG ${names[$k]}, in process: ours / bare libjpeg | $(msf "$(ms "BM_JpegOurs/kind:$k/mp:24/idle:0")") / $(msf "$(ms "BM_JpegLib/kind:$k/mp:24")") |"
done

echo
echo "## Growth with the picture: nanoseconds per pixel"
echo
echo "| Operation | 1 MP | 6 MP | 24 MP | 48 MP | largest ÷ smallest |"
echo "|---|---|---|---|---|---|"
per_pixel_row() { # label, benchmark name with MP left off, what follows the MP
    local label=$1 name=$2 suffix=${3:-} cells="" values=""
    for mp in 1 6 24 48; do
        local pixels t
        case $mp in
        1) pixels=$((1224 * 816)) ;;
        6) pixels=$((3000 * 2000)) ;;
        24) pixels=$((6000 * 4000)) ;;
        48) pixels=$((8484 * 5656)) ;;
        esac
        t=$(ms "${name}mp:$mp$suffix")
        v=$(awk -v t="$t" -v p="$pixels" 'BEGIN { printf "%.3f", t * 1e6 / p }')
        cells="$cells | $v"
        values="$values $v"
    done
    local spread
    spread=$(echo "$values" | awk '{ lo = hi = $1; for (i = 2; i <= NF; i++) { if ($i < lo) lo = $i; if ($i > hi) hi = $i } printf "%.2f", hi / lo }')
    echo "| $label$cells | $spread |"
}
per_pixel_row "memcpy of the picture" "BM_Memcpy/"
for side in 18 10 1; do per_pixel_row "Shuffle command, side $side" "BM_Shuffle/side:$side/"; done
per_pixel_row "Pair of clicks, side 18 (per pixel of the picture)" "BM_Pair/"
for side in 18 10 1; do per_pixel_row "Peek's redraw, side $side" "BM_Peek/side:$side/"; done
for side in 18 1; do per_pixel_row "Outlines, side $side" "BM_Outlines/side:$side/"; done
per_pixel_row "Fresh memory from the system for the picture" "BM_FreshPicture/" /idle:0
per_pixel_row "A picture's memory (Bitmap)" "BM_PictureMemory/" /idle:0
per_pixel_row "BMP load, ours" "BM_BmpOurs/" /idle:0
per_pixel_row "BMP load, QImageReader" "BM_BmpQt/" /idle:0
names=(4:2:0 4:4:4 progressive grayscale)
for k in 0 1 2 3; do
    per_pixel_row "JPEG ${names[$k]} load, ours" "BM_JpegOurs/kind:$k/" /idle:0
    per_pixel_row "JPEG ${names[$k]}, bare libjpeg" "BM_JpegLib/kind:$k/"
done

echo
echo "## Growth with the picture: the board's drawing ÷ one memcpy of the same picture"
echo
echo "The memory system bends the curves above: memcpy itself costs twice as much"
echo "per pixel once the picture outgrows the caches, and less again at 48 MP."
echo "Here each operation is set against memcpy of the same picture."
echo
echo "| Operation | 1 MP | 6 MP | 24 MP | 48 MP |"
echo "|---|---|---|---|---|"
relative_row() { # label, benchmark name with MP left off
    local label=$1 name=$2 cells=""
    for mp in 1 6 24 48; do
        cells="$cells | $(ratio "$(ms "${name}mp:$mp")" "$(ms "BM_Memcpy/mp:$mp")")"
    done
    echo "| $label$cells |"
}
for side in 18 10 1; do relative_row "Shuffle command, side $side" "BM_Shuffle/side:$side/"; done
for side in 18 10 1; do relative_row "Peek's redraw, side $side" "BM_Peek/side:$side/"; done
echo
echo "## Machine"
echo
cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
echo "- $cpu, $(nproc) cores, $mem, Linux $(uname -r)"
cxx=$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$build/CMakeCache.txt")
qt=$(pkg-config --modversion Qt6Core 2>/dev/null || echo "?")
echo "- $("$cxx" --version | head -1); $(djpeg -version 2>&1 | head -1); ImageMagick $("${im[@]}" -version | awk 'NR == 1 { print $3 }'); Qt $qt"
echo "- load average (1, 5, 15 min) at the start: $load_before; at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "- $runs pairs of each whole-process comparison and $runs repetitions of each benchmark, all on CPUs $cpus (taskset), the reduced view's on CPUs $view_cpus"
echo "- command: \`bench/compare.sh\` (RUNS=$runs)"
