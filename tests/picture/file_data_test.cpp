// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files are mapped, not copied: the mapping gives the bytes the
// plain read gives, with the same errors, and a file the readers refuse from
// its first bytes is never taken in whole.
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/BmpReader.h"
#include "picture/FileData.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureFile.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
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

// Another program may cut a picture file short while the game reads it
// mapped. Touching a page past the file's new end must not end the game
// with a bus error: the rest reads as zeros, and the load fails as a read
// that stops part-way does, whatever the reader made of the zeros.
TEST(FileData, AFileCutShortWhileItIsReadFailsAsAStreamReadError) {
    TempDir dir;
    zuv::test::TempFolder jpegs;
    const Bitmap pattern = zuv::test::testPattern(300, 200); // 180 KB as BMP
    const std::string bmp = dir.write("p.bmp", zuv::test::bmp24(pattern));
    const std::string jpg = zuv::test::makeJpeg(jpegs, "p", pattern, "-quality 100");
    const auto readBmpFile = [](std::span<const uint8_t> bytes) { return readBmp(bytes); };
    const auto decodeJpegFile = [](std::span<const uint8_t> bytes) { return decodeJpeg(bytes); };
    const struct {
        const char* name;
        std::string path;
        Bitmap (*read)(std::span<const uint8_t>);
        uint64_t cutTo; // or the file left whole
    } cases[] = {
        {"BMP left whole", bmp, +readBmpFile, UINT64_MAX},
        {"BMP cut to one page", bmp, +readBmpFile, 4096},
        {"BMP cut to nothing", bmp, +readBmpFile, 0},
        {"JPEG cut to one page", jpg, +decodeJpegFile, 4096},
        {"JPEG cut to nothing", jpg, +decodeJpegFile, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> original = zuv::test::bytesOf(c.path);
        const FileBytes file = FileBytes::open(c.path);
        ASSERT_TRUE(file.mapped());
        std::string outcome;
        try {
            readIntact(file, [&](std::span<const uint8_t> bytes) {
                if (c.cutTo != UINT64_MAX)
                    std::filesystem::resize_file(c.path, c.cutTo);
                // The bytes up to the cut are the file's, the rest zeros.
                const std::size_t kept = std::min<std::size_t>(bytes.size(), c.cutTo);
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept),
                                       original.begin()));
                EXPECT_TRUE(std::all_of(bytes.begin() + std::ptrdiff_t(kept), bytes.end(),
                                        [](uint8_t b) { return b == 0; }));
                return c.read(bytes);
            });
            outcome = "picture";
        } catch (const Error& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.cutTo == UINT64_MAX ? "picture" : "Stream read error");
        EXPECT_EQ(file.intact(), c.cutTo == UINT64_MAX);
        zuv::test::writeBytes(c.path, original);
    }
}

// A bus error of anything else still ends the program, as it did before the
// game watched its own mappings.
TEST(FileDataDeathTest, ABusErrorOutsideAPictureFileStillEndsTheProgram) {
    TempDir dir;
    const std::string path = dir.write("other.bin", std::vector<uint8_t>(8192, 1));
    const FileBytes watched = FileBytes::open(path); // the watch is in place
    ASSERT_TRUE(watched.mapped());
    EXPECT_DEATH(
        {
            const std::string other = dir.write("unwatched.bin", std::vector<uint8_t>(8192, 1));
            const int fd = ::open(other.c_str(), O_RDONLY);
            auto* p = static_cast<volatile const uint8_t*>(
                ::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0));
            std::filesystem::resize_file(other, 0);
            (void)p[4096];
        },
        "");
}
