// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureCopies.h"

#include "PictureFile.h"

#include <cstring>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zuv {

namespace {
// From this size on the copy has a thread of its own.
constexpr std::size_t kCopierWorthIt = std::size_t(8) << 20;
// The copier hears of new rows this many strips at a time: a wake-up
// through the kernel costs more than copying a strip, and a few strips
// behind the decoder are still in the cache they share.
constexpr uint32_t kStripsPerWakeUp = 4;
} // namespace

PictureCopiesSink::~PictureCopiesSink() {
    stopCopier(); // a decoder that failed leaves it waiting
}

void PictureCopiesSink::begin(int32_t width, int32_t height) {
    copies_.canvas = Bitmap::uninitialised(width, height);
    copies_.source = Bitmap::uninitialised(width, height);
    faulter_.emplace({&copies_.canvas, &copies_.source});
    if (copies_.canvas.pixelCount() * sizeof(Rgb) >= kCopierWorthIt) {
        try {
            copier_ = std::thread([this] { copyBehind(); });
        } catch (const std::system_error&) {
            // No thread to be had: each strip is copied as it comes.
        }
    }
}

Rgb* PictureCopiesSink::rowsAt(int32_t first, int32_t) {
    return copies_.canvas.row(first);
}

void PictureCopiesSink::rowsDone(int32_t first, int32_t count) {
    if (!copier_.joinable()) {
        copyRows(first, first + count);
        return;
    }
    const auto whole = uint32_t(first + count);
    whole_.store(whole, std::memory_order_seq_cst);
    const uint32_t step = uint32_t(kMaxStripRows) * kStripsPerWakeUp;
    if (whole - toldAt_ >= step && copierWaits_.load(std::memory_order_seq_cst)) {
        toldAt_ = whole;
        whole_.notify_one();
    }
}

PictureCopies PictureCopiesSink::take() {
    stopCopier();
    faulter_.reset();
    return std::move(copies_);
}

void PictureCopiesSink::copyRows(int32_t first, int32_t end) {
    std::memcpy(copies_.source.row(first), copies_.canvas.row(first),
                std::size_t(end - first) * copies_.canvas.bytesPerLine());
}

void PictureCopiesSink::copyBehind() {
    uint32_t copied = 0;
    for (;;) {
        const uint32_t seen = whole_.load(std::memory_order_acquire);
        const uint32_t whole = seen & ~kNoMore;
        if (whole > copied) {
            copyRows(int32_t(copied), int32_t(whole));
            copied = whole;
            continue;
        }
        if (seen & kNoMore)
            return;
        copierWaits_.store(true, std::memory_order_seq_cst);
        if (whole_.load(std::memory_order_seq_cst) == seen)
            whole_.wait(seen, std::memory_order_acquire);
        copierWaits_.store(false, std::memory_order_relaxed);
    }
}

void PictureCopiesSink::stopCopier() {
    if (!copier_.joinable())
        return;
    // Every row given so far is copied first; after a failure they are
    // thrown away with the copies.
    whole_.fetch_or(kNoMore, std::memory_order_seq_cst);
    whole_.notify_one();
    copier_.join();
}

PictureCopies loadPictureCopies(const std::string& path, int screenBitsPerPixel) {
    PictureCopiesSink sink;
    if (loadPictureFileRows(path, sink, screenBitsPerPixel))
        return sink.take();
    PictureCopies copies;
    copies.source = loadPictureFile(path, screenBitsPerPixel);
    copies.canvas = copies.source;
    return copies;
}

void releaseInBackground(PictureCopies replaced) {
    constexpr std::size_t kWorthIt = std::size_t(8) << 20;
    const std::size_t bytes =
        (replaced.source.pixelCount() + replaced.canvas.pixelCount()) * sizeof(Rgb);
    if (bytes < kWorthIt)
        return;
    try {
        // Nothing else holds the pictures, so the thread may outlive its
        // caller, and the program too.
        std::thread([copies = std::move(replaced)]() mutable {
            // Behind everything else: the new picture is being painted
            // meanwhile, in as many threads as there are cores. Lowest
            // priority rather than idle-only, so that a busy machine still
            // frees them before the next load wants the memory.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            copies = PictureCopies{};
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the copies went with the task that held them.
    }
}

} // namespace zuv
