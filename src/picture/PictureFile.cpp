// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"
#include "JpegDecoder.h"
#include "OwnFormats.h"
#include "QtPictureReader.h"

namespace zuv {

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    if (isOwnFormatName(path) || !isQtPictureName(path))
        return loadOwnFormatFile(path, screenBitsPerPixel);
    // Mapped: a file Qt refuses from its first bytes is never read whole.
    const FileBytes file = FileBytes::open(path);
    return readIntact(file,
                      [&](std::span<const uint8_t> bytes) { return readQtPicture(bytes, path); });
}

bool loadPictureFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel) {
    if (isJpegName(path))
        return loadJpegFileRows(path, sink, screenBitsPerPixel);
    if (isQtPictureName(path))
        return false;
    const FileBytes file = FileBytes::open(path);
    return readIntact(file,
                      [&](std::span<const uint8_t> bytes) { return readBmpRows(bytes, sink); });
}

} // namespace zuv
