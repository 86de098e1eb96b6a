// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap.h"

#include "Error.h"

#include <algorithm>
#include <cstring>

namespace zuv {

// Allocates, fills, copies and compares pixel arrays. Filled and copied pictures get their memory
// from uninitialised, which gives an empty picture for sizes of zero or less and tests the limit
// before it allocates.
bool fitsPixelLimit(int64_t width, int64_t height) {
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    // Dividing avoids the overflow that width × height could cause: 2^30 / 4 leaves 268435456
    // pixels, so a height of 16384 allows widths up to 16384.
    return uint64_t(width) <= kMaxPixelBytes / sizeof(Rgb) / uint64_t(height);
}

Bitmap Bitmap::uninitialised(int32_t width, int32_t height) {
    Bitmap b;
    if (width <= 0 || height <= 0)
        return b;
    if (!fitsPixelLimit(width, height))
        throw Error(kOutOfMemory);
    b.pixels_.reset(new Rgb[std::size_t(width) * std::size_t(height)]);
    b.width_ = width;
    b.height_ = height;
    return b;
}

Bitmap Bitmap::filled(int32_t width, int32_t height, Rgb colour) {
    Bitmap b = uninitialised(width, height);
    std::fill_n(b.data(), b.pixelCount(), colour);
    return b;
}

Bitmap::Bitmap(const Bitmap& other) : Bitmap(uninitialised(other.width_, other.height_)) {
    if (!empty())
        std::memcpy(pixels_.get(), other.pixels_.get(), pixelCount() * sizeof(Rgb));
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this picture
    // unchanged.
    if (this != &other)
        *this = Bitmap(other);
    return *this;
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.pixelCount() * sizeof(Rgb)) == 0);
}

} // namespace zuv
