// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileData.h"

#include "board/Bitmap.h"
#include "board/Error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

namespace {

// An open file descriptor, closed on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens without waiting (a named pipe or a device must never block the
// game) and returns the file's size after the checks every reader makes.
std::size_t openChecked(const std::string& path, Descriptor& file) {
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Only a regular file holds a picture; a pipe, socket or device would
    // hang the game or feed it without end.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot open file " + path);
    // A picture file larger than the pixel limit can't make a picture that
    // fits it, bar an absurdly compressed one; refuse before reading it.
    if (std::size_t(st.st_size) > kMaxPixelBytes)
        throw Error(kOutOfMemory);
    return std::size_t(st.st_size);
}

// Exactly `count` bytes, or "Stream read error".
void readExactly(int fd, uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, out + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(kStreamReadError);
        got += std::size_t(n);
    }
}

} // namespace

FileBytes readFile(const std::string& path, std::size_t startBytes, const StartCheck& check) {
    Descriptor file;
    FileBytes out;
    out.size = openChecked(path, file);
    if (out.size == 0)
        return out;
    std::vector<uint8_t> start;
    if (out.size > startBytes) {
        // Checked before the whole file's memory is even claimed.
        start.resize(startBytes);
        readExactly(file.fd, start.data(), startBytes);
        check(start);
    }
    out.data.reset(new uint8_t[out.size]);
    std::copy(start.begin(), start.end(), out.data.get());
    readExactly(file.fd, out.data.get() + start.size(), out.size - start.size());
    return out;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    const FileBytes file = readFile(path, SIZE_MAX, {});
    return {file.bytes().begin(), file.bytes().end()};
}

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace zuv
