#include "Canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zuv {

namespace {

// Pixel-mapping rule of the stretch copy: destination pixel j of n takes the
// source pixel whose span holds the centre of j, that is source offset
// floor((2j + 1) × m / (2n)) for a source extent of m. Equal extents map each
// pixel to itself. A source coordinate outside the source bitmap (a block's
// shared line one beyond the picture's edge) takes the nearest edge pixel.
inline int32_t mapCoordinate(int64_t j, int64_t n, int64_t m, int32_t origin, int32_t limit) {
    const int64_t s = origin + (2 * j + 1) * m / (2 * n);
    return static_cast<int32_t>(std::clamp<int64_t>(s, 0, limit - 1));
}

Rect clipTo(const Rect& r, const Bitmap& b) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, b.width()),
                std::min(r.bottom, b.height())};
}

} // namespace

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from) {
    const int64_t dw = int64_t(to.right) - to.left, dh = int64_t(to.bottom) - to.top;
    const int64_t sw = int64_t(from.right) - from.left, sh = int64_t(from.bottom) - from.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || src.empty())
        return;
    const Rect clip = clipTo(to, dst);
    if (clip.isEmpty())
        return;

    const int32_t cols = clip.right - clip.left;
    std::vector<int32_t> columnMap(static_cast<std::size_t>(cols));
    for (int32_t x = clip.left; x < clip.right; ++x)
        columnMap[std::size_t(x - clip.left)] =
            mapCoordinate(x - to.left, dw, sw, from.left, src.width());
    // With equal widths and no clamping the map is a run of consecutive
    // columns, and each row is one memcpy.
    const bool straight =
        columnMap.back() - columnMap.front() == cols - 1 && (cols == 1 || sw == dw);

    int32_t previousSource = -1;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const int32_t sy = mapCoordinate(y - to.top, dh, sh, from.top, src.height());
        Rgb* out = dst.row(y) + clip.left;
        if (sy == previousSource) {
            // Enlarging: this row repeats the one just written.
            std::memcpy(out, dst.row(y - 1) + clip.left, std::size_t(cols) * sizeof(Rgb));
            continue;
        }
        previousSource = sy;
        const Rgb* in = src.row(sy);
        if (straight) {
            std::memmove(out, in + columnMap.front(), std::size_t(cols) * sizeof(Rgb));
        } else {
            for (int32_t i = 0; i < cols; ++i)
                out[i] = in[columnMap[std::size_t(i)]];
        }
    }
}

void drawAt00(Bitmap& dst, const Bitmap& src) {
    const int32_t w = std::min(dst.width(), src.width());
    const int32_t h = std::min(dst.height(), src.height());
    if (w <= 0 || h <= 0)
        return;
    if (dst.width() == src.width()) {
        std::memcpy(dst.data(), src.data(), std::size_t(h) * src.bytesPerLine());
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst.row(y), src.row(y), std::size_t(w) * sizeof(Rgb));
}

void Canvas::assign(Bitmap picture) {
    bitmap_ = std::move(picture);
    pen_ = kBlack;
    brush_ = BrushStyle::Solid;
    changed(Rect{0, 0, bitmap_.width(), bitmap_.height()});
}

void Canvas::changed(const Rect& r) {
    if (onChanged && !r.isEmpty())
        onChanged(r);
}

void Canvas::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top)
        return;
    const Rect whole = clipTo(Rect{left, top, right, bottom}, bitmap_);
    if (whole.isEmpty())
        return;

    auto hline = [&](int32_t y, Rgb c) {
        if (y < whole.top || y >= whole.bottom)
            return;
        std::fill(bitmap_.row(y) + whole.left, bitmap_.row(y) + whole.right, c);
    };
    auto vline = [&](int32_t x, Rgb c) {
        if (x < whole.left || x >= whole.right)
            return;
        for (int32_t y = whole.top; y < whole.bottom; ++y)
            bitmap_.row(y)[x] = c;
    };

    if (brush_ == BrushStyle::Solid) {
        const Rect inside = clipTo(Rect{left + 1, top + 1, right - 1, bottom - 1}, bitmap_);
        // A rectangle one pixel wide has no inside; filling it would run backwards.
        if (!inside.isEmpty())
            for (int32_t y = inside.top; y < inside.bottom; ++y)
                std::fill(bitmap_.row(y) + inside.left, bitmap_.row(y) + inside.right, kWhite);
        changed(whole);
    }
    hline(top, pen_);
    hline(bottom - 1, pen_);
    vline(left, pen_);
    vline(right - 1, pen_);
    if (brush_ == BrushStyle::Clear) {
        // Only the four lines changed.
        changed(Rect{whole.left, top, whole.right, top + 1});
        changed(Rect{whole.left, bottom - 1, whole.right, bottom});
        changed(Rect{left, whole.top, left + 1, whole.bottom});
        changed(Rect{right - 1, whole.top, right, whole.bottom});
    }
}

void Canvas::stretchFrom(const Rect& to, const Bitmap& src, const Rect& from) {
    stretchCopy(bitmap_, to, src, from);
    changed(clipTo(to, bitmap_));
}

void Canvas::drawWhole(const Bitmap& src) {
    drawAt00(bitmap_, src);
    changed(Rect{0, 0, std::min(bitmap_.width(), src.width()),
                 std::min(bitmap_.height(), src.height())});
}

} // namespace zuv
