#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Decodes a JPEG file held in memory with libjpeg at full size. Colour files
// come out as RGB; grayscale files, and every file when the screen has 8 bits
// per pixel or less, are quantised to 236 colours with the library's default
// quantiser and dithering. Warnings are ignored; a fatal library error throws
// zuv::Error("JPEG error #N") with the library's message code N. The
// picture is then turned as the file's EXIF orientation says, so a photo
// comes out as its camera meant it; a damaged EXIF block counts as none.
Bitmap decodeJpeg(std::span<const uint8_t> file, int screenBitsPerPixel = 24);

// The same decoding (at a 24-bit screen) for a quick look: the library
// shrinks the picture while decoding by the largest of 1/2, 1/4 and 1/8 after
// which it still reaches boxWidth in width or boxHeight in height, so that
// fitting the result into the box never has to enlarge it. Full size when no
// reduction keeps it that large. A file that decodeJpeg refuses for want of
// memory is refused here too, from its header, although the reduced picture
// would need less. `fullSize`, when given, receives the size the file gives
// the picture.
Bitmap decodeJpegReduced(std::span<const uint8_t> file, int boxWidth, int boxHeight,
                         PictureSize* fullSize = nullptr);

} // namespace zuv
