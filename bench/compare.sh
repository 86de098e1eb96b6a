#!/usr/bin/env bash
# Every performance comparison of the game in one run, side by side, and the
# table of ratios against their targets.
#
#   bench/compare.sh            # 9 runs of each comparison
#   RUNS=5 bench/compare.sh     # quicker, noisier
#
# It builds what it needs in build-bench/ (ZUV_BENCH_BUILD to change that),
# makes its own test pictures with ImageMagick and jpegtran in a temporary
# folder (6000 × 4000, and 1, 6 and 48 megapixels for the growth table: a
# 4:2:0, a 4:4:4, a progressive and a grayscale JPEG and a 24-bit BMP),
# and then measures:
#   - whole processes, the two programs alternating, medians of RUNS runs:
#     picture-dump against djpeg on four JPEGs, against ImageMagick on a BMP;
#   - in process, Google Benchmark (bench/zuv_bench), RUNS repetitions of
#     every benchmark randomly interleaved, medians: the board's drawing
#     against memcpy, our BMP reader against QImageReader, at 1, 6, 24 and
#     48 megapixels; the reduced view of a 24-megapixel picture against
#     memcpy;
#   - the game's peak memory after loading the 6000 × 4000 JPEG under the
#     offscreen platform, against the empty window's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUV_BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-9}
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
for tool in djpeg jpegtran cmake ninja awk "${im[0]}"; do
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

# Seconds one run of a command takes, its output thrown away.
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A and B (each a command line in an array named by $2 and $3) alternate,
# A first in even runs and B first in odd ones; prints "medianA medianB".
race() {
    local name=$1
    local -n cmdA=$2 cmdB=$3
    local a=$work/$name.a b=$work/$name.b
    : >"$a"
    : >"$b"
    "${cmdA[@]}" >/dev/null 2>&1 || { say "failed: ${cmdA[*]}"; exit 1; }
    "${cmdB[@]}" >/dev/null 2>&1 || { say "failed: ${cmdB[*]}"; exit 1; }
    for ((r = 0; r < runs; r++)); do
        if ((r % 2 == 0)); then
            seconds "${cmdA[@]}" >>"$a"
            seconds "${cmdB[@]}" >>"$b"
        else
            seconds "${cmdB[@]}" >>"$b"
            seconds "${cmdA[@]}" >>"$a"
        fi
    done
    echo "$(median <"$a") $(median <"$b")"
}

say "== whole processes, $runs runs each"
# The command arrays below are handed to race by name.
declare -A procA procB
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
    read -r "procA[$kind]" "procB[$kind]" <<<"$res"
done
# shellcheck disable=SC2034
ours=("$dump" "$work/big.bmp")
# shellcheck disable=SC2034
magick=("${im[@]}" "$work/big.bmp" ppm:-)
res=$(race bmp ours magick)
read -r "procA[bmp]" "procB[bmp]" <<<"$res"

# ---- peak memory of the game ---------------------------------------------

