// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileData.h"

#include "board/Bitmap.h"
#include "board/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::vector<uint8_t> readAll(int fd, std::size_t size) {
    std::vector<uint8_t> data(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    if (got != size)
        throw Error("Stream read error");
    return data;
}

} // namespace

FileBytes::~FileBytes() {
    release();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)), copy_(std::move(other.copy_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        copy_ = std::move(other.copy_);
    }
    return *this;
}

void FileBytes::release() {
    if (mapped_)
        ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_.clear();
}

FileBytes FileBytes::open(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    FileBytes out;
    if (size == 0)
        return out; // nothing to map
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (p == MAP_FAILED) {
        // A file system that can't map: read it as before.
        out.copy_ = readAll(file.fd, size);
        out.data_ = out.copy_.data();
        out.size_ = size;
        return out;
    }
    // The readers go through the file from its start to its end.
    ::madvise(p, size, MADV_SEQUENTIAL);
    out.data_ = static_cast<const uint8_t*>(p);
    out.size_ = size;
    out.mapped_ = true;
    return out;
}

FileBytes FileBytes::read(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    FileBytes out;
    out.copy_ = readAll(file.fd, size);
    out.data_ = out.copy_.data();
    out.size_ = size;
    return out;
}

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    return readAll(file.fd, size);
}

} // namespace zuv
