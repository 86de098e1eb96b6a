// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files are read with plain reads in two goes: the start, which the
// reader checks, then the rest. Both goes give the file's bytes with the
// same errors, and a file the readers refuse from its first bytes is never
// taken in whole.
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/FileData.h"
#include "picture/PictureFile.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace zuv;
using zuv::test::TempDir;

namespace {

// A file of `size` bytes, `head` then zeros, that takes no room on the disk.
std::string sparseFile(const TempDir& dir, const std::string& name, uint64_t size,
                       const std::vector<uint8_t>& head = {}) {
    const std::string path = dir.write(name, head);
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

// Read in two goes, the start 16 bytes; what the check saw comes first.
std::vector<uint8_t> inTwoGoes(const std::string& path) {
    std::vector<uint8_t> seen;
    const FileBytes file = readFile(
        path, 16, [&](std::span<const uint8_t> start) { seen.assign(start.begin(), start.end()); });
    EXPECT_TRUE(seen.empty() || std::equal(seen.begin(), seen.end(), file.bytes().begin()));
    EXPECT_EQ(seen.size(), file.size > 16 ? 16u : 0u);
    return {file.bytes().begin(), file.bytes().end()};
}

// What the process has taken in so far: bytes read through read() and page
// faults, which touching fresh memory costs.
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

std::string loadError(const std::string& path) {
    try {
        loadPictureFile(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// What the reader a name goes to makes of these bytes alone.
std::string readerError(const std::vector<uint8_t>& bytes, const std::string& name) {
    try {
        readPicture(bytes, formatOf(name));
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(FileData, BothWaysOfReadingGiveTheBytesWithTheSameErrors) {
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
        {"as long as the start", dir.write("start.bmp", std::string(16, 'x')),
         "bytes:" + std::string(16, 'x')},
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
        EXPECT_EQ(outcome(inTwoGoes, c.path), c.expected);
        EXPECT_EQ(outcome(readWholeFile, c.path), c.expected);
    }
}

// A junk file of 1 GiB, or a header stating a picture past the limit before
// a gigabyte of nothing, is refused from its start with the reader's own
// message, having read and touched next to nothing of it.
TEST(FileData, AFileRefusedFromItsFirstBytesIsNeverReadWhole) {
    TempDir dir;
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    std::vector<uint8_t> hugeBmp = zuv::test::bmp24(zuv::test::testPattern(2, 2));
    hugeBmp[18] = hugeBmp[22] = 0; // 65536 x 65536: past the pixel limit
    hugeBmp[20] = hugeBmp[24] = 1;
    zuv::test::TempFolder jpegs;
    std::vector<uint8_t> hugeJpeg = zuv::test::bytesOf(
        zuv::test::makeJpeg(jpegs, "huge", zuv::test::testPattern(16, 16), "-quality 90"));
    zuv::test::setFrameSize(hugeJpeg, 60000, 60000);
    const std::vector<uint8_t> zeros(64 << 10);
    const struct {
        const char* name;
        std::vector<uint8_t> head;
        std::string error;
    } cases[] = {
        {"zeros.bmp", {}, "Bitmap image is not valid"},
        {"zeros.jpg", {}, readerError(zeros, "zeros.jpg")},
        {"zeros.png", {}, readerError(zeros, "zeros.png")},
        {"zeros.tif", {}, readerError(zeros, "zeros.tif")},
        {"huge.bmp", hugeBmp, kOutOfMemory},
        {"huge.jpg", hugeJpeg, kOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = sparseFile(dir, c.name, kGiB, c.head);
        const Intake before = Intake::now();
        const std::string error = loadError(path);
        const Intake after = Intake::now();
        EXPECT_EQ(error, c.error);
        EXPECT_NE(error, "");
        // Reading it would take in 1 GiB and fault in its 262 144 pages.
        EXPECT_LT(after.bytesRead - before.bytesRead, uint64_t(1) << 20);
        EXPECT_LT(after.faults - before.faults, 1000);
    }
}

// Another program may cut a picture file short while the game reads it: the
// load fails as a read that stops part-way does.
TEST(FileData, AFileCutShortWhileItIsReadFailsAsAStreamReadError) {
    TempDir dir;
    const std::string path = dir.write("p.bmp", std::vector<uint8_t>(200'000, 7));
    for (const uint64_t cutTo : {uint64_t(0), uint64_t(16), uint64_t(100'000)}) {
        SCOPED_TRACE(cutTo);
        std::string error;
        try {
            readFile(path, 16,
                     [&](std::span<const uint8_t>) { std::filesystem::resize_file(path, cutTo); });
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, kStreamReadError);
        std::filesystem::resize_file(path, 200'000);
    }
}
