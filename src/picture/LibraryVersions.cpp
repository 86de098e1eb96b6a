// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryVersions.h"

#include <cstdio>
#include <jpeglib.h>
#include <libheif/heif.h>

namespace zuv {

namespace {

std::string jpegVersion() {
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    // MMMNNNPPP: major, minor and patch level.
    const long n = LIBJPEG_TURBO_VERSION_NUMBER;
    return std::to_string(n / 1000000) + "." + std::to_string(n / 1000 % 1000) + "." +
           std::to_string(n % 1000);
#else
    return std::to_string(JPEG_LIB_VERSION / 10) +
           std::string(1, char('a' + JPEG_LIB_VERSION % 10 - 1));
#endif
}

} // namespace

std::vector<std::pair<std::string, std::string>> pictureLibraries() {
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    const char* jpeg = "libjpeg-turbo";
#else
    const char* jpeg = "libjpeg";
#endif
    // libheif tells the version it runs with; the others only that of
    // their headers.
    return {{jpeg, jpegVersion()}, {"libexif", ZUV_EXIF_VERSION}, {"libheif", heif_get_version()}};
}

} // namespace zuv
