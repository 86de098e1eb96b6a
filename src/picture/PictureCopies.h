// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegDecoder.h"
#include "PageFaulter.h"
#include "board/Bitmap.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace zuv {

// The game keeps a picture twice: its untouched source, and the working
// canvas that the board draws on. Both start equal.
struct PictureCopies {
    Bitmap source;
    Bitmap canvas;
};

// Takes a decoder's rows into both copies at once: each strip is decoded
// straight into the canvas and copied to the source while it is still in
// the cache, instead of a copy of the whole picture after the decode. For a
// large picture a thread of its own copies the strips a few behind the
// decoder, which meanwhile decodes the next ones.
class PictureCopiesSink : public RowSink {
public:
    PictureCopiesSink() = default;
    ~PictureCopiesSink() override;
    PictureCopiesSink(const PictureCopiesSink&) = delete;
    PictureCopiesSink& operator=(const PictureCopiesSink&) = delete;

    void begin(int32_t width, int32_t height) override;
    Rgb* rowsAt(int32_t first, int32_t count) override;
    void rowsDone(int32_t first, int32_t count) override;

    // The two copies, once the decoder has given every row.
    PictureCopies take();

private:
    void copyRows(int32_t first, int32_t end);
    void copyBehind();
    void stopCopier();

    PictureCopies copies_;
    // Maps both copies' pages in ahead of the rows; goes before them.
    std::optional<PageFaulter> faulter_;
    // The copier's share: rows of the canvas that are whole, with kNoMore
    // beside them once no more will come; whether it sleeps waiting.
    static constexpr uint32_t kNoMore = 0x80000000u;
    std::atomic<uint32_t> whole_{0};
    std::atomic<bool> copierWaits_{false};
    uint32_t toldAt_ = 0; // whole_ when the copier last heard
    std::thread copier_;
};

// loadPictureFile's picture, both copies of it. A JPEG file and an
// uncompressed bitmap go through the sink; every other file, and a photo
// its EXIF block turns, is read whole and copied once. Throws as
// loadPictureFile; nothing is kept then.
PictureCopies loadPictureCopies(const std::string& path, int screenBitsPerPixel = 24);

// Frees the copies a load replaced on a thread of its own and returns at
// once: giving 24 megapixels' pages back to the system takes the kernel some
// 10 ms a copy, which the player would otherwise wait for before the new
// picture shows. Small pictures, and any when no thread can be had, are
// freed at once.
void releaseInBackground(PictureCopies replaced);

} // namespace zuv
