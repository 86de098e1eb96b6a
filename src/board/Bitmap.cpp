// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap.h"

#include "Error.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zuv {

namespace {

#if defined(__linux__)
// Below this a picture gains little from a mapping of its own.
constexpr std::size_t kOwnMapping = std::size_t(4) << 20;

// A fresh, zero-filled mapping of at least `bytes`, in whole pages, or
// nullptr when the system has no memory for it. Ordinary pages, on purpose:
// asking for transparent huge pages made a load after a few idle seconds
// wait for the kernel to compact memory (a 24-megapixel BMP 490 ms instead
// of 90 ms), and bought the drawing nothing measurable.
Rgb* mapPixels(std::size_t bytes, std::size_t& mapped) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    mapped = (bytes + page - 1) / page * page;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return raw == MAP_FAILED ? nullptr : static_cast<Rgb*>(raw);
}
#endif

} // namespace

void detail::PixelRelease::operator()(Rgb* p) const {
#if defined(__linux__)
    if (mappedBytes != 0) {
        ::munmap(p, mappedBytes);
        return;
    }
#endif
    delete[] p;
}

bool fitsPixelLimit(int64_t width, int64_t height) {
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    return uint64_t(width) <= kMaxPixelBytes / sizeof(Rgb) / uint64_t(height);
}

Bitmap Bitmap::uninitialised(int32_t width, int32_t height) {
    Bitmap b;
    if (width <= 0 || height <= 0)
        return b;
    if (!fitsPixelLimit(width, height))
        throw Error(kOutOfMemory);
    const std::size_t count = std::size_t(width) * std::size_t(height);
#if defined(__linux__)
    if (count * sizeof(Rgb) >= kOwnMapping) {
        std::size_t mapped = 0;
        Rgb* p = mapPixels(count * sizeof(Rgb), mapped);
        if (!p)
            throw std::bad_alloc();
        b.pixels_ = std::unique_ptr<Rgb[], detail::PixelRelease>(p, detail::PixelRelease{mapped});
    }
#endif
    if (!b.pixels_)
        b.pixels_ = std::unique_ptr<Rgb[], detail::PixelRelease>(new Rgb[count]);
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
    if (this != &other)
        *this = Bitmap(other);
    return *this;
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.pixelCount() * sizeof(Rgb)) == 0);
}

} // namespace zuv
