// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuv {

// The formats Qt's image plugins read on this system, by the names Qt gives
// them (lower case, as the extensions of their files): bmp, jpeg, png, gif,
// webp, tiff and the like; not MNG, whose decoded size no header bounds.
const std::vector<std::string>& qtPictureExtensions();

// Decodes a picture file held in memory with Qt's image reader, in the
// format Qt names `format` ("png"); the first frame of an animation, turned
// as the file's own orientation says, a transparent picture composed on
// white. Throws zuv::Error("Out of memory") for a picture past the pixel
// limit, decided from the size the file states (and a GIF's screen and first
// frame) before anything is decoded, and zuv::Error with the reason Qt's
// reader gives for any other failure.
Bitmap readQtPicture(std::span<const uint8_t> file, std::string_view format);

// The size readQtPicture measures a file by before decoding it, as it
// decides on the pixel limit: the largest that Qt's reader, and for a GIF
// its screen and first frame, tell; 0 x 0 where none is stated.
PictureSize qtStatedSize(std::span<const uint8_t> file, std::string_view format);

// Throws what readQtPicture throws for a file that begins with `start`
// where these bytes alone decide it: a size stated past the limit, a file
// the format's plugin does not take for one of its own.
void refuseQtStart(std::span<const uint8_t> start, std::string_view format);

} // namespace zuv
