// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureCopies.h"

#include "PictureFile.h"

#include <cstring>
#include <utility>

namespace zuv {

// Builds two equal bitmaps from a single decode. Strips are written into the canvas that rowsAt
// exposes and rowsDone repeats them in the source, while a picture that arrives finished goes
// through whole instead. take ends the page helper and moves both copies out.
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

void PictureCopiesSink::whole(Bitmap picture) {
    // The helper thread works on raw addresses inside the current bitmaps, so it is joined before
    // they are replaced.
    faulter_.reset();
    copies_.canvas = picture;
    copies_.source = std::move(picture);
}

PictureCopies PictureCopiesSink::take() {
    faulter_.reset();
    return std::move(copies_);
}

PictureCopies loadPictureCopies(const std::string& path, int screenBitsPerPixel) {
    ReadOptions options;
    options.screenBitsPerPixel = screenBitsPerPixel;
    PictureCopiesSink sink;
    loadPictureFile(path, options, sink);
    return sink.take();
}

} // namespace zuv
