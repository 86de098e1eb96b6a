#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Decodes a JPEG file held in memory with libjpeg at full size. Colour files
// come out as RGB; grayscale files, and every file when the screen has 8 bits
// per pixel or less, are quantised to 236 colours with the library's default
// quantiser and dithering. Warnings are ignored; a fatal library error throws
// zuv::Error("JPEG error #N") with the library's message code N.
Bitmap decodeJpeg(std::span<const uint8_t> file, int screenBitsPerPixel = 24);

} // namespace zuv
