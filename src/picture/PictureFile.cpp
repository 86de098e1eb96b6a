// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"
#include "JpegDecoder.h"
#include "QtPictureReader.h"

namespace zuv {

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    // Mapped: a file the readers refuse from its first bytes is never read
    // whole.
    const FileBytes file = FileBytes::open(path);
    if (isJpegName(path))
        return decodeJpeg(file.bytes(), screenBitsPerPixel);
    if (isQtPictureName(path))
        return readQtPicture(file.bytes(), path);
    return readBmp(file.bytes());
}

bool loadJpegFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel) {
    if (!isJpegName(path))
        return false;
    const FileBytes file = FileBytes::open(path);
    return decodeJpegRows(file.bytes(), sink, screenBitsPerPixel);
}

bool loadPictureFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel) {
    if (isJpegName(path))
        return loadJpegFileRows(path, sink, screenBitsPerPixel);
    if (isQtPictureName(path))
        return false;
    const FileBytes file = FileBytes::open(path);
    return readBmpRows(file.bytes(), sink);
}

} // namespace zuv
