// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSink.h"
#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Reads a Windows bitmap file held in memory into `sink`: an uncompressed
// one's rows top-down, a strip at a time, a run-length encoded one whole.
// Throws zuv::Error with "Bitmap image is not valid", "Stream read error" or
// "Out of memory", all before the sink hears of the picture. An empty file
// gives an empty 0 × 0 picture.
void readBmp(std::span<const uint8_t> file, RowSink& sink);

// The same, whole.
Bitmap readBmp(std::span<const uint8_t> file);

// Throws what readBmp throws for a file that begins with `start` (at least
// its headers' worth of bytes) where these alone decide it: no bitmap's
// headers, a size past the pixel limit.
void refuseBmpStart(std::span<const uint8_t> start);

} // namespace zuv
