#include "Orientation.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zuv {

namespace {

// Where the source pixel (x, y) lands in the output, as a pixel index:
// first + x * stepX + y * stepY.
struct Placement {
    std::ptrdiff_t first;
    std::ptrdiff_t stepX;
    std::ptrdiff_t stepY;
};

Placement placementFor(int orientation, std::ptrdiff_t w, std::ptrdiff_t h) {
    switch (orientation) {
    case 2: // mirrored: x → w-1-x
        return {w - 1, -1, w};
    case 3: // turned by 180°
        return {w * h - 1, -1, -w};
    case 4: // upside down: y → h-1-y
        return {(h - 1) * w, 1, -w};
    case 5: // transposed: (x, y) → (y, x) in an h-wide output
        return {0, h, 1};
    case 6: // 90° clockwise: (x, y) → (h-1-y, x)
        return {h - 1, h, -1};
    case 7: // transversed: (x, y) → (h-1-y, w-1-x)
        return {(w - 1) * h + h - 1, -h, -1};
    default: // 8, 90° anticlockwise: (x, y) → (y, w-1-x)
        return {(w - 1) * h, -h, 1};
    }
}

} // namespace

Bitmap orientPicture(Bitmap picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.empty())
        return picture;
    const int32_t w = picture.width();
    const int32_t h = picture.height();
    const bool turned = orientation >= 5;
    Bitmap out = Bitmap::uninitialised(turned ? h : w, turned ? w : h);
    const Placement p = placementFor(orientation, w, h);
    Rgb* const dst = out.data();
    // In tiles, so that a turn writes whole cache lines of the output
    // instead of one pixel per row.
    constexpr int32_t kTile = 64;
    for (int32_t ty = 0; ty < h; ty += kTile)
        for (int32_t tx = 0; tx < w; tx += kTile) {
            const int32_t yEnd = std::min(h, ty + kTile);
            const int32_t xEnd = std::min(w, tx + kTile);
            for (int32_t y = ty; y < yEnd; ++y) {
                const Rgb* in = picture.row(y);
                Rgb* o = dst + p.first + std::ptrdiff_t(y) * p.stepY;
                for (int32_t x = tx; x < xEnd; ++x)
                    o[std::ptrdiff_t(x) * p.stepX] = in[x];
            }
        }
    return out;
}

} // namespace zuv
