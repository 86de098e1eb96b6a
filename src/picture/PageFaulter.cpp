// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageFaulter.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zuv {

PageFaulter::PageFaulter(std::initializer_list<Bitmap*> pictures) {
#if defined(MADV_POPULATE_WRITE)
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    for (Bitmap* picture : pictures) {
        if (picture->pixelCount() < kThreadedPixels)
            continue;
        const std::size_t bytes = picture->pixelCount() * sizeof(Rgb);
        const auto begin = reinterpret_cast<std::uintptr_t>(picture->data());
        ranges.emplace_back((begin + page - 1) & ~(page - 1), (begin + bytes) & ~(page - 1));
    }
    if (ranges.empty())
        return;
    try {
        thread_ = std::thread([ranges = std::move(ranges)] {
            // A megabyte of each picture in turn, at the same offset in
            // each: the decoder fills them all from the top at once.
            constexpr std::uintptr_t kChunk = std::uintptr_t(1) << 20;
            for (std::uintptr_t offset = 0;; offset += kChunk) {
                bool more = false;
                for (const auto& [first, last] : ranges) {
                    const std::uintptr_t at = first + offset;
                    if (at >= last)
                        continue;
                    more = true;
                    if (::madvise(reinterpret_cast<void*>(at), std::min(kChunk, last - at),
                                  MADV_POPULATE_WRITE) != 0)
                        return;
                }
                if (!more)
                    return;
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the decoder faults the pages in itself.
    }
#else
    (void)pictures;
#endif
}

PageFaulter::~PageFaulter() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace zuv
