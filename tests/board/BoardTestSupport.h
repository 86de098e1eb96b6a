// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the board tests: pictures whose every pixel has its
// own colour, so a pixel taken from the wrong place shows, and a recorder of
// the rectangles a canvas reports as changed.

#include "board/Bitmap.h"
#include "board/Canvas.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zuv::test {

// Distinct for every x below 2000 and y below 4000, and never black, white
// or red (the red channel always has its top bit set, green and blue vary).
inline Rgb distinctColour(int32_t x, int32_t y) {
    return 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y) | 0x00800000u;
}

inline Bitmap patterned(int32_t width, int32_t height) {
    Bitmap b = Bitmap::uninitialised(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b.setPixel(x, y, distinctColour(x, y));
    return b;
}

// The documented stretch rule: destination offset j of n takes source offset
// floor((2j + 1) · m / (2n)) of m, moved by the source origin and held inside
// the source picture.
inline int32_t sampledSource(int64_t j, int64_t n, int64_t m, int32_t origin, int32_t limit) {
    int64_t s = origin + (2 * j + 1) * m / (2 * n);
    if (s < 0)
        s = 0;
    if (s > limit - 1)
        s = limit - 1;
    return int32_t(s);
}

// The pixel that stretching `from` of src onto `to` puts at (x, y) of `to`.
inline Rgb stretchedPixel(const Bitmap& src, const Rect& from, const Rect& to, int32_t x,
                          int32_t y) {
    const int32_t sx = sampledSource(x - to.left, to.right - to.left, from.right - from.left,
                                     from.left, src.width());
    const int32_t sy = sampledSource(y - to.top, to.bottom - to.top, from.bottom - from.top,
                                     from.top, src.height());
    return src.pixel(sx, sy);
}

inline bool inside(const Rect& r, int32_t x, int32_t y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Counts the pixels that differ and, for a failure message, names the first.
inline testing::AssertionResult samePixels(const Bitmap& expected, const Bitmap& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height())
        return testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height();
    int64_t differing = 0;
    std::ostringstream first;
    for (int32_t y = 0; y < actual.height(); ++y)
        for (int32_t x = 0; x < actual.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y) && differing++ == 0)
                first << " first at (" << x << ", " << y << "): " << std::hex << actual.pixel(x, y)
                      << " instead of " << expected.pixel(x, y);
    if (differing == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ;" << first.str();
}

// Collects what a canvas reports through onChanged.
struct ChangeLog {
    std::vector<Rect> rects;

    void attach(Canvas& canvas) {
        canvas.onChanged = [this](const Rect& r) { rects.push_back(r); };
    }
    bool covers(int32_t x, int32_t y) const {
        for (const Rect& r : rects)
            if (inside(r, x, y))
                return true;
        return false;
    }
    // Every pixel that differs between before and after lies in a reported
    // rectangle.
    testing::AssertionResult coversChanges(const Bitmap& before, const Bitmap& after) const {
        for (int32_t y = 0; y < after.height(); ++y)
            for (int32_t x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y) && !covers(x, y))
                    return testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") changed unreported";
        return testing::AssertionSuccess();
    }
};

} // namespace zuv::test
