// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap.h"

#include "Error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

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

// The last two pictures' mappings, kept for the next pictures instead of
// given back, as the heap keeps smaller blocks. A fresh mapping costs the
// kernel a page fault and a page to clear every 4 KiB, some 50 ms for a
// 24-megapixel picture, and more when the host has taken the memory back;
// a load makes two such pictures and frees the last load's two. Kept pages
// are marked free (MADV_FREE): the kernel takes them whenever it is short
// of memory, and until then they are written again without a fault.
class MappingCache {
public:
    // A kept mapping of at least `bytes` and not a quarter more, cut down to
    // them; nullptr if none. A much larger one stays for a picture of its
    // size: cutting it costs as much as a fresh mapping.
    Rgb* take(std::size_t bytes, std::size_t& mapped) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t wanted = (bytes + page - 1) / page * page;
        Kept found;
        {
            const std::lock_guard lock(mutex_);
            Kept* best = nullptr;
            for (Kept& k : kept_)
                if (k.at && k.bytes >= wanted && k.bytes - wanted <= wanted / 4 &&
                    (!best || k.bytes < best->bytes))
                    best = &k;
            if (!best)
                return nullptr;
            found = std::exchange(*best, Kept{});
        }
        if (found.bytes > wanted)
            ::munmap(static_cast<char*>(found.at) + wanted, found.bytes - wanted);
        mapped = wanted;
        return static_cast<Rgb*>(found.at);
    }

    // Keeps the mapping, giving back the oldest one kept if there is no room.
    void give(void* at, std::size_t bytes) {
#if defined(MADV_FREE)
        ::madvise(at, bytes, MADV_FREE); // kept as they are where it fails
#endif
        Kept out{at, bytes, 0};
        {
            const std::lock_guard lock(mutex_);
            out.order = ++given_;
            Kept* oldest = &kept_[0];
            for (Kept& k : kept_)
                if (!k.at || (oldest->at && k.order < oldest->order))
                    oldest = &k;
            std::swap(out, *oldest);
        }
        if (out.at)
            ::munmap(out.at, out.bytes);
    }

private:
    struct Kept {
        void* at = nullptr;
        std::size_t bytes = 0;
        uint64_t order = 0; // when it was given
    };
    std::mutex mutex_;
    std::array<Kept, 2> kept_{};
    uint64_t given_ = 0;
};

// Never destroyed: pictures may still be freed while the program ends.
MappingCache& mappingCache() {
    static MappingCache* const cache = new MappingCache;
    return *cache;
}
#endif

} // namespace

void detail::PixelRelease::operator()(Rgb* p) const {
#if defined(__linux__)
    if (mappedBytes != 0) {
        mappingCache().give(p, mappedBytes);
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
        Rgb* p = mappingCache().take(count * sizeof(Rgb), mapped);
        if (!p)
            p = mapPixels(count * sizeof(Rgb), mapped);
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
