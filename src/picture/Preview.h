// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <string>

namespace zuv {

// A small picture of the file for the open-picture dialog: read with the
// game's own readers (JPEG decoded at a reduced scale where the library can)
// and scaled to fit maxWidth × maxHeight. Throws zuv::Error like the game's
// loading does; the dialog simply shows no preview then. `size`, when given,
// receives the picture's own size.
Bitmap decodePreview(const std::string& path, int maxWidth, int maxHeight,
                     PictureSize* size = nullptr);

} // namespace zuv
