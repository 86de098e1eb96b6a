#include "PictureFile.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"
#include "JpegDecoder.h"

namespace zuv {

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    const std::vector<uint8_t> data = readWholeFile(path);
    if (isJpegName(path))
        return decodeJpeg(data, screenBitsPerPixel);
    return readBmp(data);
}

bool loadJpegFileRows(const std::string& path, RowSink& sink, int screenBitsPerPixel) {
    if (!isJpegName(path))
        return false;
    const std::vector<uint8_t> data = readWholeFile(path);
    decodeJpegRows(data, sink, screenBitsPerPixel);
    return true;
}

} // namespace zuv
