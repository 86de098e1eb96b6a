#include "JpegDecoder.h"

#include "board/Error.h"

namespace zuv {

Bitmap decodeJpeg(std::span<const uint8_t> file, int screenBitsPerPixel) {
    (void)file;
    (void)screenBitsPerPixel;
    throw Error("JPEG error #0");
}

} // namespace zuv
