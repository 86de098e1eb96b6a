// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zuv {

// The few file operations the game's own files are kept with, one call per
// step that can fail on its own, so that a test can put a failure or the
// death of the program at any one of them. Each returns 0 or an errno value
// (the descriptor-making calls a descriptor, or minus an errno value).
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The whole file into `text`; ENOENT when there is none, EFBIG when it
    // holds more than `limit` bytes (then `text` is left empty).
    virtual int readFile(const std::string& path, std::string& text, size_t limit) = 0;
    // Opens `path` for writing, emptied, made when missing; never through a
    // symbolic link.
    virtual int openForWriting(const std::string& path) = 0;
    virtual int writeAll(int fd, const char* data, size_t size) = 0;
    virtual int syncFile(int fd) = 0;
    virtual int closeFile(int fd) = 0;
    // Replaces `to` with `from` in one step.
    virtual int renameFile(const std::string& from, const std::string& to) = 0;
    // Makes the folder's entries (a rename) last across a power cut.
    virtual int syncFolder(const std::string& folder) = 0;
    virtual int removeFile(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // The folder and its parents, where missing.
    virtual int makeFolders(const std::string& folder) = 0;
    // Waits for and takes an exclusive lock on `path` (made when missing),
    // held by every copy of the game that takes it, until unlockFile.
    virtual int lockFile(const std::string& path) = 0;
    virtual void unlockFile(int fd) = 0;
    // Seconds since 1970 (UTC): the time stamp of a file kept aside.
    virtual int64_t now() = 0;
};

// The real thing, on POSIX calls.
class PosixFileSystem : public FileSystem {
public:
    int readFile(const std::string& path, std::string& text, size_t limit) override;
    int openForWriting(const std::string& path) override;
    int writeAll(int fd, const char* data, size_t size) override;
    int syncFile(int fd) override;
    int closeFile(int fd) override;
    int renameFile(const std::string& from, const std::string& to) override;
    int syncFolder(const std::string& folder) override;
    int removeFile(const std::string& path) override;
    bool exists(const std::string& path) override;
    int makeFolders(const std::string& folder) override;
    int lockFile(const std::string& path) override;
    void unlockFile(int fd) override;
    int64_t now() override;
};

} // namespace zuv
