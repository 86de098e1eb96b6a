// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures for the benchmarks, made in the process so that a run needs no
// files from outside: a photo-like bitmap per size, and JPEG and BMP files
// of it in a temporary folder that lives as long as the process.

#include "board/Bitmap.h"
#include "board/Block.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zuv::bench {

// The picture sizes the benchmarks run at, named by their megapixels; all
// 3:2 like a camera's, 24 being the 6000 × 4000 of the targets.
struct PictureSize {
    int megapixels;
    int32_t width;
    int32_t height;
};
inline constexpr PictureSize kSizes[] = {
    {1, 1224, 816}, {6, 3000, 2000}, {24, 6000, 4000}, {48, 8484, 5656}};

PictureSize sizeFor(int megapixels);

// Smooth gradients with a little noise: compresses like a photograph, so a
// decoder does the work it does on a real one. The same for every call.
const Bitmap& photo(int megapixels);

enum class FileKind { Jpeg420, Jpeg444, JpegProgressive, JpegGray, Bmp24 };
const char* fileKindName(FileKind kind);

// A file of the photo at that size, written on first use; or, when the
// environment names a folder in ZUV_BENCH_PICTURES that holds a file named
// like jpeg420-24.jpg or bmp24-6.bmp, that file.
const std::string& pictureFile(FileKind kind, int megapixels);

// Touches every page of a fresh bitmap, so that a timed loop does not pay
// the kernel for first use.
Bitmap touchedBitmap(int32_t width, int32_t height);

// The indices of the two largest blocks by area (the first of equals
// first): the pair the repaint benchmarks swap.
std::pair<int32_t, int32_t> twoLargestBlocks(const std::vector<Block>& blocks);

} // namespace zuv::bench
