// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureId.h"

#include <array>
#include <cstring>
#include <fstream>

namespace zuv {

uint64_t contentHash(const char* data, std::size_t size, uint64_t hash) {
    constexpr uint64_t kPrime = 1099511628211ull;
    // Eight bytes a step: a load hashes the photo's few megabytes before its
    // picture shows, and a byte a step waits on a multiply for every byte.
    // Each step maps the hash one to one, so a file changed in one place
    // always hashes otherwise.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        hash = (hash ^ word) * kPrime;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ uint8_t(data[i])) * kPrime;
    return hash;
}

uint64_t byteHash(const char* data, std::size_t size, uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ uint8_t(data[i])) * 1099511628211ull;
    return hash;
}

std::optional<PictureId> identifyPicture(const std::string& file) {
    return identifyPicture(file, contentHash);
}

std::optional<PictureId> identifyPicture(const std::string& file, ContentHash hashOf) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    PictureId id{file, 0, kHashStart};
    std::array<char, 1 << 16> chunk;
    while (in) {
        in.read(chunk.data(), chunk.size());
        const auto got = std::size_t(in.gcount());
        id.size += got;
        id.hash = hashOf(chunk.data(), got, id.hash);
    }
    // A folder opens on some systems but fails on its first read.
    if (in.bad() || (in.fail() && !in.eof()))
        return std::nullopt;
    return id;
}

} // namespace zuv
