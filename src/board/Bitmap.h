// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zuv {

// 0xAARRGGBB, the layout of QImage::Format_RGB32; alpha is always 0xFF.
using Rgb = uint32_t;

inline constexpr Rgb rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
inline constexpr Rgb kBlack = rgb(0, 0, 0);
inline constexpr Rgb kWhite = rgb(255, 255, 255);
inline constexpr Rgb kRed = rgb(255, 0, 0);

// Largest pixel memory one picture may take; a larger picture is refused
// with "Out of memory" before anything is allocated.
inline constexpr std::size_t kMaxPixelBytes = std::size_t(1) << 30; // 1 GiB

// Pixels from which work over a picture pays for helper threads (the
// reduced view's bands, the load's page faulter): below it, starting and
// joining them costs about what they would save.
inline constexpr std::size_t kThreadedPixels = std::size_t(1) << 20;

// True when a width × height picture stays within kMaxPixelBytes.
bool fitsPixelLimit(int64_t width, int64_t height);

// A picture's own size in pixels, where only a smaller copy of it is kept.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// A picture of 32-bit pixels, rows top-down and tightly packed, so that the
// window can show it through a QImage without copying it.
class Bitmap {
public:
    Bitmap() = default; // empty, 0 × 0

    // Pixels are left uninitialised: every maker of a Bitmap writes them all.
    // Throws zuv::Error("Out of memory") past kMaxPixelBytes.
    static Bitmap uninitialised(int32_t width, int32_t height);
    static Bitmap filled(int32_t width, int32_t height, Rgb colour);

    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }
    std::size_t bytesPerLine() const { return std::size_t(width_) * sizeof(Rgb); }

    Rgb* row(int32_t y) { return pixels_.get() + std::size_t(y) * std::size_t(width_); }
    const Rgb* row(int32_t y) const { return pixels_.get() + std::size_t(y) * std::size_t(width_); }
    Rgb pixel(int32_t x, int32_t y) const { return row(y)[x]; }
    void setPixel(int32_t x, int32_t y, Rgb c) { row(y)[x] = c; }
    Rgb* data() { return pixels_.get(); }
    const Rgb* data() const { return pixels_.get(); }

    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<Rgb[]> pixels_;
};

} // namespace zuv
