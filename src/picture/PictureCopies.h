// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JpegDecoder.h"
#include "PageFaulter.h"
#include "board/Bitmap.h"

#include <optional>
#include <string>

namespace zuv {

// The game keeps a picture twice: its untouched source, and the working
// canvas that the board draws on. Both start equal.
struct PictureCopies {
    Bitmap source;
    Bitmap canvas;
};

// Takes a decoder's rows into both copies at once: each strip is decoded
// straight into the canvas and copied to the source while it is still in
// the cache, instead of a copy of the whole picture after the decode.
class PictureCopiesSink : public RowSink {
public:
    void begin(int32_t width, int32_t height) override;
    Rgb* rowsAt(int32_t first, int32_t count) override;
    void rowsDone(int32_t first, int32_t count) override;

    // The two copies, once the decoder has given every row.
    PictureCopies take();

private:
    PictureCopies copies_;
    // Maps both copies' pages in ahead of the rows; goes before them.
    std::optional<PageFaulter> faulter_;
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
