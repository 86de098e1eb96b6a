// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Block.h"

#include <algorithm>
#include <cstdint>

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

// A block's rectangle, shared line included.
inline Rect rectOf(const Block& b) {
    return Rect{b.Left, b.Top, b.Right, b.Bottom};
}

// The part of r inside a picture of that size.
inline Rect clipTo(const Rect& r, int32_t width, int32_t height) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                std::min(r.bottom, height)};
}

} // namespace zuv
