// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's Windows-style rectangle: a one-pixel pen outline, and with a
// solid brush a white inside.
#include "Canvas.h"

#include <algorithm>
#include <iterator>

namespace zuv {

void Canvas::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top)
        return;
    const Rect whole = clipTo(Rect{left, top, right, bottom}, bitmap_.width(), bitmap_.height());
    if (whole.isEmpty())
        return;

    if (brush_ == BrushStyle::Solid) {
        const Rect inside = clipTo(Rect{left + 1, top + 1, right - 1, bottom - 1}, bitmap_.width(),
                                   bitmap_.height());
        // A rectangle one pixel wide has no inside; filling it would run backwards.
        if (!inside.isEmpty()) {
            for (int32_t y = inside.top; y < inside.bottom; ++y)
                std::fill(bitmap_.row(y) + inside.left, bitmap_.row(y) + inside.right, kWhite);
            drawn(inside, false);
        }
    }
    penRow(top, whole);
    penRow(bottom - 1, whole);
    penColumn(left, whole);
    penColumn(right - 1, whole);
    if (brush_ == BrushStyle::Solid)
        changed(whole);
}

// Each line reports the span of pixels that it really changed: drawing the
// outlines of a whole board again after a swap then asks for the repaint of
// the two blocks only.
void Canvas::penRow(int32_t y, const Rect& whole) {
    if (y < whole.top || y >= whole.bottom)
        return;
    drawn(Rect{whole.left, y, whole.right, y + 1}, true);
    const Rgb pen = pen_;
    Rgb* const begin = bitmap_.row(y) + whole.left;
    Rgb* const end = bitmap_.row(y) + whole.right;
    auto differs = [pen](Rgb p) { return p != pen; };
    Rgb* const first = std::find_if(begin, end, differs);
    if (first == end)
        return;
    Rgb* const last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), differs)
            .base();
    std::fill(first, last, pen);
    changed(
        Rect{whole.left + int32_t(first - begin), y, whole.left + int32_t(last - begin), y + 1});
}

void Canvas::penColumn(int32_t x, const Rect& whole) {
    if (x < whole.left || x >= whole.right)
        return;
    int32_t first = -1, last = -1;
    for (int32_t y = whole.top; y < whole.bottom; ++y) {
        Rgb& p = bitmap_.row(y)[x];
        if (p != pen_) {
            p = pen_;
            if (first < 0)
                first = y;
            last = y;
        }
    }
    drawn(Rect{x, whole.top, x + 1, whole.bottom}, true);
    if (first >= 0)
        changed(Rect{x, first, x + 1, last + 1});
}

} // namespace zuv
