// SPDX-License-Identifier: GPL-3.0-or-later
// Files made to hurt: the fuzz corpus replayed through the fuzz targets' own
// entry points, and the guards that fuzzing led to, each shown on a file
// made for it.

#include "../../fuzz/PictureFuzzing.h"
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/JpegDecoder.h"
#include "picture/Preview.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zuv {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The corpus: every seed and every file the fuzzers found must come out as a
// picture or as the game's error, whichever way it is read.

std::vector<fs::path> corpusFiles(const std::string& kind) {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZUV_SOURCE_DIR) / "fuzz/corpus" / kind))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

using FuzzEntry = bool (*)(fuzz::Bytes, const fuzz::Options&);

void replay(const std::string& kind, FuzzEntry entry, std::size_t seeds = 20) {
    const std::vector<fs::path> files = corpusFiles(kind);
    ASSERT_GE(files.size(), seeds) << "the " << kind << " corpus is missing";
    test::TempDir dir;
    fuzz::Options options; // no size cut: every file is read
    options.previewStem = (dir.path() / "preview").string();
    for (const fs::path& file : files) {
        const std::vector<uint8_t> bytes = test::bytesOf(file.string());
        try {
            EXPECT_TRUE(entry(bytes, options)) << file.filename();
        } catch (const std::exception& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
}

TEST(FuzzCorpus, EveryBitmapIsAPictureOrAnError) {
    replay("bmp", fuzz::fuzzBmp);
}

TEST(FuzzCorpus, EveryJpegIsAPictureOrAnError) {
    replay("jpeg", fuzz::fuzzJpeg);
}

TEST(FuzzCorpus, EveryPngIsAPictureOrAnError) {
    replay("png", fuzz::fuzzPng);
}

TEST(FuzzCorpus, EveryHeifIsAPictureOrAnError) {
    replay("heif", fuzz::fuzzHeif, 11);
}

// ---------------------------------------------------------------------------
// JPEG guards

std::string outcome(const std::function<Bitmap()>& decode) {
    try {
        decode();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

std::vector<uint8_t> smallJpeg(const test::TempFolder& dir, const std::string& options) {
    return test::bytesOf(test::makeJpeg(dir, "small", test::testPattern(32, 24), options));
}

// Shrinking while decoding saves the output, not the work: the library
// still decodes every block at full size. So the preview refuses what the
// game refuses, instead of spending seconds and gigabytes on a file that
// only claims a huge picture.
TEST(JpegGuards, PreviewRefusesAPictureThePixelLimitRefuses) {
    test::TempFolder dir;
    for (const char* options : {"-sample 2x2", "-progressive"}) {
        std::vector<uint8_t> jpg = smallJpeg(dir, options);
        test::setFrameSize(jpg, 60000, 60000); // 1/8 of it would be within the limit
        EXPECT_EQ(outcome([&] { return decodeJpegReduced(jpg, 200, 200); }), kOutOfMemory)
            << options;
        const std::string path = dir.file("huge.jpg");
        test::writeBytes(path, jpg);
        EXPECT_EQ(outcome([&] { return decodePreview(path, 200, 200); }), kOutOfMemory) << options;
    }
}

// The library's own copies of the whole picture count against the limit
// together with the picture: each case below is within the pixel limit by
// its pixels alone, and within it by the library's share alone.
TEST(JpegGuards, LibraryMemorySharesThePixelLimit) {
    test::TempFolder dir;
    struct Case {
        const char* options;
        uint16_t side;
        int screenBits;
        const char* what;
    };
    const Case cases[] = {
        // 784 MB of pixels and 588 MB of coefficients (3 bytes a pixel at 4:2:0)
        {"-progressive -sample 2x2", 14000, 24, "progressive coefficients"},
        // 676 MB of pixels and 507 MB for the two-pass quantiser's copy
        {"-sample 2x2", 13000, 8, "the quantiser's copy"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> jpg = smallJpeg(dir, c.options);
        test::setFrameSize(jpg, c.side, c.side);
        EXPECT_EQ(outcome([&] { return decodeJpeg(jpg, c.screenBits); }), kOutOfMemory) << c.what;
        // The preview refuses what the load refuses, though its shrunk
        // picture would leave the library room; and before decoding anything.
        if (c.screenBits == 24) {
            const std::string file = dir.file("limit.jpg");
            test::writeBytes(file, jpg);
            EXPECT_EQ(outcome([&] { return decodeJpegReduced(jpg, 200, 200); }), kOutOfMemory)
                << c.what;
            EXPECT_EQ(outcome([&] { return decodePreview(file, 200, 200); }), kOutOfMemory)
                << c.what;
        }
    }
    // The coefficients alone pass the limit: the shrunk preview is refused too.
    std::vector<uint8_t> jpg = smallJpeg(dir, "-progressive -sample 1x1");
    test::setFrameSize(jpg, 16000, 16000); // 6 bytes a pixel
    EXPECT_EQ(outcome([&] { return decodeJpegReduced(jpg, 200, 200); }), kOutOfMemory);
}

// Where the scans of a JPEG file start: each start-of-scan marker's offset,
// and the end of the file's last scan (its end-of-image marker).
struct Scans {
    std::vector<std::size_t> starts;
    std::size_t end = 0;
};

Scans scansOf(const std::vector<uint8_t>& jpg) {
    Scans s;
    std::size_t i = 2;
    while (i + 4 <= jpg.size()) {
        const uint8_t marker = jpg[i + 1];
        if (marker == 0xD9) {
            s.end = i;
            break;
        }
        const std::size_t length = std::size_t(jpg[i + 2]) << 8 | jpg[i + 3];
        if (marker == 0xDA)
            s.starts.push_back(i);
        i += 2 + length;
        if (marker == 0xDA) // entropy-coded data up to the next marker
            while (i + 1 < jpg.size() &&
                   !(jpg[i] == 0xFF && jpg[i + 1] != 0 && (jpg[i + 1] & 0xF8) != 0xD0))
                ++i;
    }
    return s;
}

// A progressive file with `copies` empty copies of its last scan's header
// put in before that scan: they change no coefficient, but each one costs
// the decoder a pass over the picture.
std::vector<uint8_t> withEmptyScans(const std::vector<uint8_t>& jpg, int copies) {
    const Scans s = scansOf(jpg);
    const std::size_t last = s.starts.back();
    const std::size_t headerLength = 2 + (std::size_t(jpg[last + 2]) << 8 | jpg[last + 3]);
    std::vector<uint8_t> out(jpg.begin(), jpg.begin() + std::ptrdiff_t(last));
    for (int k = 0; k < copies; ++k)
        out.insert(out.end(), jpg.begin() + std::ptrdiff_t(last),
                   jpg.begin() + std::ptrdiff_t(last + headerLength));
    out.insert(out.end(), jpg.begin() + std::ptrdiff_t(last), jpg.end());
    return out;
}

// The same file with its last scan left out.
std::vector<uint8_t> withoutLastScan(const std::vector<uint8_t>& jpg) {
    const Scans s = scansOf(jpg);
    std::vector<uint8_t> out(jpg.begin(), jpg.begin() + std::ptrdiff_t(s.starts.back()));
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A few bytes a scan, a pass over every block for each: without a limit a
// file of some kilobytes keeps the decoder busy for minutes. A hundred scans
// are read; what follows counts as missing, as in a truncated file.
TEST(JpegGuards, ScansPastTheHundredthAreLeftUnread) {
    test::TempFolder dir;
    const std::vector<uint8_t> jpg =
        test::bytesOf(test::makeJpeg(dir, "p", test::testPattern(67, 45), "-progressive"));
    const int real = int(scansOf(jpg).starts.size());
    ASSERT_GE(real, 5);
    const Bitmap whole = decodeJpeg(jpg);

    // The last scan is the hundredth: all of it counts.
    EXPECT_EQ(decodeJpeg(withEmptyScans(jpg, 100 - real)), whole);

    // The last scan is the hundred-and-first: as good as not there.
    const std::vector<uint8_t> over = withEmptyScans(jpg, 101 - real);
    const Bitmap cut = decodeJpeg(over);
    EXPECT_EQ(cut, decodeJpeg(withoutLastScan(over)));
    EXPECT_NE(cut, whole);
    EXPECT_EQ(decodeJpeg(withEmptyScans(jpg, 5000)), decodeJpeg(withoutLastScan(over)))
        << "every scan past the hundredth is left out";
}

} // namespace
} // namespace zuv
