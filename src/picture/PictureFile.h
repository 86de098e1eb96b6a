#pragma once

#include "board/Bitmap.h"

#include <string>

namespace zuv {

// Reads a picture file the way the game does: a name whose extension is
// ".JPG" in any letter case is decoded as JPEG, every other name is read as a
// Windows bitmap. Throws zuv::Error with the message the player sees.
Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel = 24);

} // namespace zuv
