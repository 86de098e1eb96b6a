// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for tests that make JPEG files with libjpeg-turbo's own cjpeg and
// read them back with its djpeg, so the game's decoder can be held against
// the library's reference programs.

#include "board/Bitmap.h"
#include "picture/FileData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zuv::test {

// A folder of the test's own under the build tree's test folder, removed
// again when the test ends. The process id keeps tests that ctest runs side
// by side apart.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::path(ZUV_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line; the exit code, or -1 when it didn't exit.
inline int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<uint8_t> bytesOf(const std::string& path) {
    return readWholeFile(path);
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A binary PNM (P5 gray or P6 colour, maxval 255) as djpeg writes it.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples; // rows top-down, channels interleaved

    const uint8_t* at(int x, int y) const {
        return &samples[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * channels];
    }
};

inline Pnm readPnm(const std::string& path) {
    const std::vector<uint8_t> bytes = bytesOf(path);
    Pnm pnm;
    std::size_t pos = 0;
    auto number = [&] {
        while (pos < bytes.size() && std::isspace(bytes[pos]))
            ++pos;
        int n = 0;
        while (pos < bytes.size() && std::isdigit(bytes[pos]))
            n = n * 10 + (bytes[pos++] - '0');
        return n;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return pnm;
    pnm.channels = bytes[1] == '5' ? 1 : 3;
    pos = 2;
    pnm.width = number();
    pnm.height = number();
    const int maxval = number();
    ++pos; // the one whitespace byte before the samples
    const std::size_t size = std::size_t(pnm.width) * pnm.height * pnm.channels;
    if (maxval != 255 || bytes.size() - pos != size)
        return Pnm{};
    pnm.samples.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.end());
    return pnm;
}

inline void writePpm(const std::string& path, const Bitmap& picture) {
    std::vector<uint8_t> bytes;
    const std::string header = "P6\n" + std::to_string(picture.width()) + " " +
                               std::to_string(picture.height()) + "\n255\n";
    bytes.assign(header.begin(), header.end());
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            const Rgb c = picture.pixel(x, y);
            bytes.push_back(uint8_t(c >> 16));
            bytes.push_back(uint8_t(c >> 8));
            bytes.push_back(uint8_t(c));
        }
    writeBytes(path, bytes);
}

// Smooth gradients crossed by hard edges, every pixel its own colour: the
// gradients give the chroma upsampling something to interpolate, the edges
// something to ring on, and odd sizes leave partial blocks at the borders.
inline Bitmap testPattern(int32_t width, int32_t height) {
    Bitmap b = Bitmap::uninitialised(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool inDisc =
                (2 * x - width) * (2 * x - width) + (2 * y - height) * (2 * y - height) <
                (height * height) / 3;
            const bool stripe = (x / 5) % 2 == 0;
            const uint8_t r = uint8_t(x * 255 / std::max(1, width - 1));
            const uint8_t g = uint8_t(y * 255 / std::max(1, height - 1));
            const uint8_t blue = uint8_t(inDisc ? 255 - r : (stripe ? 30 : 200) + (x + y) % 7);
            b.setPixel(x, y, rgb(inDisc ? 255 - g : r, g, blue));
        }
    return b;
}

// Writes the pattern as PPM and compresses it with cjpeg and `options`;
// returns the JPEG file's path.
inline std::string makeJpeg(const TempFolder& dir, const std::string& name, const Bitmap& picture,
                            const std::string& options) {
    const std::string ppm = dir.file(name + ".ppm");
    const std::string jpg = dir.file(name + ".jpg");
    writePpm(ppm, picture);
    EXPECT_EQ(run("cjpeg " + options + " -outfile " + quoted(jpg) + " " + quoted(ppm)), 0)
        << "cjpeg (libjpeg-turbo-progs) " << options;
    return jpg;
}

// djpeg's picture of `jpg` with `options`; djpeg exits 2 after warnings,
// which a damaged file gives, and still writes its picture.
inline Pnm djpeg(const TempFolder& dir, const std::string& jpg, const std::string& options) {
    const std::string out = dir.file("djpeg-out.pnm");
    const int rc = run("djpeg " + options + " -outfile " + quoted(out) + " " + quoted(jpg));
    EXPECT_TRUE(rc == 0 || rc == 2) << "djpeg (libjpeg-turbo-progs) " << options << " gave " << rc;
    return readPnm(out);
}

// Every pixel of `picture` equals djpeg's, byte for byte; a gray reference
// must come out with R = G = B. Reports the first few differences.
inline ::testing::AssertionResult samePixels(const Bitmap& picture, const Pnm& reference) {
    if (reference.samples.empty())
        return ::testing::AssertionFailure() << "no reference picture";
    if (picture.width() != reference.width || picture.height() != reference.height)
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height() << ", djpeg "
               << reference.width << "x" << reference.height;
    int differences = 0;
    auto failure = ::testing::AssertionFailure();
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const uint8_t* s = reference.at(x, y);
            const Rgb want =
                reference.channels == 1 ? rgb(s[0], s[0], s[0]) : rgb(s[0], s[1], s[2]);
            const Rgb got = picture.pixel(x, y);
            if (got != want && differences++ < 5) {
                char text[80];
                std::snprintf(text, sizeof text, " (%d,%d): %08X, djpeg %08X;", x, y, unsigned(got),
                              unsigned(want));
                failure << text;
            }
        }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << " " << differences << " pixels differ";
}

// Writes width and height into the first start-of-frame segment.
inline void setFrameSize(std::vector<uint8_t>& jpg, uint16_t width, uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            jpg[i + 5] = uint8_t(height >> 8);
            jpg[i + 6] = uint8_t(height);
            jpg[i + 7] = uint8_t(width >> 8);
            jpg[i + 8] = uint8_t(width);
            return;
        }
    FAIL() << "no frame header";
}

// A baseline file cut inside its scan and followed by a second scan's
// header: the library decodes the rows (the rest grey) and only then stops
// with an error, a single-scan file having no second scan.
inline std::vector<uint8_t> failingAfterRows(const std::vector<uint8_t>& jpg) {
    std::size_t sos = 2;
    while (sos + 3 < jpg.size() && !(jpg[sos] == 0xFF && jpg[sos + 1] == 0xDA))
        ++sos;
    EXPECT_LT(sos + 3, jpg.size()) << "no scan header";
    if (sos + 3 >= jpg.size())
        return jpg;
    const std::size_t data = sos + 2 + ((std::size_t(jpg[sos + 2]) << 8) | jpg[sos + 3]);
    const auto at = [&](std::size_t i) { return jpg.begin() + std::ptrdiff_t(i); };
    std::vector<uint8_t> out(jpg.begin(), at(data + (jpg.size() - data) * 6 / 10));
    out.insert(out.end(), at(sos), at(data));
    out.resize(out.size() + 64, 0);
    return out;
}

} // namespace zuv::test
