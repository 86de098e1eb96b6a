// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuv {

// The extensions (lower case, without the dot) of the formats that Qt's
// image plugins read on this system, less those the game reads itself (BMP
// and JPEG): PNG, GIF, WebP, TIFF and the like.
const std::vector<std::string>& qtPictureExtensions();

// A name whose extension, in any letter case, is one of qtPictureExtensions().
bool isQtPictureName(std::string_view name);

// Decodes a picture file held in memory with Qt's image reader, taking the
// format from the extension of `name` as Qt does for a file of that name;
// the first frame of an animation, turned as the file's own orientation
// says, a transparent picture composed on white. Throws zuv::Error("Out of
// memory") for a picture past the pixel limit, decided from the size the
// file states (and a GIF's screen and first frame) before anything is
// decoded, and zuv::Error with the reason Qt's reader gives for any other
// failure.
Bitmap readQtPicture(std::span<const uint8_t> file, std::string_view name);

// The size readQtPicture measures a file by before decoding it, as it
// decides on the pixel limit: the largest that Qt's reader, and for a GIF
// its screen and first frame, tell; 0 x 0 where none is stated.
PictureSize qtStatedSize(std::span<const uint8_t> file, std::string_view name);

} // namespace zuv
