// SPDX-License-Identifier: GPL-3.0-or-later
// The reduced view of a canvas: every pixel the area average of what it
// covers, pen lines left out of the average and drawn crisp where their
// pixels' centres fall, and a part refreshed alone equal to the whole.
#include "GameFixture.h"
#include "app/ReducedView.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>

using namespace zuv;
using namespace zuv::test;

namespace {

// One reduction to test: a picture of width by height shown in a view that is no larger than it on
// either side. The name ends up in the test's own name, so it must be unique and made of letters
// and digits.
struct ReductionCase {
    const char* name;
    int32_t width, height, viewWidth, viewHeight;
};

// GoogleTest finds this by argument lookup and prints a failing case by its name instead of its
// raw bytes.
void PrintTo(const ReductionCase& c, std::ostream* os) {
    *os << c.name;
}

// A picture of random colours with pen lines on some rows and columns
// (black, and a red block outline), the mask marking them.
struct LinedPicture {
    Bitmap canvas;
    // One byte per canvas pixel, row by row; 1 marks a pen line. It must stay in step with the
    // canvas, since the expected view tells lines from colours by this mask alone.
    std::vector<uint8_t> lines;

    // The same size and seed give the same picture again, so tests can compare runs. The lines'
    // places depend on the size only, the colours on the seed.
    LinedPicture(int32_t w, int32_t h, uint32_t seed) : canvas(Bitmap::uninitialised(w, h)) {
        std::mt19937 rng(seed);
        lines.assign(canvas.pixelCount(), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                canvas.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
        // Fills columns x0 to x1 - 1 and rows y0 to y1 - 1, setting colour and mask together so
        // they can't disagree. A later call paints over an earlier one.
        auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb c) {
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    canvas.setPixel(x, y, c);
                    lines[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                }
        };
        for (int32_t x = 0; x < w; x += 7)
            line(x, 0, x + 1, h, kBlack);
        for (int32_t y = 0; y < h; y += 5)
            line(0, y, w, y + 1, kBlack);
        // The outline's right and bottom ends are exclusive. For a 30 by 21 picture l = 10, t = 7,
        // r = 16 and b = 11, so it runs round columns 10 to 15 and rows 7 to 10. Drawn after the
        // black grid, it stays red where they cross.
        const int32_t l = w / 3, t = h / 3, r = w / 2 + 1, b = h / 2 + 1;
        line(l, t, r, t + 1, kRed);
        line(l, b - 1, r, b, kRed);
        line(l, t, l + 1, b, kRed);
        line(r - 1, t, r, b, kRed);
    }
};

// The reduction worked out plainly, in floating point.
Bitmap expectedView(const LinedPicture& p, int32_t vw, int32_t vh) {
    const Bitmap& c = p.canvas;
    const int32_t w = c.width(), h = c.height();
    Bitmap out = Bitmap::filled(vw, vh, kWhite);
    // Picture pixels per view pixel, seldom whole: 31 columns shown in 9 give 3.444.
    const double fx = double(w) / vw, fy = double(h) / vh;
    for (int32_t oy = 0; oy < vh; ++oy)
        for (int32_t ox = 0; ox < vw; ++ox) {
            double sum[3] = {0, 0, 0}, total = 0;
            // The picture area under this view pixel, with fractional edges. At 31 to 9, view
            // column 1 covers 3.444 to 6.889, so the loops below visit columns 3 to 6.
            const double x0 = ox * fx, x1 = (ox + 1) * fx, y0 = oy * fy, y1 = (oy + 1) * fy;
            for (int32_t y = int32_t(y0); y < int32_t(std::ceil(y1)); ++y)
                for (int32_t x = int32_t(x0); x < int32_t(std::ceil(x1)); ++x) {
                    // A line adds to neither sum nor total, so it doesn't darken the colours
                    // beside it.
                    if (p.lines[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                        continue;
                    // The overlap of this picture pixel with the area, width times height. In the
                    // example above the widths are 0.556 for column 3, 1 for columns 4 and 5, and
                    // 0.889 for column 6, which add up to 3.444.
                    const double wgt = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                                       (std::min(y1, y + 1.0) - std::max(y0, double(y)));
                    for (int k = 0; k < 3; ++k)
                        sum[k] += wgt * ((c.pixel(x, y) >> (8 * k)) & 0xFF);
                    total += wgt;
                }
            Rgb v = 0xFF000000u;
            // With nothing but lines under the view pixel the total is 0, and the guard avoids
            // dividing by it. The black left here is painted over below, as at least one of those
            // lines has its centre in this pixel.
            for (int k = 0; k < 3; ++k)
                v |= uint32_t(std::lround(total > 0 ? sum[k] / total : 0)) << (8 * k);
            out.setPixel(ox, oy, v);
        }
    // A second pass, because the lines must lie on top of the finished averages.
    std::vector<uint8_t> isLine(out.pixelCount(), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!p.lines[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                continue;
            // The view column holding the centre of picture column x, in whole numbers so that no
            // rounding can move a line. For x = 7 at 31 to 9 it is 15 * 9 / 62 = 2. The 64-bit
            // product keeps large sizes from overflowing.
            const auto ox = int32_t((2 * int64_t(x) + 1) * vw / (2 * int64_t(w)));
            const auto oy = int32_t((2 * int64_t(y) + 1) * vh / (2 * int64_t(h)));
            uint8_t& seen = isLine[std::size_t(oy) * std::size_t(vw) + std::size_t(ox)];
            // Several line pixels can land on one view pixel. The first one always draws, later
            // ones only if they aren't black, so red wins over black whichever comes first.
            if (!seen || c.pixel(x, y) != kBlack)
                out.setPixel(ox, oy, c.pixel(x, y));
            seen = 1;
        }
    return out;
}

// Every pixel within two levels of the plain result (the weights are kept
// in 1/128ths), every line pixel exact.
testing::AssertionResult nearlyEqual(const Bitmap& got, const Bitmap& want) {
    for (int32_t y = 0; y < want.height(); ++y)
        for (int32_t x = 0; x < want.width(); ++x) {
            const Rgb a = got.pixel(x, y), b = want.pixel(x, y);
            // Judged by the expected colour, so a line that came out blurred or shifted fails even
            // when it is off by one level.
            const bool lineColour = b == kBlack || b == kRed;
            // All four bytes are compared, alpha included, each as an int so that the difference
            // can't wrap.
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF));
                if (d > (lineColour ? 0 : 2))
                    return testing::AssertionFailure()
                           << "view pixel (" << x << ", " << y << ") is " << std::hex << a
                           << ", expected " << b;
            }
        }
    return testing::AssertionSuccess();
}

class Reduction : public testing::TestWithParam<ReductionCase> {};

const char* nameOf(ReducedView::Path path) {
    return path == ReducedView::Path::Plain ? "plain" : "SSE2";
}

TEST_P(Reduction, AveragesTheAreaAndDrawsTheLinesCrisp) {
    for (const ReducedView::Path path : ReducedView::paths()) {
        SCOPED_TRACE(nameOf(path));
        const ReductionCase& c = GetParam();
        const LinedPicture p(c.width, c.height, 7);
        ReducedView view;
        view.setPath(path);
        view.setSizes(c.width, c.height, c.viewWidth, c.viewHeight);
        view.refresh(p.canvas, p.lines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
        const Bitmap want = expectedView(p, c.viewWidth, c.viewHeight);
        EXPECT_TRUE(nearlyEqual(view.bitmap(), want));

        // A flat picture stays exactly its colour: no rounding drift.
        Bitmap flat = Bitmap::filled(c.width, c.height, rgb(200, 100, 50));
        const std::vector<uint8_t> none(flat.pixelCount(), 0);
        // The same view is used again, so this also shows that a full refresh replaces what the
        // last one left.
        view.refresh(flat, none.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
        // Compared exactly, not within two levels: weights that didn't add up to their divisor
        // would shift a flat colour.
        EXPECT_EQ(view.bitmap(), Bitmap::filled(c.viewWidth, c.viewHeight, rgb(200, 100, 50)));

        // No mask at all is a mask without lines.
        const std::vector<uint8_t> noLines(p.canvas.pixelCount(), 0);
        // The canvas still has its lines painted, but with an empty mask they are averaged in like
        // any other colour.
        view.refresh(p.canvas, noLines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
        // Kept by value, since the next refresh writes to the view's bitmap.
        const Bitmap unmasked = view.bitmap();
        view.refresh(p.canvas, nullptr, Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
        EXPECT_EQ(view.bitmap(), unmasked);
    }
}

TEST_P(Reduction, EveryPathGivesTheSamePixels) {
    const ReductionCase& c = GetParam();
    const LinedPicture p(c.width, c.height, 11);
    std::optional<Bitmap> first;
    for (const ReducedView::Path path : ReducedView::paths()) {
        ReducedView view;
        view.setPath(path);
        view.setSizes(c.width, c.height, c.viewWidth, c.viewHeight);
        view.refresh(p.canvas, p.lines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
        if (!first)
            first = view.bitmap();
        // The first path is the reference and the match must be exact; the two levels allowed
        // against the floating-point result don't apply between paths.
        EXPECT_EQ(view.bitmap(), *first) << nameOf(path);
    }
}

TEST_P(Reduction, APartRefreshedAloneMatchesTheWhole) {
    const ReductionCase& c = GetParam();
    // The canvas changes in one rectangle, lines and all.
    const LinedPicture before(c.width, c.height, 7), other(c.width, c.height, 8);
    // Starts and ends off the view pixels' edges in most sizes, so some view pixels are only
    // partly changed. For 30 by 21 it spans columns 7 to 17 and rows 4 to 11.
    const Rect changed{c.width / 4, c.height / 5, c.width / 2 + 3, c.height / 2 + 2};
    LinedPicture after = before;
    for (int32_t y = changed.top; y < changed.bottom; ++y)
        for (int32_t x = changed.left; x < changed.right; ++x) {
            after.canvas.setPixel(x, y, other.canvas.pixel(x, y));
            const std::size_t i = std::size_t(y) * std::size_t(c.width) + std::size_t(x);
            after.lines[i] = other.lines[i];
        }
    ReducedView whole, part;
    whole.setSizes(c.width, c.height, c.viewWidth, c.viewHeight);
    part.setSizes(c.width, c.height, c.viewWidth, c.viewHeight);
    whole.refresh(after.canvas, after.lines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
    // The part view starts from the old canvas, so a pixel the second refresh misses keeps its old
    // colour and is caught below.
    part.refresh(before.canvas, before.lines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
    // Only the view pixels that the changed rectangle reaches are worked out.
    const Rect v = part.viewRectOf(changed);
    part.refresh(after.canvas, after.lines.data(), v, 1);
    ReducedView untouched;
    untouched.setSizes(c.width, c.height, c.viewWidth, c.viewHeight);
    untouched.refresh(before.canvas, before.lines.data(), Rect{0, 0, c.viewWidth, c.viewHeight}, 1);
    for (int32_t y = 0; y < c.viewHeight; ++y)
        for (int32_t x = 0; x < c.viewWidth; ++x) {
            const bool inside = v.left <= x && x < v.right && v.top <= y && y < v.bottom;
            const Bitmap& want = inside ? whole.bitmap() : untouched.bitmap();
            ASSERT_EQ(part.bitmap().pixel(x, y), want.pixel(x, y)) << x << ", " << y;
            // Beyond those the change shows nowhere.
            if (!inside) {
                // The full refresh of the new canvas must equal the old view out here. If
                // viewRectOf gave too small a rectangle, a changed pixel would fall outside it and
                // fail.
                ASSERT_EQ(whole.bitmap().pixel(x, y), want.pixel(x, y)) << x << ", " << y;
            }
        }
}

// Whole steps of 3, fractional steps on both sides, steps just above 1, nine rows squeezed into
// one, and rows kept one to one while only the columns shrink.
const ReductionCase kReductions[] = {
    {"ThirdOfEachSide", 30, 21, 10, 7}, {"FractionalSteps", 31, 17, 9, 5},
    {"BarelySmaller", 64, 40, 63, 39},  {"OneRowHigh", 100, 9, 7, 1},
    {"WidthOnly", 50, 20, 17, 20},
};
INSTANTIATE_TEST_SUITE_P(Sizes, Reduction, testing::ValuesIn(kReductions),
                         [](const testing::TestParamInfo<ReductionCase>& i) {
                             return std::string(i.param.name);
                         });

// Rectangles as the control collects them from a pair: overlapping,
// nested, repeated, touching, empty.
struct StaleCase {
    const char* name;
    // Each is left, top, right, bottom with the last two exclusive. All must lie within 50 by 40,
    // the size of the grid the test counts on.
    std::vector<Rect> rects;
};

const StaleCase kStale[] = {
    {"PartlyOverlapping", {{2, 3, 30, 20}, {10, 8, 45, 33}}},
    {"Nested", {{0, 0, 50, 40}, {5, 5, 12, 9}}},
    {"Repeated", {{4, 4, 20, 20}, {4, 4, 20, 20}, {4, 4, 20, 20}}},
    {"Touching", {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 12}}},
    {"Cross", {{20, 0, 25, 40}, {0, 18, 50, 22}}},
    {"WithEmpty", {{3, 3, 3, 9}, {1, 1, 6, 6}, {7, 2, 7, 2}}},
    {"Staircase", {{0, 0, 10, 10}, {5, 5, 15, 15}, {10, 10, 20, 20}, {15, 15, 25, 25}}},
};

TEST(ReductionBands, StaleRectanglesBecomeDisjointWithTheSameCover) {
    for (const StaleCase& c : kStale) {
        SCOPED_TRACE(c.name);
        // The input only sets a flag, while the output is counted. An overlap gives 2 against 1, a
        // gap 0 against 1, and a pixel too many 1 against 0.
        std::vector<int> wanted(50 * 40, 0), got(50 * 40, 0);
        for (const Rect& r : c.rects)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    wanted[std::size_t(y * 50 + x)] = 1;
        for (const Rect& r : ReducedView::disjoint(c.rects)) {
            ASSERT_FALSE(r.isEmpty());
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ++got[std::size_t(y * 50 + x)];
        }
        EXPECT_EQ(got, wanted); // every pixel once, none twice, none left out
    }
}

TEST(ReductionThreads, OverlappingStaleRectanglesInBandsMatchTheWhole) {
    // Threads share out overlapping rectangles of a large view; each view
    // pixel must come out as the whole refresh makes it.
    const LinedPicture before(1500, 1000, 3), after(1500, 1000, 4);
    // They overlap one another, and two reach the bottom edge of the 487 by 311 view. The last one
    // crosses all the others.
    const std::vector<Rect> stale = {
        {10, 10, 300, 200}, {150, 100, 450, 300}, {0, 250, 487, 311}, {200, 0, 260, 311}};
    for (const ReducedView::Path path : ReducedView::paths()) {
        SCOPED_TRACE(nameOf(path));
        ReducedView whole, part;
        // Both views take the same path, so a difference can only come from how the work was
        // divided.
        for (ReducedView* v : {&whole, &part}) {
            v->setPath(path);
            v->setSizes(1500, 1000, 487, 311);
        }
        part.refresh(before.canvas, before.lines.data(), Rect{0, 0, 487, 311}, 1);
        // Only the stale parts: what the rest shows stays from before.
        part.refresh(after.canvas, after.lines.data(), stale, 6);
        whole.refresh(after.canvas, after.lines.data(), Rect{0, 0, 487, 311}, 1);
        // A separate view of the old canvas, as the part view no longer holds its old pixels where
        // it was refreshed.
        ReducedView old;
        old.setPath(path);
        old.setSizes(1500, 1000, 487, 311);
        old.refresh(before.canvas, before.lines.data(), Rect{0, 0, 487, 311}, 1);
        for (int32_t y = 0; y < 311; ++y)
            for (int32_t x = 0; x < 487; ++x) {
                const bool isStale = std::any_of(stale.begin(), stale.end(), [&](const Rect& r) {
                    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
                });
                const Bitmap& want = isStale ? whole.bitmap() : old.bitmap();
                ASSERT_EQ(part.bitmap().pixel(x, y), want.pixel(x, y)) << x << ", " << y;
            }
    }
}

TEST(ReductionThreads, AWholeLargePictureComesOutTheSameInBands) {
    // Large enough to be shared out among threads.
    const LinedPicture p(1500, 1000, 3);
    ReducedView one, many;
    one.setSizes(1500, 1000, 487, 311);
    many.setSizes(1500, 1000, 487, 311);
    one.refresh(p.canvas, p.lines.data(), Rect{0, 0, 487, 311}, 1);
    many.refresh(p.canvas, p.lines.data(), Rect{0, 0, 487, 311}, 6);
    EXPECT_EQ(one.bitmap(), many.bitmap());
    // Also held against the plain result, as both views could agree and still be wrong.
    EXPECT_TRUE(nearlyEqual(one.bitmap(), expectedView(p, 487, 311)));
}

} // namespace
