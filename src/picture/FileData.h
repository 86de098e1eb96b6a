// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zuv {

// A file's bytes, mapped read-only where the system can map the file, read
// into memory where it can't. Pages of a mapping are read only when first
// touched, so a reader that refuses a file from its first bytes never takes
// in the rest.
//
// Another program may cut the file short while it is mapped. Touching a
// page past its new end would then stop the game with a bus error; instead
// the rest of the mapping reads as zeros from there on, and intact() says
// so. Read a mapped file through readIntact, which turns that into the
// error of a read that failed part-way.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    bool mapped() const { return mapped_; }
    // False once the file was found shorter than its mapping: what was read
    // past its new end were zeros, not the file.
    bool intact() const;

    // The whole content of a file, mapped or read; throws as readWholeFile.
    static FileBytes open(const std::string& path);
    // The same read into memory, never mapped: what open falls back to.
    static FileBytes read(const std::string& path);

private:
    void release();

    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    int watch_ = -1; // the mapping's entry among the watched ones, or -1
    std::vector<uint8_t> copy_;
};

// read(file.bytes())'s result; but "Stream read error" wherever the file was
// cut short under the mapping, whatever read made of the zeros it met, an
// error of its own included.
template <typename Read> auto readIntact(const FileBytes& file, Read&& read) {
    try {
        auto result = std::forward<Read>(read)(file.bytes());
        if (!file.intact())
            throw Error(kStreamReadError);
        return result;
    } catch (...) {
        if (!file.intact())
            throw Error(kStreamReadError);
        throw;
    }
}

// The whole content of a file. Throws zuv::Error("Cannot open file NAME")
// when the file cannot be opened or is no regular file, "Out of memory" when
// it is larger than the pixel limit, and "Stream read error" when reading
// it fails part-way.
std::vector<uint8_t> readWholeFile(const std::string& path);

// True for an existing file that is not a folder.
bool isExistingFile(const std::string& path);

} // namespace zuv
