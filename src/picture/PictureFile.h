// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegDecoder.h"
#include "OwnFormats.h"
#include "board/Bitmap.h"

#include <string>

namespace zuv {

// Reads a picture file the way the game does: a JPEG name (FileKind.h) is
// decoded as JPEG, a name of a format Qt's image plugins read (PNG, GIF,
// WebP, TIFF …) by Qt's reader, and every other name is read as a Windows
// bitmap. Throws zuv::Error with the message the player sees.
Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel = 24);

// The same for every file whose reader gives rows as it goes: a JPEG as
// above, and an uncompressed Windows bitmap (readBmpRows). False, with
// nothing given to the sink, for the others: Qt's formats, run-length
// bitmaps, empty files, turned photos.
bool loadPictureFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel = 24);

} // namespace zuv
