// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSink.h"
#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// Decodes a JPEG file held in memory with libjpeg into `sink`, a strip of
// rows at a time. Colour files come out as RGB, CMYK and YCCK ones
// converted as print files are (Adobe's inverted CMYK where the file's
// Adobe marker says so); grayscale files, and every file when the screen
// has 8 bits per pixel or less, are quantised to 236 colours with the
// library's default quantiser and dithering. Warnings are ignored; a fatal
// library error throws zuv::Error("JPEG error #N") with the library's
// message code N. A photo that its EXIF orientation turns comes to the sink
// whole, turned as its camera meant it; a damaged EXIF block counts as none.
// Errors found in the header or before the first row are thrown before the
// sink hears of the picture, later ones once the rows so far have gone to it.
//
// With a box in `options` the library shrinks the picture while decoding by
// the largest of 1/2, 1/4 and 1/8 after which it still reaches boxWidth in
// width or boxHeight in height, so that fitting the result into the box
// never enlarges it. A file refused at full size for want of memory is
// refused then too, from its header, although the reduced picture would
// need less.
void decodeJpeg(std::span<const uint8_t> file, RowSink& sink, const ReadOptions& options);

// The same, whole, at full size.
Bitmap decodeJpeg(std::span<const uint8_t> file, int screenBitsPerPixel = 24);

// The same, whole, reduced for a box (at a 24-bit screen); `fullSize`, when
// given, receives the size the file gives the picture, upright.
Bitmap decodeJpegReduced(std::span<const uint8_t> file, int boxWidth, int boxHeight,
                         PictureSize* fullSize = nullptr);

// Throws what decodeJpeg throws for a file that begins with `start` where
// these bytes alone decide it (no JPEG at all, a header past the pixel
// limit); returns where the rest of the file may still matter.
void refuseJpegStart(std::span<const uint8_t> start);

} // namespace zuv
