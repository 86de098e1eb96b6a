// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureId.h"

#include <array>
#include <fstream>

namespace zuv {

uint64_t contentHash(const char* data, std::size_t size, uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= uint8_t(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<PictureId> identifyPicture(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    PictureId id{file, 0, contentHash(nullptr, 0)};
    std::array<char, 1 << 16> chunk;
    while (in) {
        in.read(chunk.data(), chunk.size());
        const auto got = std::size_t(in.gcount());
        id.size += got;
        id.hash = contentHash(chunk.data(), got, id.hash);
    }
    // A folder opens on some systems but fails on its first read.
    if (in.bad() || (in.fail() && !in.eof()))
        return std::nullopt;
    return id;
}

} // namespace zuv
