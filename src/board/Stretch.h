// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap.h"
#include "Rect.h"

#include <span>

namespace zuv {

// Nearest-pixel stretch copy of src's rectangle `from` onto dst's rectangle
// `to` (a plain source copy, as with the COLORONCOLOR stretch mode). Sizes
// are right − left by bottom − top; the destination is clipped to dst.
// Destination pixel j of n takes source offset floor((2j + 1) × m / (2n)) of
// an extent m; a source pixel beyond src takes the nearest edge pixel.
void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from);

// True when stretching src's rectangle `from` onto `to` would put into every
// pixel of `area` the very pixel that src has there, by the stretchCopy rule;
// false where `area` reaches beyond src. Nothing is drawn; the comparison
// stops at the first pixel that differs.
bool stretchShowsSame(const Bitmap& src, const Rect& to, const Rect& from, const Rect& area);

// Draws src whole with its top-left corner at (0, 0) of dst, clipped to dst.
void drawAt00(Bitmap& dst, const Bitmap& src);
// drawAt00 on the pixels that none of `holes` covers only, leaving the holes
// as they are: the picture under copies that will cover the holes anyway.
void drawAt00Outside(Bitmap& dst, const Bitmap& src, std::span<const Rect> holes);

} // namespace zuv
