// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PageFaulter.h"
#include "RowSink.h"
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

// Takes a reader's rows into both copies at once: each strip is decoded
// straight into the canvas and copied to the source while it is still in
// the cache, instead of a copy of the whole picture after the decode.
class PictureCopiesSink : public RowSink {
public:
    void begin(int32_t width, int32_t height) override;
    Rgb* rowsAt(int32_t first, int32_t count) override;
    void rowsDone(int32_t first, int32_t count) override;
    void whole(Bitmap picture) override;

    // The two copies, once the reader has given the picture.
    PictureCopies take();

private:
    PictureCopies copies_;
    // Maps both copies' pages in ahead of the rows; goes before them.
    std::optional<PageFaulter> faulter_;
};

// loadPictureFile's picture, both copies of it. Throws as loadPictureFile;
// nothing is kept then.
PictureCopies loadPictureCopies(const std::string& path, int screenBitsPerPixel = 24);

} // namespace zuv
