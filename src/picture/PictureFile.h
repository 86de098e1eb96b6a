#pragma once

#include "board/Bitmap.h"

#include <string>

namespace zuv {

// Reads a picture file the way the game does: a JPEG name (FileKind.h) is
// decoded as JPEG, a name of a format Qt's image plugins read (PNG, GIF,
// WebP, TIFF …) by Qt's reader, and every other name is read as a Windows
// bitmap. Throws zuv::Error with the message the player sees.
Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel = 24);

} // namespace zuv
