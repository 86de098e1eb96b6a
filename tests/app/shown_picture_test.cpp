// A load's rows into the game's two copies and the reduced view at once:
// the same pixels as reading the picture whole and reducing it afterwards,
// and nothing handed back when the file fails after its rows began.
#include "app/ShownPicture.h"
#include "board/Error.h"
#include "picture/JpegTestFiles.h"
#include "picture/PictureFile.h"

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuv::test;

namespace {

struct ShownCase {
    const char* name;
    const char* cjpeg;
    int screenBits;
    QSize view; // the view chosen for the picture
    friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }
};

const ShownCase kShownCases[] = {
    {"Jpeg420Reduced", "-sample 2x2", 24, QSize(300, 211)},
    {"GrayReduced", "-grayscale", 24, QSize(97, 64)},
    {"Jpeg420On8BitScreenReduced", "-sample 2x2", 8, QSize(451, 317)},
    {"OnlyNarrower", "-sample 2x2", 24, QSize(600, 703)},
    {"PixelForPixel", "-sample 2x2", 24, QSize(1001, 703)},
};

class ShownPictureLoad : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownPictureLoad, EqualsThePictureReadWholeAndReducedAfterwards) {
    const ShownCase& c = GetParam();
    TempFolder dir;
    const std::string file = makeJpeg(dir, "photo", testPattern(1001, 703), c.cjpeg);
    QSize askedFor;

    const ShownPicture shown = loadShownPicture(file, c.screenBits, [&](int32_t w, int32_t h) {
        askedFor = QSize(w, h);
        return c.view;
    });

    const Bitmap whole = loadPictureFile(file, c.screenBits);
    EXPECT_EQ(askedFor, QSize(1001, 703));
    EXPECT_TRUE(shown.copies.source == whole);
    EXPECT_TRUE(shown.copies.canvas == whole);
    const bool reduced = c.view != QSize(whole.width(), whole.height());
    ASSERT_EQ(shown.view.has_value(), reduced);
    if (!reduced)
        return;
    ReducedView afterwards;
    afterwards.setSizes(whole.width(), whole.height(), c.view.width(), c.view.height());
    const std::vector<uint8_t> noLines(whole.pixelCount(), 0);
    afterwards.refresh(whole, noLines.data(), Rect{0, 0, c.view.width(), c.view.height()}, 4);
    EXPECT_TRUE(shown.view->bitmap() == afterwards.bitmap());
}

INSTANTIATE_TEST_SUITE_P(Files, ShownPictureLoad, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The reducing thread is stopped and nothing comes back; the error is the
// whole read's.
TEST(ShownPictureErrors, AFileFailingAfterItsRowsThrowsAsTheWholeRead) {
    TempFolder dir;
    const std::string good = makeJpeg(dir, "photo", testPattern(1001, 703), "-sample 2x2");
    const std::string bad = dir.file("bad.jpg");
    writeBytes(bad, failingAfterRows(bytesOf(good)));
    std::string wholeError, shownError;
    try {
        loadPictureFile(bad);
    } catch (const Error& e) {
        wholeError = e.what();
    }
    try {
        loadShownPicture(bad, 24, [](int32_t, int32_t) { return QSize(100, 70); });
    } catch (const Error& e) {
        shownError = e.what();
    }
    EXPECT_NE(wholeError, "");
    EXPECT_EQ(shownError, wholeError);
}

} // namespace
