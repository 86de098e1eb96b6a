// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

namespace {

int openRead(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads at most limit + 1 bytes, so a file that grows while it is read is
// still caught as too large.
int readAll(int fd, std::string& text, size_t limit) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (text.size() + size_t(n) > limit) {
            text.clear();
            return EFBIG;
        }
        text.append(buffer, size_t(n));
    }
}

} // namespace

int PosixFileSystem::readFile(const std::string& path, std::string& text, size_t limit) {
    text.clear();
    const int fd = openRead(path);
    if (fd < 0)
        return errno;
    struct stat info {};
    int result = ::fstat(fd, &info) != 0 ? errno : 0;
    // A pipe or a device named like the file must not hang or feed the game.
    if (result == 0 && !S_ISREG(info.st_mode))
        result = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (result == 0)
        result = readAll(fd, text, limit);
    ::close(fd);
    return result;
}

int PosixFileSystem::openForWriting(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

int PosixFileSystem::writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

int PosixFileSystem::syncFile(int fd) {
    return ::fsync(fd) != 0 ? errno : 0;
}

int PosixFileSystem::closeFile(int fd) {
    return ::close(fd) != 0 ? errno : 0;
}

int PosixFileSystem::renameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int PosixFileSystem::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return result;
}

int PosixFileSystem::removeFile(const std::string& path) {
    return ::unlink(path.c_str()) != 0 ? errno : 0;
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

int PosixFileSystem::makeFolders(const std::string& folder) {
    // Each parent in turn, as mkdir -p does; the folders are the player's
    // own, so they get mode 0700 as the XDG folders do.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (end == std::string::npos)
            break;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int PosixFileSystem::lockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return -errno;
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

void PosixFileSystem::unlockFile(int fd) {
    // Closing the only descriptor of the lock's open file gives the lock up.
    ::close(fd);
}

int64_t PosixFileSystem::now() {
    return int64_t(std::time(nullptr));
}

} // namespace zuv
