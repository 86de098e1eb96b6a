// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <algorithm>
#include <utility>

namespace zuv {

// Changes the held bitmap first and then reports the area, to onDrawn before onChanged, so
// listeners find the new pixels in place. Unset callbacks and empty areas are skipped. assign also
// resets pen and brush before it reports, then hands the old picture to the caller.
Bitmap Canvas::assign(Bitmap picture) {
    Bitmap previous = std::exchange(bitmap_, std::move(picture));
    pen_ = kBlack;
    brush_ = BrushStyle::Solid;
    drawn(Rect{0, 0, bitmap_.width(), bitmap_.height()}, false);
    changed(Rect{0, 0, bitmap_.width(), bitmap_.height()});
    return previous;
}

void Canvas::drawn(const Rect& r, bool line) {
    if (onDrawn && !r.isEmpty())
        onDrawn(r, line);
}

void Canvas::changed(const Rect& r) {
    if (onChanged && !r.isEmpty())
        onChanged(r);
}

void Canvas::stretchFrom(const Rect& to, const Bitmap& src, const Rect& from) {
    stretchCopy(bitmap_, to, src, from);
    if (from.isEmpty() || src.empty())
        return; // nothing was copied
    const Rect r = clipTo(to, bitmap_.width(), bitmap_.height());
    drawn(r, false);
    changed(r);
}

void Canvas::drawWhole(const Bitmap& src) {
    drawWholeOutside(src, {});
}

void Canvas::drawWholeOutside(const Bitmap& src, std::span<const Rect> holes) {
    if (holes.empty())
        drawAt00(bitmap_, src);
    else
        drawAt00Outside(bitmap_, src, holes);
    // The report covers the whole overlap of both pictures, holes included, although the holes'
    // pixels were not written.
    const Rect r{0, 0, std::min(bitmap_.width(), src.width()),
                 std::min(bitmap_.height(), src.height())};
    drawn(r, false);
    changed(r);
}

} // namespace zuv
