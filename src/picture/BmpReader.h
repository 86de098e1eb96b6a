// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegDecoder.h"
#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Reads a Windows bitmap file held in memory. Throws zuv::Error with
// "Bitmap image is not valid", "Stream read error" or "Out of memory".
// An empty file gives an empty 0 × 0 picture.
Bitmap readBmp(std::span<const uint8_t> file);

// readBmp's picture of an uncompressed bitmap with its rows handed to `sink`
// top-down, a strip at a time, and true; readBmp's errors, all thrown before
// begin(). False, with nothing given to the sink, for an empty file and a
// run-length encoded one.
bool readBmpRows(std::span<const uint8_t> file, RowSink& sink);

} // namespace zuv
