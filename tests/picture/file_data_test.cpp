// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files are mapped, not copied: the mapping gives the bytes the
// plain read gives, with the same errors, and a file the readers refuse from
// its first bytes is never taken in whole.
#include "board/Error.h"
#include "picture/FileData.h"
#include "picture/PictureFile.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zuv;
using zuv::test::TempDir;

namespace {

// A file of `size` zero bytes that takes no room on the disk.
std::string sparseFile(const TempDir& dir, const std::string& name, uint64_t size) {
    const std::string path = dir.write(name, std::vector<uint8_t>{});
    std::filesystem::resize_file(path, size);
    return path;
}

// What a way of reading gives: the bytes, or the error's message.
template <typename Read> std::string outcome(Read read, const std::string& path) {
    try {
        const std::vector<uint8_t> bytes = read(path);
        return "bytes:" + std::string(bytes.begin(), bytes.end());
    } catch (const Error& e) {
        return std::string("error:") + e.what();
    }
}

std::vector<uint8_t> viaMapping(const std::string& path) {
    const FileBytes f = FileBytes::open(path);
    return {f.bytes().begin(), f.bytes().end()};
}
std::vector<uint8_t> viaRead(const std::string& path) {
    const FileBytes f = FileBytes::read(path);
    EXPECT_FALSE(f.mapped());
    return {f.bytes().begin(), f.bytes().end()};
}

// What the process has taken in so far: bytes read through read() and page
// faults, which a mapping's pages cost when they are touched.
struct Intake {
    uint64_t bytesRead = 0;
    long faults = 0;

    static Intake now() {
        Intake in;
        std::ifstream io("/proc/self/io");
        for (std::string key; io >> key;) {
            uint64_t value = 0;
            io >> value;
            if (key == "rchar:")
                in.bytesRead = value;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        in.faults = usage.ru_minflt + usage.ru_majflt;
        return in;
    }
};

} // namespace

TEST(FileData, MappingGivesWhatReadingGivesWithTheSameErrors) {
    TempDir dir;
    std::vector<uint8_t> picture(100'000);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 7 + i / 251);
    const std::string pipe = dir.folder() + "pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir.folder() + "zero.bmp";
    std::filesystem::create_symlink("/dev/zero", device);
    std::filesystem::create_directory(dir.path() / "folder.bmp");
    const struct {
        const char* name;
        std::string path;
        std::string expected;
    } cases[] = {
        {"a picture's bytes", dir.write("p.bmp", picture),
         "bytes:" + std::string(picture.begin(), picture.end())},
        {"an empty file", dir.write("empty.bmp", std::vector<uint8_t>{}), "bytes:"},
        {"one byte", dir.write("one.bmp", std::vector<uint8_t>{'B'}), "bytes:B"},
        {"1 GiB and a byte", sparseFile(dir, "huge.bmp", (uint64_t(1) << 30) + 1),
         "error:Out of memory"},
        {"no such file", dir.folder() + "missing.bmp",
         "error:Cannot open file " + dir.folder() + "missing.bmp"},
        {"a folder", dir.folder() + "folder.bmp",
         "error:Cannot open file " + dir.folder() + "folder.bmp"},
        {"a pipe", pipe, "error:Cannot open file " + pipe},
        {"a device", device, "error:Cannot open file " + device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(viaMapping, c.path), c.expected);
        EXPECT_EQ(outcome(viaRead, c.path), c.expected);
        EXPECT_EQ(outcome(readWholeFile, c.path), c.expected);
    }
    EXPECT_TRUE(FileBytes::open(dir.folder() + "p.bmp").mapped());
}

TEST(FileData, AJunkFileIsRefusedFromItsFirstBytesWithoutReadingIt) {
    TempDir dir;
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    const struct {
        const char* name;
        std::string error;
    } cases[] = {{"zeros.bmp", "Bitmap image is not valid"}, {"zeros.jpg", "JPEG error #"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = sparseFile(dir, c.name, kGiB);
        const Intake before = Intake::now();
        std::string error;
        try {
            loadPictureFile(path);
        } catch (const Error& e) {
            error = e.what();
        }
        const Intake after = Intake::now();
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // Reading it would take in 1 GiB; touching all its mapped pages
        // would cost tens of thousands of faults.
        EXPECT_LT(after.bytesRead - before.bytesRead, uint64_t(1) << 20);
        EXPECT_LT(after.faults - before.faults, 1000);
    }
}
