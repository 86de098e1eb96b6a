// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowSink.h"

#include <algorithm>
#include <utility>

namespace zuv {

// Hands a finished picture on in strips, 40 rows going as 16, 16 and 8, unless the sink keeps one
// picture and can move it in whole.
void RowSink::whole(Bitmap picture) {
    begin(picture.width(), picture.height());
    for (int32_t first = 0; first < picture.height(); first += kMaxStripRows) {
        const int32_t count = std::min(kMaxStripRows, picture.height() - first);
        std::copy_n(picture.row(first), std::size_t(count) * std::size_t(picture.width()),
                    rowsAt(first, count));
        rowsDone(first, count);
    }
}

void WholePicture::begin(int32_t width, int32_t height) {
    picture_ = Bitmap::uninitialised(width, height);
    faulter_.emplace(picture_);
}

void WholePicture::whole(Bitmap picture) {
    // The faulter was made on the old picture, so it ends before that picture is replaced.
    faulter_.reset();
    picture_ = std::move(picture);
}

Bitmap WholePicture::take() {
    faulter_.reset();
    return std::move(picture_);
}

} // namespace zuv
