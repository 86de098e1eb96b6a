// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview.h"

#include "PictureFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zuv {

namespace {

// Averages every source pixel into exactly one output pixel: source column
// x goes to output column x × outWidth / width, rows alike. Only shrinks.
Bitmap boxShrink(const Bitmap& src, int32_t outWidth, int32_t outHeight) {
    const int32_t width = src.width();
    const int32_t height = src.height();
    std::vector<uint32_t> columnOf(static_cast<std::size_t>(width));
    std::vector<uint32_t> columnsIn(static_cast<std::size_t>(outWidth));
    for (int32_t x = 0; x < width; ++x) {
        columnOf[std::size_t(x)] = uint32_t(int64_t(x) * outWidth / width);
        ++columnsIn[columnOf[std::size_t(x)]];
    }

    Bitmap out = Bitmap::uninitialised(outWidth, outHeight);
    // 64-bit sums: one output pixel may gather a whole huge bitmap.
    std::vector<uint64_t> sums(static_cast<std::size_t>(outWidth) * 3);
    int32_t outRow = 0;
    uint64_t rowsIn = 0;
    for (int32_t y = 0; y < height; ++y) {
        const Rgb* in = src.row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint64_t* s = &sums[std::size_t(columnOf[std::size_t(x)]) * 3];
            s[0] += (in[x] >> 16) & 0xFF;
            s[1] += (in[x] >> 8) & 0xFF;
            s[2] += in[x] & 0xFF;
        }
        ++rowsIn;
        const bool rowDone = y + 1 == height || int64_t(y + 1) * outHeight / height != outRow;
        if (!rowDone)
            continue;
        Rgb* o = out.row(outRow);
        for (int32_t c = 0; c < outWidth; ++c) {
            uint64_t* s = &sums[std::size_t(c) * 3];
            const uint64_t n = columnsIn[std::size_t(c)] * rowsIn;
            o[c] = rgb(uint8_t((s[0] + n / 2) / n), uint8_t((s[1] + n / 2) / n),
                       uint8_t((s[2] + n / 2) / n));
            s[0] = s[1] = s[2] = 0;
        }
        rowsIn = 0;
        ++outRow;
    }
    return out;
}

// Fits the picture into the box keeping its aspect ratio; a picture that
// already fits is shown as it is, never enlarged.
Bitmap fitInto(Bitmap picture, int maxWidth, int maxHeight) {
    const int64_t w = picture.width();
    const int64_t h = picture.height();
    if (picture.empty() || (w <= maxWidth && h <= maxHeight))
        return picture;
    int64_t outWidth = maxWidth;
    int64_t outHeight = maxHeight;
    if (w * maxHeight <= h * maxWidth)
        outWidth = std::max<int64_t>(1, (w * maxHeight + h / 2) / h);
    else
        outHeight = std::max<int64_t>(1, (h * maxWidth + w / 2) / w);
    return boxShrink(picture, int32_t(outWidth), int32_t(outHeight));
}

} // namespace

Bitmap decodePreview(const std::string& path, int maxWidth, int maxHeight, PictureSize* size) {
    if (maxWidth <= 0 || maxHeight <= 0)
        return Bitmap(); // nowhere to show it
    PictureSize full;
    ReadOptions options;
    options.boxWidth = maxWidth;
    options.boxHeight = maxHeight;
    options.fullSize = &full;
    Bitmap picture = loadPictureFile(path, options);
    if (size)
        *size = full;
    return fitInto(std::move(picture), maxWidth, maxHeight);
}

} // namespace zuv