# VmHWM in kB of the game run from a folder of its own holding the given
# files: loaded, shown for its second and shuffled by the time it is read.
peak_kb() {
    local folder
    folder=$(mktemp -d "$work/game-XXXXXX")
    cp "$game" "$folder/"
    if [ $# -gt 0 ]; then cp -L "$@" "$folder/"; fi
    QT_QPA_PLATFORM=offscreen "$folder/zuvendel" >/dev/null 2>&1 &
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
ZUV_BENCH_PICTURES=$pictures "$bench" --benchmark_filter='^BM_(Memcpy|Shuffle|Pair|PairMemcpy|Outlines|Peek|PeekBlockByBlock|BmpOurs|BmpQt|JpegOurs|JpegLib|ShuffleOnControl|PaintAfterPair|PaintWholePicture|ReduceWhole|ReducedRepaintAfterPair|ReducedPairBookkeeping|ReducedPairMemcpy)(/|$)' \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 \
    --benchmark_color=false --benchmark_counters_tabular=false 2>/dev/null >"$work/bench.txt"
# name → median real time in milliseconds, from lines such as
#   BM_Memcpy/mp:24_median   16.5 ms   16.5 ms   9 bytes_per_second=...
awk '$1 ~ /_median$/ {
    n = $1; sub(/_median$/, "", n); sub(/\/manual_time$/, "", n); sub(/\/real_time$/, "", n)
    t = $2; u = $3
    if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
    printf "%s %.6f\n", n, t
}' "$work/bench.txt" >"$work/bench.ms"
ms() {
    awk -v n="$1" '$1 == n { print $2; found = 1 } END { if (!found) print "nan" }' "$work/bench.ms"
}

# ---- the table -----------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "NOT met" }'; }
row() { # measure, A, B, ratio, target
    printf '| %s | %s | %s | %s | ≤ %s | %s |\n' "$1" "$2" "$3" "$4" "$5" "$(verdict "$4" "$5")"
}
msf() { awk -v v="$1" 'BEGIN { printf "%.1f ms", v }'; }
sec_ms() { awk -v v="$1" 'BEGIN { printf "%.1f ms", v * 1000 }'; }

echo
echo "## Targets"
echo
echo "| Measure | Ours | Yardstick | Ratio | Target | |"
echo "|---|---|---|---|---|---|"
for kind in j420 j444 jprog jgray; do
    case $kind in
    j420) label="JPEG 4:2:0 baseline" ;;
    j444) label="JPEG 4:4:4 baseline" ;;
    jprog) label="JPEG progressive" ;;
    jgray) label="JPEG grayscale" ;;
    esac
    r=$(ratio "${procA[$kind]}" "${procB[$kind]}")
    row "$label, process: picture-dump vs djpeg" "$(sec_ms "${procA[$kind]}")" \
        "$(sec_ms "${procB[$kind]}")" "$r" 1.05
done
r=$(ratio "${procA[bmp]}" "${procB[bmp]}")
row "BMP 24-bit, process: picture-dump vs ImageMagick convert" "$(sec_ms "${procA[bmp]}")" \
    "$(sec_ms "${procB[bmp]}")" "$r" 0.5
a=$(ms BM_BmpOurs/mp:24)
b=$(ms BM_BmpQt/mp:24)
row "BMP 24-bit, in process: our reader vs QImageReader" "$(msf "$a")" "$(msf "$b")" \
    "$(ratio "$a" "$b")" 1.0
copy=$(ms BM_Memcpy/mp:24)
for side in 18 10 1; do
    a=$(ms "BM_Shuffle/side:$side/mp:24")
    row "Shuffle command's drawing, side $side vs memcpy of the picture" "$(msf "$a")" \
        "$(msf "$copy")" "$(ratio "$a" "$copy")" 3
done
pair=$(ms BM_Pair/mp:24)
outl=$(ms BM_Outlines/side:18/mp:24)
pcopy=$(ms BM_PairMemcpy/mp:24)
net=$(awk -v p="$pair" -v o="$outl" 'BEGIN { print p - o }')
row "Pair of clicks less its outlines ($(msf "$pair") − $(msf "$outl")) vs memcpy of the pixels it copies" \
    "$(msf "$net")" "$(msf "$pcopy")" "$(ratio "$net" "$pcopy")" 2
for side in 18 10 1; do
    a=$(ms "BM_Peek/side:$side/mp:24")
    row "Peek's redraw of every block (Board::DrawBlocks), side $side vs memcpy of the picture" "$(msf "$a")" \
        "$(msf "$copy")" "$(ratio "$a" "$copy")" 2
done
# The reduced view of a 24-megapixel picture on a 1920 × 1080 screen.
reduce=$(ms BM_ReduceWhole/threads:8)
row "Reduced view: the whole 24 MP canvas to 1620 × 1080, 8 threads, vs memcpy of the picture" \
    "$(msf "$reduce")" "$(msf "$copy")" "$(ratio "$reduce" "$copy")" 1.5
