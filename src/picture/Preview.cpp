#include "Preview.h"

#include "PictureFile.h"

namespace zuv {

Bitmap decodePreview(const std::string& path, int maxWidth, int maxHeight) {
    (void)maxWidth;
    (void)maxHeight;
    return loadPictureFile(path);
}

} // namespace zuv
