// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BmpHeader.h"

#include <cstdint>
#include <span>

namespace zuv {

// Decodes run-length data (8 or 4 bits per pixel, rows bottom-up) into a
// width × height picture. Nothing here fails: runs and moves are clipped to
// the picture, and every pixel the data leaves out (skipped by a move, or
// after an early end) is black. Each pixel is written at most once, so the
// time is linear in the data plus the picture.
Bitmap decodeBmpRle(std::span<const uint8_t> data, int bitsPerPixel, int32_t width, int32_t height,
                    const BmpPalette& palette);

} // namespace zuv
