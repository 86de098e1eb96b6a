// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap.h"

#include <cstdint>
#include <functional>
#include <span>

namespace zuv {

// A pixel rectangle, left/top inside and right/bottom outside.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Nearest-pixel stretch copy of src's rectangle `from` onto dst's rectangle
// `to` (a plain source copy, as with the COLORONCOLOR stretch mode). Sizes
// are right − left by bottom − top; the destination is clipped to dst.
void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from);

// One stretch copy of a batch: src's rectangle `from` onto dst's `to`.
struct StretchJob {
    Rect to;
    Rect from;
};

// The stretch copies of `jobs` from src onto another bitmap, with exactly
// the pixels of making them one after the other in their order. They are
// made a row at a time across all of them: block after block, every short
// row ends in a jump to the next, and on a large picture that runs at half
// the speed of the one long stream that a row across all blocks is. Each
// row is written once, left to right: where copies overlap, only the later
// one writes the shared pixels.
void stretchCopies(Bitmap& dst, const Bitmap& src, std::span<const StretchJob> jobs);

// drawAt00(dst, src) followed by stretchCopies(dst, src, jobs), with exactly
// their pixels, in the same one pass: the whole picture is copied only where
// no job writes, so each pixel is written once.
void drawAt00ThenStretchCopies(Bitmap& dst, const Bitmap& src, std::span<const StretchJob> jobs);

// True when stretching src's rectangle `from` onto `to` would put into every
// pixel of `area` the very pixel that src has there, by the stretchCopy rule;
// false where `area` reaches beyond src. Nothing is drawn; the comparison
// stops at the first pixel that differs.
bool stretchShowsSame(const Bitmap& src, const Rect& to, const Rect& from, const Rect& area);

// Draws src whole with its top-left corner at (0, 0) of dst, clipped to dst.
void drawAt00(Bitmap& dst, const Bitmap& src);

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
    void stretchFrom(const Rect& to, const Bitmap& src, const Rect& from);
    // stretchFrom for each job in order, made as stretchCopies makes them.
    void stretchFrom(const Bitmap& src, std::span<const StretchJob> jobs);
    void drawWhole(const Bitmap& src);
    // drawWhole(src) then stretchFrom(src, jobs), made in one pass.
    void drawWholeThenStretchFrom(const Bitmap& src, std::span<const StretchJob> jobs);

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

    Bitmap bitmap_;
    Rgb pen_ = kBlack;
    BrushStyle brush_ = BrushStyle::Solid;
};

} // namespace zuv
