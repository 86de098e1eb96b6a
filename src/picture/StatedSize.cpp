// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatedSize.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zuv {

namespace {

using Bytes = std::span<const uint8_t>;

struct Extent {
    int64_t width = 0, height = 0;
    void widen(int64_t w, int64_t h) {
        width = std::max(width, w);
        height = std::max(height, h);
    }
};

bool startsWith(Bytes file, std::size_t at, std::string_view signature) {
    return at <= file.size() && file.size() - at >= signature.size() &&
           std::memcmp(file.data() + at, signature.data(), signature.size()) == 0;
}

int64_t le16(Bytes f, std::size_t at) {
    return int64_t(f[at] | f[at + 1] << 8);
}
int64_t le32(Bytes f, std::size_t at) {
    return int64_t(int32_t(uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
                           uint32_t(f[at + 3]) << 24));
}
int64_t be32(Bytes f, std::size_t at) {
    return int64_t(uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 |
                   uint32_t(f[at + 3]));
}

constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);

// A PNG's IHDR, at `at` in the file; false where there is none.
bool pngSize(Bytes file, std::size_t at, Extent& extent) {
    if (!startsWith(file, at, kPng) || !startsWith(file, at + 12, "IHDR") || file.size() - at < 24)
        return false;
    extent.widen(be32(file, at + 16), be32(file, at + 20));
    return true;
}

// The screen and, past the global colour table and the extensions before
// it, the first frame: its extent may reach past the screen, or give a
// side the screen leaves at 0.
bool gifSize(Bytes file, Extent& extent) {
    if (file.size() < 10 || (!startsWith(file, 0, "GIF87a") && !startsWith(file, 0, "GIF89a")))
        return false;
    extent.widen(le16(file, 6), le16(file, 8));
    if (file.size() < 13)
        return true;
    std::size_t at = 13;
    if (file[10] & 0x80)
        at += 3 * (std::size_t(2) << (file[10] & 7));
    while (at < file.size() && file[at] == 0x21) {
        at += 2; // introducer and label, then sub-blocks up to an empty one
        while (at < file.size() && file[at] != 0)
            at += 1 + std::size_t(file[at]);
        ++at;
    }
    if (at + 9 <= file.size() && file[at] == 0x2C)
        extent.widen(le16(file, at + 1) + le16(file, at + 5),
                     le16(file, at + 3) + le16(file, at + 7));
    return true;
}

// Qt's reader decodes an entry by its own header, a PNG's or a bitmap's
// (whose height counts the mask too), not by the directory's sides of a
// byte each; every entry counts, whichever Qt picks.
bool icoSize(Bytes file, Extent& extent) {
    if (file.size() < 6 || le16(file, 0) != 0 || (le16(file, 2) != 1 && le16(file, 2) != 2))
        return false;
    const std::size_t count = std::size_t(le16(file, 4));
    for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        extent.widen(file[entry] ? file[entry] : 256, file[entry + 1] ? file[entry + 1] : 256);
        const std::size_t at = std::size_t(uint32_t(le32(file, entry + 12)));
        if (pngSize(file, at, extent) || at > file.size() || file.size() - at < 12)
            continue;
        const int64_t width = le32(file, at + 4), height = le32(file, at + 8);
        extent.widen(width < 0 ? -width : width, (height < 0 ? -height : height) / 2);
    }
    return true;
}

// The entries of fixed types are at most 128 x 128; those holding a PNG
// are as large as its header says.
bool icnsSize(Bytes file, Extent& extent) {
    if (!startsWith(file, 0, "icns") || file.size() < 8)
        return false;
    std::size_t at = 8;
    while (at <= file.size() && file.size() - at >= 8) {
        const auto length = std::size_t(be32(file, at + 4));
        if (length < 8)
            break;
        extent.widen(128, 128);
        pngSize(file, at + 8, extent);
        if (length > file.size() - at)
            break;
        at += length;
    }
    return true;
}

bool mngSize(Bytes file, Extent& extent) {
    if (!startsWith(file, 0, std::string_view("\x8aMNG\r\n\x1a\n", 8)) ||
        !startsWith(file, 12, "MHDR") || file.size() < 24)
        return false;
    extent.widen(be32(file, 16), be32(file, 20));
    return true;
}

} // namespace

PictureSize containerPictureSize(std::span<const uint8_t> file) {
    Extent extent;
    if (gifSize(file, extent) || icoSize(file, extent) || icnsSize(file, extent) ||
        mngSize(file, extent)) {
        // Past what a side can be, the pixel limit refuses it all the same.
        constexpr int64_t kSide = INT32_MAX;
        return PictureSize{int32_t(std::min(extent.width, kSide)),
                           int32_t(std::min(extent.height, kSide))};
    }
    return {};
}

bool hasSignatureOf(std::span<const uint8_t> file, std::string_view format) {
    if (format == "gif")
        return startsWith(file, 0, "GIF87a") || startsWith(file, 0, "GIF89a");
    if (format == "xpm") // as Qt's own reader tells one by its content
        return startsWith(file, 0, "/* XPM");
    return true;
}

} // namespace zuv
