// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zuv {

// A file's content, read into memory of its own.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;

    std::span<const uint8_t> bytes() const { return {data.get(), size}; }
};

// Looks at the first bytes of a file larger than them and throws to refuse
// it before the rest is read.
using StartCheck = std::function<void(std::span<const uint8_t> start)>;

// Reads a file in two goes where it is larger than `startBytes`: that many
// bytes first, which `check` sees, then the rest, so that a file refused
// from its start is never read whole. Throws zuv::Error("Cannot open file
// NAME") when the file cannot be opened or is no regular file, "Out of
// memory" when it is larger than the pixel limit, and "Stream read error"
// when reading it fails part-way or it turns out shorter than it was.
FileBytes readFile(const std::string& path, std::size_t startBytes, const StartCheck& check);

// The whole content of a file, with readFile's errors.
std::vector<uint8_t> readWholeFile(const std::string& path);

// True for an existing file that is not a folder.
bool isExistingFile(const std::string& path);

} // namespace zuv
