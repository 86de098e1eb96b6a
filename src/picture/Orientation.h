// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

namespace zuv {

// Turns a picture as an EXIF orientation (1 … 8) says its stored rows are to
// be shown: 2 mirrors it, 3 turns it by 180°, 4 flips it upside down, 5
// transposes it, 6 turns it 90° clockwise, 7 transverses it and 8 turns it
// 90° anticlockwise. 1, and any value outside 1 … 8, leave it as it is.
Bitmap orientPicture(Bitmap picture, int orientation);

// Whether the orientation changes the picture at all (2 … 8).
constexpr bool orientationTurns(int orientation) {
    return orientation >= 2 && orientation <= 8;
}

// Whether the orientation turns rows into columns (5 … 8), so that the
// picture shown is as wide as the stored one is high.
constexpr bool orientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

} // namespace zuv
