// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zuv {

// What names a game's picture without keeping its pixels: the file's name,
// and its size and a hash of its bytes to tell that it is still the same
// file. A game on no picture has an empty name.
struct PictureId {
    std::string file;
    uint64_t size = 0;
    uint64_t hash = 0;

    friend bool operator==(const PictureId&, const PictureId&) = default;
};

// Where a hash of no bytes starts (FNV-1a's offset basis).
inline constexpr uint64_t kHashStart = 14695981039346656037ull;

using ContentHash = uint64_t (*)(const char* data, std::size_t size, uint64_t hash);

// The identity of the file as it is now; nothing when it can't be read.
std::optional<PictureId> identifyPicture(const std::string& file);

// A 64-bit FNV-1a-like hash of bytes, eight at a time, continuing from
// `hash`; the bytes split into pieces whose lengths but the last are
// multiples of eight hash as they do whole.
uint64_t contentHash(const char* data, std::size_t size, uint64_t hash = kHashStart);

// 64-bit FNV-1a a byte at a time: the hash that game files of version 1
// hold, read again only to carry such a file over.
uint64_t byteHash(const char* data, std::size_t size, uint64_t hash = kHashStart);

// The identity by another hash.
std::optional<PictureId> identifyPicture(const std::string& file, ContentHash hashOf);

} // namespace zuv