repaint=$(ms BM_ReducedRepaintAfterPair)
rcopy=$(ms BM_ReducedPairMemcpy)
row "Reduced view: repaint after a pair (two largest blocks, side 10) vs memcpy of the pixels it changed" \
    "$(msf "$repaint")" "$(msf "$rcopy")" "$(ratio "$repaint" "$rcopy")" 2
allowed_kb=$(awk -v w=$width -v h=$height -v f="$jpeg_bytes" 'BEGIN { printf "%.0f", (2.2 * w * h * 4 + f) / 1024 }')
used_kb=$((peak_loaded - peak_empty))
row "Peak memory after loading the 6000 × 4000 JPEG, above the empty window's ($((peak_loaded / 1024)) − $((peak_empty / 1024)) MiB) vs 2.2 × w × h × 4 + file" \
    "$((used_kb / 1024)) MiB" "$((allowed_kb / 1024)) MiB" "$(ratio $used_kb "$allowed_kb")" 1.0

echo
echo "## Informative, 24 MP"
echo
echo "| Measure | Time |"
echo "|---|---|"
for side in 18 10 1; do
    t=$(ms "BM_PeekBlockByBlock/side:$side/mp:24")
    echo "| Peek drawn one DrawBlock call at a time, side $side | $(msf "$t"), $(ratio "$t" "$copy") × memcpy |"
done
for side in 18 10 1; do
    echo "| Shuffle command on the real picture control, side $side, through its paint | $(msf "$(ms "BM_ShuffleOnControl/side:$side")") |"
done
echo "| Paint after a pair (two largest blocks of a side-10 board, 1920 × 1080 visible) | $(msf "$(ms BM_PaintAfterPair)") |"
echo "| Paint of the whole visible picture (1920 × 1080) | $(msf "$(ms BM_PaintWholePicture)") |"
echo "| Reduced view of 24 MP, whole canvas in 1 / 4 threads | $(msf "$(ms BM_ReduceWhole/threads:1)") / $(msf "$(ms BM_ReduceWhole/threads:4)") |"
echo "| Reduced view: the control's bookkeeping of a pair's drawing (line mask, stale parts) | $(msf "$(ms BM_ReducedPairBookkeeping)") |"
for k in 0 1 2 3; do
    names=(4:2:0 4:4:4 progressive grayscale)
    echo "| JPEG ${names[$k]}, in process: ours / bare libjpeg | $(msf "$(ms "BM_JpegOurs/kind:$k/mp:24")") / $(msf "$(ms "BM_JpegLib/kind:$k/mp:24")") |"
done

echo
echo "## Growth with the picture: nanoseconds per pixel"
echo
echo "| Operation | 1 MP | 6 MP | 24 MP | 48 MP | largest ÷ smallest |"
echo "|---|---|---|---|---|---|"
per_pixel_row() { # label, benchmark name with MP left off
    local label=$1 name=$2 cells="" values=""
    for mp in 1 6 24 48; do
        local pixels t
        case $mp in
        1) pixels=$((1224 * 816)) ;;
        6) pixels=$((3000 * 2000)) ;;
        24) pixels=$((6000 * 4000)) ;;
        48) pixels=$((8484 * 5656)) ;;
        esac
        t=$(ms "${name}mp:$mp")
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
per_pixel_row "BMP load, ours" "BM_BmpOurs/"
per_pixel_row "BMP load, QImageReader" "BM_BmpQt/"
names=(4:2:0 4:4:4 progressive grayscale)
for k in 0 1 2 3; do
    per_pixel_row "JPEG ${names[$k]} load, ours" "BM_JpegOurs/kind:$k/"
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
echo "- $runs runs of each comparison; in process single-threaded benchmarks, medians"
echo "- command: \`bench/compare.sh\` (RUNS=$runs)"
