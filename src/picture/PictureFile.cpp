// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "FileData.h"

namespace zuv {

namespace {

// Enough for the headers of every format read, an EXIF block before a
// JPEG's frame header included, and small against a photo.
constexpr std::size_t kStartBytes = std::size_t(64) << 10;

FileBytes readPictureBytes(const std::string& path, const PictureFormat& format) {
    return readFile(path, kStartBytes,
                    [&](std::span<const uint8_t> start) { refusePictureStart(start, format); });
}

} // namespace

void loadPictureFile(const std::string& path, const ReadOptions& options, RowSink& sink) {
    const PictureFormat format = formatOf(path);
    const FileBytes file = readPictureBytes(path, format);
    readPicture(file.bytes(), format, options, sink);
}

Bitmap loadPictureFile(const std::string& path, const ReadOptions& options) {
    const PictureFormat format = formatOf(path);
    const FileBytes file = readPictureBytes(path, format);
    return readPicture(file.bytes(), format, options);
}

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    ReadOptions options;
    options.screenBitsPerPixel = screenBitsPerPixel;
    return loadPictureFile(path, options);
}

} // namespace zuv
