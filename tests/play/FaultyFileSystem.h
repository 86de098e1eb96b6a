// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "play/FileSystem.h"

#include <cerrno>
#include <string>

namespace zuv::test {

// The real file system with one step made to go wrong: the step numbered
// `faultAt` (counting every call that changes the disk, from 0) either
// fails with EIO and the program goes on (Fail), or the program dies there
// (Kill): a write puts half its bytes down, and from then on nothing touches
// the disk again, as after a kill or a power cut. Descriptors are still
// closed and locks given up, as the system does for a dead process.
class FaultyFileSystem : public FileSystem {
public:
    enum class Mode { Fail, Kill };
    FaultyFileSystem(int faultAt, Mode mode) : faultAt_(faultAt), mode_(mode) {}
    FaultyFileSystem() : faultAt_(-1), mode_(Mode::Fail) {}

    int steps() const { return step_; }
    bool dead() const { return dead_; }
    int64_t clock = 1'800'000'000; // 2027-01-15 08:00:00 UTC

    int readFile(const std::string& path, std::string& text, size_t limit) override {
        if (dead_)
            return EIO;
        return real_.readFile(path, text, limit);
    }
    int openForWriting(const std::string& path) override {
        if (const int error = fault(); error != 0)
            return -error;
        return real_.openForWriting(path);
    }
    int writeAll(int fd, const char* data, size_t size) override {
        if (dead_)
            return EIO;
        if (isFault()) {
            if (mode_ == Mode::Kill)
                real_.writeAll(fd, data, size / 2);
            return die();
        }
        return real_.writeAll(fd, data, size);
    }
    int syncFile(int fd) override {
        if (const int error = fault(); error != 0)
            return error;
        return real_.syncFile(fd);
    }
    int closeFile(int fd) override {
        const int error = fault();
        const int closed = real_.closeFile(fd);
        return error != 0 ? error : closed;
    }
    int renameFile(const std::string& from, const std::string& to) override {
        if (const int error = fault(); error != 0)
            return error;
        return real_.renameFile(from, to);
    }
    int syncFolder(const std::string& folder) override {
        if (const int error = fault(); error != 0)
            return error;
        return real_.syncFolder(folder);
    }
    int removeFile(const std::string& path) override {
        if (const int error = fault(); error != 0)
            return error;
        return real_.removeFile(path);
    }
    bool exists(const std::string& path) override { return !dead_ && real_.exists(path); }
    int makeFolders(const std::string& folder) override {
        if (const int error = fault(); error != 0)
            return error;
        return real_.makeFolders(folder);
    }
    int lockFile(const std::string& path) override {
        if (const int error = fault(); error != 0)
            return -error;
        return real_.lockFile(path);
    }
    void unlockFile(int fd) override { real_.unlockFile(fd); }
    int64_t now() override { return clock; }

private:
    bool isFault() { return step_++ == faultAt_; }
    int die() {
        if (mode_ == Mode::Kill)
            dead_ = true;
        return EIO;
    }
    // EIO when this step is the faulty one or the program is dead.
    int fault() {
        if (dead_)
            return EIO;
        return isFault() ? die() : 0;
    }

    PosixFileSystem real_;
    int faultAt_;
    Mode mode_;
    int step_ = 0;
    bool dead_ = false;
};

} // namespace zuv::test
