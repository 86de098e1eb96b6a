// SPDX-License-Identifier: GPL-3.0-or-later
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

// The most rows a decoder hands to a RowSink at once.
inline constexpr int32_t kMaxStripRows = 16;

// Takes a picture's rows as a decoder makes them, a strip at a time, so that
// they can be passed on while they are in the cache.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, before any row: the picture's size.
    virtual void begin(int32_t width, int32_t height) = 0;
    // Room for `count` rows (1 … kMaxStripRows) from row `first` on, width
    // pixels each, tightly packed; the strips are asked for top-down, each
    // once.
    virtual Rgb* rowsAt(int32_t first, int32_t count) = 0;
    // The rows of the last rowsAt now hold their pixels.
    virtual void rowsDone(int32_t first, int32_t count) = 0;
};

// decodeJpeg's decoding, settings and pixels, with the rows written into
// `sink` instead of a picture of its own. Errors are decodeJpeg's, thrown
// before begin() for everything found in the header or before the first
// row, and otherwise once the rows so far have gone to the sink. False, with
// nothing given to the sink, for a photo its EXIF block turns: decodeJpeg
// turns it once it is whole.
bool decodeJpegRows(std::span<const uint8_t> file, RowSink& sink, int screenBitsPerPixel = 24);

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
