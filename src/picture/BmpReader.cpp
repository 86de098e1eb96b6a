#include "BmpReader.h"

#include "board/Error.h"

namespace zuv {

Bitmap readBmp(std::span<const uint8_t> file) {
    if (file.empty())
        return Bitmap();
    throw Error("Bitmap image is not valid");
}

} // namespace zuv
