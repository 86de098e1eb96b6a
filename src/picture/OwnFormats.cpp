// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnFormats.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"

namespace zuv {

bool isOwnFormatName(std::string_view name) {
    return isJpegName(name) || asciiUpper(extensionOf(name)) == ".BMP";
}

Bitmap loadOwnFormatFile(const std::string& path, int screenBitsPerPixel) {
    // Mapped: a file the readers refuse from its first bytes is never read
    // whole.
    const FileBytes file = FileBytes::open(path);
    return readIntact(file, [&](std::span<const uint8_t> bytes) {
        return isJpegName(path) ? decodeJpeg(bytes, screenBitsPerPixel) : readBmp(bytes);
    });
}

bool loadJpegFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel) {
    if (!isJpegName(path))
        return false;
    const FileBytes file = FileBytes::open(path);
    return readIntact(file, [&](std::span<const uint8_t> bytes) {
        return decodeJpegRows(bytes, sink, screenBitsPerPixel);
    });
}

} // namespace zuv
