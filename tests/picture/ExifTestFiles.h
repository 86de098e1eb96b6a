// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// EXIF blocks written by hand, so that tests can turn a JPEG file the way a
// camera does, and damage the block in exactly one way.

#include <cstdint>
#include <string>
#include <vector>

namespace zuv::test {

// One directory entry; a value of up to four bytes sits in the entry itself.
struct ExifEntry {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 4 LONG
    uint32_t count;
    uint32_t value;
};

inline constexpr uint16_t kOrientationTag = 0x0112;
inline constexpr uint16_t kShort = 3;
inline constexpr uint16_t kLong = 4;

// The content of an APP1 segment: "Exif\0\0", then a TIFF header of the
// given byte order with its first directory at offset 8 holding `ifd0`,
// and, when `ifd1` is not empty, a second directory (the thumbnail's).
inline std::vector<uint8_t> exifBlock(const std::vector<ExifEntry>& ifd0, bool bigEndian = false,
                                      const std::vector<ExifEntry>& ifd1 = {}) {
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    const std::size_t tiff = out.size();
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            out.push_back(uint8_t(v >> shift));
        }
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);
    auto directory = [&](const std::vector<ExifEntry>& entries, bool last) {
        put(uint32_t(entries.size()), 2);
        for (const ExifEntry& e : entries) {
            put(e.tag, 2);
            put(e.type, 2);
            put(e.count, 4);
            if (e.type == kShort) { // left-justified in the four bytes
                put(e.value, 2);
                put(0, 2);
            } else {
                put(e.value, 4);
            }
        }
        const uint32_t next = uint32_t(out.size() - tiff + 4);
        put(last ? 0 : next, 4);
    };
    directory(ifd0, ifd1.empty());
    if (!ifd1.empty())
        directory(ifd1, true);
    return out;
}

inline std::vector<uint8_t> orientationBlock(uint16_t value, bool bigEndian = false) {
    return exifBlock({{kOrientationTag, kShort, 1, value}}, bigEndian);
}

// The JPEG file with an APP1 segment of `content` put in after `skip`
// bytes: 2 puts it right after the start-of-image marker, as cameras do.
inline std::vector<uint8_t> withApp1(const std::vector<uint8_t>& jpg,
                                     const std::vector<uint8_t>& content, std::size_t skip = 2) {
    const std::size_t length = content.size() + 2;
    std::vector<uint8_t> out(jpg.begin(), jpg.begin() + std::ptrdiff_t(skip));
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), content.begin(), content.end());
    out.insert(out.end(), jpg.begin() + std::ptrdiff_t(skip), jpg.end());
    return out;
}

// The jpegtran transformation that shows the stored picture of each
// orientation as it is meant to be seen, and ImageMagick's for the same.
inline const char* jpegtranFor(int orientation) {
    static const char* const kTransform[] = {
        "",           "-flip horizontal", "-rotate 180", "-flip vertical",
        "-transpose", "-rotate 90",       "-transverse", "-rotate 270"};
    return kTransform[orientation - 1];
}
inline const char* convertFor(int orientation) {
    static const char* const kTransform[] = {
        "",           "-flop",      "-rotate 180", "-flip",
        "-transpose", "-rotate 90", "-transverse", "-rotate 270"};
    return kTransform[orientation - 1];
}

} // namespace zuv::test
