// SPDX-License-Identifier: GPL-3.0-or-later
#include "Orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace zuv {

namespace {

// 2, 3 and 4 keep rows as rows: each output row is a source row, reversed
// or not.
Bitmap keepRows(const Bitmap& in, bool mirror, bool upsideDown) {
    const int32_t w = in.width();
    const int32_t h = in.height();
    Bitmap out = Bitmap::uninitialised(w, h);
    for (int32_t y = 0; y < h; ++y) {
        const Rgb* from = in.row(upsideDown ? h - 1 - y : y);
        if (mirror)
            std::reverse_copy(from, from + w, out.row(y));
        else
            std::memcpy(out.row(y), from, in.bytesPerLine());
    }
    return out;
}

// 5 to 8 turn rows into columns: output row y is source column y (or w-1-y,
// `lastColumnFirst`), read from the top down or from the bottom up.
Bitmap rowsToColumns(const Bitmap& in, bool lastColumnFirst, bool bottomUp) {
    const int32_t w = in.width();
    const int32_t h = in.height();
    Bitmap out = Bitmap::uninitialised(h, w);
    // In tiles, so that the source rows a tile reads stay in the cache
    // while each of its output rows is written in one run.
    constexpr int32_t kTile = 64;
    for (int32_t ty = 0; ty < w; ty += kTile)
        for (int32_t tx = 0; tx < h; tx += kTile) {
            const int32_t yEnd = std::min(w, ty + kTile);
            const int32_t xEnd = std::min(h, tx + kTile);
            for (int32_t y = ty; y < yEnd; ++y) {
                const int32_t column = lastColumnFirst ? w - 1 - y : y;
                Rgb* o = out.row(y);
                for (int32_t x = tx; x < xEnd; ++x)
                    o[x] = in.row(bottomUp ? h - 1 - x : x)[column];
            }
        }
    return out;
}

} // namespace

Bitmap orientPicture(Bitmap picture, int orientation) {
    if (picture.empty())
        return picture;
    switch (orientation) {
    case 2:
        return keepRows(picture, true, false);
    case 3:
        return keepRows(picture, true, true);
    case 4:
        return keepRows(picture, false, true);
    case 5: // transposed
        return rowsToColumns(picture, false, false);
    case 6: // 90° clockwise: the top row becomes the right-hand column
        return rowsToColumns(picture, false, true);
    case 7: // transversed
        return rowsToColumns(picture, true, true);
    case 8: // 90° anticlockwise
        return rowsToColumns(picture, true, false);
    default:
        return picture;
    }
}

} // namespace zuv
