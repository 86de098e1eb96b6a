// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Decodes the primary picture of a HEIF or AVIF file held in memory, turned
// and mirrored as the file says, a transparent one composed on white.
// Throws zuv::Error("Out of memory") for a picture past the pixel limit,
// decided before anything is decoded from the sizes the file states and
// those its streams' own parameters and its grids' and overlays' data give
// for every picture it is made of; "Bitmap image is not valid" where those
// are past what the file states; and zuv::Error with libheif's own message
// for any other failure.
Bitmap readHeif(std::span<const uint8_t> file);

// The size readHeif measures the file by before decoding it: the larger of
// the primary picture's coded and shown sizes; 0 x 0 where the file can't
// be parsed that far.
PictureSize heifStatedSize(std::span<const uint8_t> file);

// Throws what readHeif throws for a file that begins with `start` where
// these bytes alone decide it: no file-type box where every HEIF file has
// it, or sizes stated past the pixel limit in a start that holds them.
void refuseHeifStart(std::span<const uint8_t> start);

} // namespace zuv
