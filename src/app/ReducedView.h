// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"
#include "board/Canvas.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zuv {

// The canvas reduced to a smaller view: each view pixel is the area average
// of the canvas pixels it covers (partly covered pixels weighted by their
// share), leaving out the pixels of pen lines. Lines are then drawn crisp:
// a view pixel that holds the centre of a line pixel takes the line's
// colour, so a one-pixel line stays one device pixel wide at any reduction.
class ReducedView {
public:
    // How the weighted sums are worked out: four channels at once with SSE2
    // where the processor has it, or one channel at a time, the same results
    // either way.
    enum class Path { Plain, Sse2 };
    // The paths this build has, and the one a new view takes: the fastest
    // unless set otherwise (the tests run on every path).
    static std::span<const Path> paths();
    static Path defaultPath();
    static void setDefaultPath(Path path);
    void setPath(Path path) { path_ = path; }
    Path path() const { return path_; }

    // A view of viewWidth × viewHeight pixels (each at most the picture's and
    // at least 1) of a picture of the given size; a view of a new size holds
    // nothing meaningful until it is refreshed.
    void setSizes(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                  int32_t viewHeight);
    const Bitmap& bitmap() const { return view_; }

    // The view rectangle whose pixels depend on a rectangle of the canvas.
    Rect viewRectOf(const Rect& canvas) const;
    // Works out the view pixels of `viewRect` again from the canvas and its
    // line mask (one byte per canvas pixel, non-zero on a pen line; nullptr
    // where no pixel is), in up to `threads` threads for a large rectangle.
    void refresh(const Bitmap& canvas, const uint8_t* lines, const Rect& viewRect, int threads);
    // The same for several rectangles at once, shared out together; where
    // they overlap, each view pixel is worked out once, by one thread.
    void refresh(const Bitmap& canvas, const uint8_t* lines, std::span<const Rect> viewRects,
                 int threads);
    // Rectangles that cover the same pixels as `rects` and overlap nowhere.
    static std::vector<Rect> disjoint(std::span<const Rect> rects);

private:
    // The source pixels (first, count) that view pixel j covers, with their
    // weights, which add up to kWeight for every view pixel.
    struct Axis {
        int32_t source = 0, view = 0;
        std::vector<int32_t> first, count, offset;
        std::vector<int16_t> weight;
        void build(int32_t sourceSize, int32_t viewSize);
        // The view pixel that holds the centre of source pixel i.
        int32_t centreOf(int32_t i) const {
            return int32_t((2 * int64_t(i) + 1) * view / (2 * int64_t(source)));
        }
    };
    void refreshRows(const Bitmap& canvas, const uint8_t* lines, const Rect& viewRect, int32_t top,
                     int32_t bottom);
    // View row j's source rows summed into acc, column by column.
    void accumulate(const Bitmap& canvas, const uint8_t* lines, int32_t j, int32_t sx0, int32_t n,
                    int16_t* acc, std::vector<std::pair<int32_t, Rgb>>& records) const;
    // View pixels [left, right) of row j from the row sums, into out.
    template <Path kPath>
    void weighRow(const Bitmap& canvas, const int16_t* acc, int32_t sx0, int32_t j, int32_t left,
                  int32_t right, Rgb* out) const;

    Axis columns_, rows_;
    Bitmap view_; // refresh's threads write view pixels of their own each
    Path path_ = defaultPath();
};

} // namespace zuv
