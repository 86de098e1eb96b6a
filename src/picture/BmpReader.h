// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Reads a Windows bitmap file held in memory. Throws zuv::Error with
// "Bitmap image is not valid", "Stream read error" or "Out of memory".
// An empty file gives an empty 0 × 0 picture.
Bitmap readBmp(std::span<const uint8_t> file);

} // namespace zuv
