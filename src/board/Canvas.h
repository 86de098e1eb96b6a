// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap.h"
#include "Rect.h"
#include "Stretch.h"

#include <cstdint>
#include <functional>
#include <span>

namespace zuv {

// The drawing surface of the picture control: a bitmap plus the pen and
// brush, whose settings persist between calls as the board's drawing code
// expects. A new picture gets a new canvas: black pen, solid white brush.
class Canvas {
public:
    enum class BrushStyle { Solid, Clear };

    Bitmap& bitmap() { return bitmap_; }
    const Bitmap& bitmap() const { return bitmap_; }
    // Replaces the picture and resets the drawing tools, as a fresh bitmap
    // has; gives back the picture it held.
    Bitmap assign(Bitmap picture);

    Rgb penColour() const { return pen_; }
    void setPenColour(Rgb c) { pen_ = c; }
    BrushStyle brushStyle() const { return brush_; }
    void setBrushStyle(BrushStyle s) { brush_ = s; }

    // The Windows Rectangle: a one-pixel pen outline on the columns left and
    // right − 1 and the rows top and bottom − 1; with a solid brush the inside
    // is filled with the brush colour (white) as well.
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // stretchCopy of src's `from` onto this canvas's `to`.
    void stretchFrom(const Rect& to, const Bitmap& src, const Rect& from);
    void drawWhole(const Bitmap& src);
    // drawWhole on the pixels outside `holes` only (see drawAt00Outside).
    void drawWholeOutside(const Bitmap& src, std::span<const Rect> holes);

    // Told of every rectangle that a drawing call changed, so the picture
    // control can repaint just that part. An outline over pixels that
    // already have the pen's colour reports only what it really changed.
    std::function<void(const Rect&)> onChanged;
    // Told what each drawing call put where, for a view that draws the lines
    // at a scale of its own: `line` is a span one pen line covers now (all of
    // it, changed or not); otherwise the rectangle was copied or filled over.
    std::function<void(const Rect&, bool line)> onDrawn;

private:
    void changed(const Rect& r);
    void drawn(const Rect& r, bool line);
    // One pen line of a rectangle whose clipped area is `whole`.
    void penRow(int32_t y, const Rect& whole);
    void penColumn(int32_t x, const Rect& whole);

    Bitmap bitmap_;
    Rgb pen_ = kBlack;
    BrushStyle brush_ = BrushStyle::Solid;
};

} // namespace zuv
