// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// PNG files written byte by byte: a header chunk stating any size, and a few
// bytes of image data, so that a file of some 80 bytes claims a picture of
// billions of pixels.

#include <cstdint>
#include <vector>

namespace zuv::test {

inline uint32_t pngCrc(const std::vector<uint8_t>& bytes, std::size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putPngNumber(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(v >> shift));
}

inline void putPngChunk(std::vector<uint8_t>& png, const char* type,
                        const std::vector<uint8_t>& data) {
    putPngNumber(png, uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putPngNumber(png, pngCrc(png, start));
}

// An 8-bit RGB file stating width × height, whose data is 16 zero bytes in
// one stored deflate block: a row of filter bytes and black pixels, cut
// short for any picture wider than 4 pixels.
inline std::vector<uint8_t> pngStating(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putPngNumber(header, width);
    putPngNumber(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    putPngChunk(png, "IHDR", header);
    constexpr uint8_t kData = 16;
    std::vector<uint8_t> stream = {0x78, 0x01, 0x01, kData, 0, uint8_t(~kData), 0xFF};
    stream.resize(stream.size() + kData, 0);
    putPngNumber(stream, uint32_t(kData) << 16 | 1); // Adler-32 of zero bytes
    putPngChunk(png, "IDAT", stream);
    putPngChunk(png, "IEND", {});
    return png;
}

} // namespace zuv::test
