#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the seed files of the fuzz corpus: the Windows bitmaps that
# make-fuzz-seeds writes, and JPEG files of every kind libjpeg reads, made
# from its small pictures with cjpeg, jpegtran and wrjpgcom
# (libjpeg-turbo-progs) and ImageMagick's convert (the CMYK one).
#
#   fuzz/make_seeds.sh build-fuzz/bin/make-fuzz-seeds [build-fuzz/bin]
#
# With the second argument, the folder holding the game's own sample
# pictures (tools/make_pictures.cpp), small lossless crops of those join in.
#
# Files the fuzzers found (regress-*) are kept; after remaking the seeds,
# minimise the corpus as fuzz/README.md describes.
set -euo pipefail
generator=$(realpath "$1")
samples=$([ $# -ge 2 ] && realpath "$2" || true)
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p corpus/bmp corpus/jpeg
"$generator" corpus/bmp "$work"

out=corpus/jpeg
colour=$work/colour.ppm
odd=$work/odd.ppm
gray=$work/gray.pgm
dot=$work/dot.ppm

cj() { # cjpeg OPTIONS... NAME SOURCE
  local name=${*: -2:1} source=${*: -1}
  cjpeg "${@:1:$#-2}" -outfile "$out/$name.jpg" "$source"
}

# Sequential Huffman files: every subsampling, odd sizes, extreme tables.
cj -quality 90 -sample 1x1 baseline-444 "$colour"
cj -quality 90 -sample 2x2 baseline-420 "$colour"
cj -quality 75 -sample 2x1 baseline-422 "$colour"
cj -quality 75 -sample 1x2 baseline-440 "$odd"
cj -quality 75 -sample 4x1 baseline-411 "$odd"
cj -quality 75 -sample 3x1 baseline-311 "$odd"
cj -quality 90 -sample 2x2 baseline-420-odd-size "$odd"
cj -quality 100 -sample 1x1 baseline-quality-100 "$odd"
cj -quality 3 baseline-quality-3 "$odd"
cj -optimize -sample 2x2 baseline-optimised-tables "$colour"
cj -rgb rgb-components "$odd"
cj -quality 90 grayscale "$gray"
cj -quality 90 dot-1x1 "$dot"
cj -restart 1 -sample 2x2 restart-every-row "$colour"
cj -restart 3B -sample 1x1 restart-every-3-blocks "$odd"

# Progressive files, the default script and one with successive approximation.
cj -progressive -sample 2x2 progressive-420 "$colour"
cj -progressive -sample 1x1 progressive-444 "$odd"
cj -progressive grayscale-progressive "$gray"
cat >"$work/approximation.txt" <<'EOF'
0,1,2: 0-0, 0, 1;
0: 1-5, 0, 2;
1: 1-63, 0, 1;
2: 1-63, 0, 1;
0: 6-63, 0, 2;
0: 1-63, 2, 1;
0,1,2: 0-0, 1, 0;
0: 1-63, 1, 0;
1: 1-63, 1, 0;
2: 1-63, 1, 0;
EOF
cj -progressive -scans "$work/approximation.txt" -restart 2B progressive-approximation "$odd"
# A sequential file whose components come in scans of their own.
printf '0;\n1;\n2;\n' >"$work/separate.txt"
cj -scans "$work/separate.txt" sequential-separate-scans "$odd"

# Arithmetic coding, sequential and progressive.
cj -arithmetic -sample 2x2 arithmetic "$colour"
cj -arithmetic -progressive -restart 1 arithmetic-progressive "$odd"

# Markers the decoder skips, rewritten files, a CMYK file.
wrjpgcom -comment "a comment marker before the frame" "$out/baseline-420.jpg" >"$out/comment.jpg"
jpegtran -progressive -optimize -copy all -outfile "$out/jpegtran-progressive.jpg" \
  "$out/baseline-444.jpg"
jpegtran -restart 1 -outfile "$out/jpegtran-restart.jpg" "$out/progressive-420.jpg"
convert "$colour" -colorspace CMYK -quality 80 "$out/cmyk.jpg"

# EXIF blocks as cameras write them right after the start of the file: the
# orientation tag (6, turned clockwise) in either byte order, and one cut
# inside its directory.
exif() { # SOURCE NAME BLOCK-BYTES (printf escapes, the segment's content)
  { head -c 2 "$out/$1.jpg"
    local block
    block=$(printf "$3" | wc -c)
    printf "\\xff\\xe1\\x$(printf %02x $(((block + 2) >> 8)))\\x$(printf %02x $(((block + 2) & 255)))"
    printf "$3"
    tail -c +3 "$out/$1.jpg"; } >"$out/$2.jpg"
}
exif baseline-420 exif-orientation-6 \
  'Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0'
exif progressive-444 exif-orientation-8-big-endian \
  'Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x08\0\0\0\0\0\0'
exif grayscale exif-cut-in-directory 'Exif\0\0II*\0\x08\0\0\0\x05\0\x12\x01\x03'

# Truncated: inside the tables, right after the first scan header, and
# part-way through the data of a sequential and of a progressive file.
cut_at() { # SOURCE BYTES NAME
  head -c "$2" "$out/$1.jpg" >"$out/$3.jpg"
}
sos=$(LC_ALL=C grep -obUaP '\xFF\xDA' "$out/baseline-420.jpg" | head -1 | cut -d: -f1)
cut_at baseline-420 120 truncated-in-tables
cut_at baseline-420 $((sos + 14)) truncated-after-scan-header
size=$(stat -c %s "$out/baseline-422.jpg")
cut_at baseline-422 $((size * 6 / 10)) truncated-sequential
size=$(stat -c %s "$out/progressive-420.jpg")
cut_at progressive-420 $((size * 4 / 10)) truncated-progressive

# PNG files of every colour type and depth ImageMagick writes, interlaced,
# with transparency, cut short; and the files past the pixel limit that
# make-fuzz-seeds writes. No date or other text chunks, so the same seeds
# come out every time.
png=corpus/png
mkdir -p "$png"
pn() { # NAME FORMAT SOURCE OPTIONS...
  convert "$3" -strip "${@:4}" "$2:$png/$1.png"
}
pn rgb PNG24 "$colour"
pn rgb-interlaced PNG24 "$odd" -interlace PNG
pn rgb-16bit PNG48 "$odd" -depth 16
pn rgba PNG32 "$odd" -alpha on -channel A -evaluate set 50% +channel
pn rgba-16bit PNG64 "$odd" -alpha on -channel A -evaluate set 25% +channel
pn gray-8bit PNG "$gray" -define png:color-type=0 -define png:bit-depth=8
pn gray-16bit PNG "$gray" -depth 16 -define png:color-type=0 -define png:bit-depth=16
pn gray-1bit PNG "$gray" -type Bilevel
pn gray-alpha PNG "$gray" -colorspace Gray -alpha on -channel A -evaluate set 40% +channel
pn palette-16 PNG8 "$odd" -colors 16
pn palette-200-interlaced PNG8 "$colour" -colors 200 -interlace PNG
pn palette-transparent PNG8 "$colour" \
  -transparent "$(convert "$colour" -format "%[pixel:p{0,0}]" info:)"
pn dot-1x1 PNG24 "$dot"
pn palette-4 PNG8 "$odd" -colors 4
# Each row filter (ImageMagick's second quality digit), and stored blocks.
pn rgb-stored-sub PNG24 "$odd" -quality 01
pn rgb-up PNG24 "$odd" -quality 92
pn rgb-average PNG24 "$odd" -quality 93
pn rgb-paeth PNG24 "$odd" -quality 94
for name in rgb rgb-interlaced; do
  size=$(stat -c %s "$png/$name.png")
  head -c $((size * 6 / 10)) "$png/$name.png" >"$png/truncated-$name.png"
done
head -c 40 "$png/rgb.png" >"$png/truncated-in-header.png"
cp "$work"/png-stating-*.png "$png/"

# Bitmaps from another writer: ImageMagick's, in each of its header kinds.
bmp=corpus/bmp
convert "$odd" BMP2:"$bmp/imagemagick-os2.bmp"
convert "$odd" BMP3:"$bmp/imagemagick-v3.bmp"
convert "$odd" -alpha on -channel A -evaluate set 50% BMP:"$bmp/imagemagick-v5-alpha.bmp"
convert "$odd" -colors 16 -type Palette BMP3:"$bmp/imagemagick-v3-palette.bmp"
convert "$odd" -colors 200 -type Palette -compress RLE BMP3:"$bmp/imagemagick-v3-rle8.bmp"
convert "$gray" -type Bilevel BMP3:"$bmp/imagemagick-v3-1bit.bmp"

# The game's own pictures, cut down to a corner without decoding them.
if [ -n "$samples" ]; then
  for name in zuvendel taj; do
    jpegtran -crop 64x48+0+0 -copy all -outfile "$out/sample-$name-corner.jpg" "$samples/$name.jpg"
  done
fi

# HEIC and AVIF made by heif-enc (libheif-examples) from small pictures of
# their own: plain, odd-sized (a grid of one tile), with alpha, 10 bits, a
# thumbnail beside the primary picture, and cut short.
heif=corpus/heif
mkdir -p "$heif"
convert -size 16x12 gradient:'#2060c0'-'#e0c020' -depth 8 PNG24:"$work/h.png"
convert -size 17x13 gradient:'#c02060'-'#20e0c0' -depth 8 PNG24:"$work/h-odd.png"
convert -size 16x16 gradient:red-blue -depth 8 -alpha on -channel A -evaluate set 40% +channel \
  PNG32:"$work/h-alpha.png"
convert -size 16x12 gradient:'#2060c0'-'#e0c020' -depth 16 PNG48:"$work/h-deep.png"
convert -size 48x36 gradient:'#2060c0'-'#e0c020' -depth 8 PNG24:"$work/h-large.png"
heif-enc -q 30 -o "$heif/heic-16x12.heic" "$work/h.png" >/dev/null
heif-enc -q 30 -o "$heif/heic-odd-17x13.heic" "$work/h-odd.png" >/dev/null
heif-enc -q 30 -o "$heif/heic-alpha.heic" "$work/h-alpha.png" >/dev/null
heif-enc -q 30 -b 10 -o "$heif/heic-10bit.heic" "$work/h-deep.png" >/dev/null
heif-enc -q 30 -t 8 -o "$heif/heic-thumbnail.heic" "$work/h-large.png" >/dev/null
heif-enc -q 30 -o "$heif/avif-16x12.avif" "$work/h.png" >/dev/null
heif-enc -q 30 -o "$heif/avif-odd-17x13.avif" "$work/h-odd.png" >/dev/null
heif-enc -q 30 -o "$heif/avif-alpha.avif" "$work/h-alpha.png" >/dev/null
size=$(stat -c %s "$heif/heic-16x12.heic")
head -c $((size * 7 / 10)) "$heif/heic-16x12.heic" >"$heif/truncated-heic.heic"
