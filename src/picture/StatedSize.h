// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <span>

namespace zuv {

// At least the size of the picture Qt's reader makes of a file whose content
// is one of the containers whose size as Qt tells it falls short of what it
// decodes, told by the content whatever the file's name: a GIF (its screen
// and first frame, side by side), an ICO or CUR (the largest entry, by the
// PNG or bitmap header inside, not the directory's byte-sized sides), an
// ICNS (its largest PNG entry) and an MNG (its frame). 0 x 0 for any other
// file.
PictureSize containerPictureSize(std::span<const uint8_t> file);

// False for a file named as a format whose Qt reader scans the whole file
// for its header (GIF, XPM) but which lacks that format's signature.
bool hasSignatureOf(std::span<const uint8_t> file, std::string_view format);

} // namespace zuv
