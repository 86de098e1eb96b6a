// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureCopies.h"

#include "PictureFile.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>

namespace zuv {

void PictureCopiesSink::begin(int32_t width, int32_t height) {
    copies_.canvas = Bitmap::uninitialised(width, height);
    copies_.source = Bitmap::uninitialised(width, height);
    faulter_.emplace({&copies_.canvas, &copies_.source});
}

Rgb* PictureCopiesSink::rowsAt(int32_t first, int32_t) {
    return copies_.canvas.row(first);
}

void PictureCopiesSink::rowsDone(int32_t first, int32_t count) {
    std::memcpy(copies_.source.row(first), copies_.canvas.row(first),
                std::size_t(count) * copies_.canvas.bytesPerLine());
}

PictureCopies PictureCopiesSink::take() {
    faulter_.reset();
    return std::move(copies_);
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
            // Only on a core nothing else wants: the new picture is being
            // painted meanwhile, in as many threads as there are cores.
            const sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            copies = PictureCopies{};
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the copies went with the task that held them.
    }
}

} // namespace zuv
