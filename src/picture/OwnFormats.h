// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegDecoder.h"
#include "board/Bitmap.h"

#include <string>
#include <string_view>

namespace zuv {

// The files the game reads with its own readers whatever Qt's image plugins
// know: JPEG names (FileKind.h) and names ending in ".bmp", any case. Which
// of the other names go to Qt's reader, and which to the bitmap reader,
// only Qt can tell (PictureFile.h).
bool isOwnFormatName(std::string_view name);

// loadPictureFile for such a name, without Qt.
Bitmap loadOwnFormatFile(const std::string& path, int screenBitsPerPixel = 24);

// For a file that loadPictureFile decodes as JPEG: the same reading and
// decoding with the rows handed to `sink` as they come (decodeJpegRows), and
// true. False, with nothing given to the sink, for any other file and for a
// photo that its EXIF block turns.
bool loadJpegFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel = 24);

} // namespace zuv
