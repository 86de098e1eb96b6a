#include "PictureFile.h"

#include "BmpReader.h"
#include "FileData.h"
#include "FileKind.h"
#include "JpegDecoder.h"

namespace zuv {

Bitmap loadPictureFile(const std::string& path, int screenBitsPerPixel) {
    // Mapped: a file the readers refuse from its first bytes is never read
    // whole.
    const FileBytes file = FileBytes::open(path);
    if (isJpegName(path))
        return decodeJpeg(file.bytes(), screenBitsPerPixel);
    return readBmp(file.bytes());
}

} // namespace zuv
