// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PictureFormat.h"
#include "RowSink.h"
#include "board/Bitmap.h"

#include <string>

namespace zuv {

// Reads a picture file the way the game does: the reader chosen from the
// name (formatOf), the file read with FileData's readFile and its first
// bytes shown to the reader before the rest is read, then the picture read
// into the sink as readPicture does. Throws zuv::Error with the message the
// player sees.
void loadPictureFile(const std::string& path, const ReadOptions& options, RowSink& sink);

// The same, whole.
Bitmap loadPictureFile(const std::string& path, const ReadOptions& options);
Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel = 24);

} // namespace zuv
