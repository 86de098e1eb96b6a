#include "PictureFile.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"
#include "JpegDecoder.h"
#include "QtPictureReader.h"

namespace zuv {

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    const std::vector<uint8_t> data = readWholeFile(path);
    if (isJpegName(path))
        return decodeJpeg(data, screenBitsPerPixel);
    if (isQtPictureName(path))
        return readQtPicture(data, path);
    return readBmp(data);
}

} // namespace zuv
