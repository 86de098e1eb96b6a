// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace zuv {

// The orientation (tag 0x0112 of the main picture's directory, 1 … 8) that
// an EXIF block states: the content of a JPEG APP1 segment, starting with
// "Exif\0\0". 1 (as stored) when the block has no such tag, or when it is
// damaged or states another value.
int exifOrientation(std::span<const uint8_t> app1);

} // namespace zuv
