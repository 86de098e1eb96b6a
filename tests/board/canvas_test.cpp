// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardTestSupport.h"
#include "board/Canvas.h"
#include "board/Random.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using zuv::Bitmap;
using zuv::Canvas;
using zuv::Rect;
using zuv::Rgb;
using zuv::stretchCopy;
using namespace zuv::test;

// Checks stretched copies between bitmaps and a canvas's drawing calls by comparing results pixel
// by pixel with an expectation worked out separately. The stretch tests lay a patterned source
// over a destination of one flat colour, so a wrong sample and a write outside the target
// rectangle both show up. The canvas tests first assign a picture, then draw and compare both the
// pixels and the rectangles reported to a ChangeLog or to onDrawn. Assigning has to come before
// the tools are set, since a new picture resets pen and brush.
constexpr Rgb kGround = zuv::rgb(0x12, 0x34, 0x56); // a destination's untouched colour

// Checks every pixel of dst: inside `to` the stretched source pixel, outside
// it the ground colour.
testing::AssertionResult stretchedOntoGround(const Bitmap& dst, const Rect& to, const Bitmap& src,
                                             const Rect& from) {
    // The loops run over the whole destination rather than over `to`, so stray writes are caught
    // and a `to` reaching past the edges needs no clipping here. The first wrong pixel ends the
    // check.
    for (int32_t y = 0; y < dst.height(); ++y)
        for (int32_t x = 0; x < dst.width(); ++x) {
            const Rgb want = inside(to, x, y) ? stretchedPixel(src, from, to, x, y) : kGround;
            if (dst.pixel(x, y) != want)
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << dst.pixel(x, y)
                       << ", expected " << want;
        }
    return testing::AssertionSuccess();
}

// Source columns (or rows) worked out by hand from floor((2j + 1) · m / (2n)).
struct HandMap {
    // m is the source length and n the destination length; source must hold n entries, since the
    // test indexes it with each j below n. Entries count from the start of the source region.
    int32_t m, n;
    std::vector<int32_t> source;
};
// Worked for 7 to 3: j = 0, 1, 2 give 7/6, 21/6 and 35/6, rounded down to 1, 3 and 5. In 2 to 3, j
// = 1 gives exactly 6/6, so a centre falling on a boundary takes the later pixel.
const HandMap kHandMaps[] = {
    {3, 7, {0, 0, 1, 1, 1, 2, 2}}, {7, 3, {1, 3, 5}},          {5, 9, {0, 0, 1, 1, 2, 3, 3, 4, 4}},
    {9, 5, {0, 2, 4, 6, 8}},       {2, 3, {0, 1, 1}},          {4, 1, {2}},
    {1, 4, {0, 0, 0, 0}},          {6, 6, {0, 1, 2, 3, 4, 5}},
};

TEST(StretchCopy, SamplesTheSourcePixelUnderEachDestinationCentre) {
    // Source region starts at offset 2, destination region at offset 1, along
    // either axis; the other axis is one pixel.
    const Bitmap wide = patterned(12, 1), tall = patterned(1, 12);
    for (const HandMap& h : kHandMaps) {
        SCOPED_TRACE(testing::Message() << h.m << " -> " << h.n);
        // Two pixels longer than the stretched run, which leaves a ground pixel before and after
        // it to reveal a copy that starts early or runs on.
        Bitmap row = Bitmap::filled(h.n + 2, 1, kGround);
        // The longest source run is 9, so the region ends at 11 at most and stays within the 12
        // pixels; edge handling plays no part in this test.
        stretchCopy(row, Rect{1, 0, 1 + h.n, 1}, wide, Rect{2, 0, 2 + h.m, 1});
        Bitmap column = Bitmap::filled(1, h.n + 2, kGround);
        stretchCopy(column, Rect{0, 1, 1, 1 + h.n}, tall, Rect{0, 2, 1, 2 + h.m});
        EXPECT_EQ(row.pixel(0, 0), kGround);
        EXPECT_EQ(row.pixel(h.n + 1, 0), kGround);
        EXPECT_EQ(column.pixel(0, h.n + 1), kGround);
        for (int32_t j = 0; j < h.n; ++j) {
            // Both offsets are added back here. For 7 to 3 and j = 1, destination pixel 2 must
            // equal source pixel 2 + 3 = 5.
            EXPECT_EQ(row.pixel(1 + j, 0), wide.pixel(2 + h.source[std::size_t(j)], 0)) << j;
            EXPECT_EQ(column.pixel(0, 1 + j), tall.pixel(0, 2 + h.source[std::size_t(j)])) << j;
        }
    }
}

TEST(StretchCopy, FollowsTheCentreRuleForAllSmallSizes) {
    const Bitmap src = patterned(13, 11);
    for (int32_t sw = 1; sw <= 9; ++sw)
        for (int32_t sh = 1; sh <= 7; ++sh)
            for (int32_t dw = 1; dw <= 10; ++dw)
                for (int32_t dh = 1; dh <= 8; dh += 3) {
                    // The largest region ends at column 12 and row 9, inside the 13 × 11 source,
                    // so the plain centre rule applies without any edge pixels.
                    const Rect from{3, 2, 3 + sw, 2 + sh};
                    const Rect to{1, 2, 1 + dw, 2 + dh};
                    // Heights are 1, 4 and 7, so `to` reaches at most column 11 and row 9. Ground
                    // therefore remains on each side of the copy for every size.
                    Bitmap dst = Bitmap::filled(12, 11, kGround);
                    stretchCopy(dst, to, src, from);
                    // An assertion rather than an expectation: the first failing size pair ends
                    // the test instead of flooding the output from nearly two thousand
                    // combinations.
                    ASSERT_TRUE(stretchedOntoGround(dst, to, src, from))
                        << sw << "x" << sh << " -> " << dw << "x" << dh;
                }
}

TEST(StretchCopy, SameSizeCopyMovesPixelsUnchanged) {
    const Bitmap src = patterned(9, 8);
    Bitmap dst = Bitmap::filled(10, 7, kGround);
    // Both rectangles are 5 × 4, but destination column 10 lies off the 10 pixel wide bitmap. The
    // shift is 2 - 6 = -4 across and 3 - 1 = +2 down, which gives the x - 4 and y + 2 below.
    stretchCopy(dst, Rect{6, 1, 11, 5}, src, Rect{2, 3, 7, 7}); // also clipped on the right
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // No right bound is needed on x, because the loop ends at the bitmap's edge before the
            // rectangle does.
            const bool in = x >= 6 && y >= 1 && y < 5;
            EXPECT_EQ(dst.pixel(x, y), in ? src.pixel(x - 4, y + 2) : kGround) << x << "," << y;
        }

    Bitmap copy = Bitmap::filled(9, 8, kGround);
    stretchCopy(copy, Rect{0, 0, 9, 8}, src, Rect{0, 0, 9, 8});
    EXPECT_TRUE(samePixels(src, copy));
}

TEST(StretchCopy, SourceBeyondThePictureTakesTheEdgePixel) {
    // A block's shared line one pixel beyond a picture exactly 15 cells wide.
    const Bitmap src = patterned(4, 3);
    Bitmap same = Bitmap::filled(5, 4, kGround);
    // The region is one column and one row larger than the 4 × 3 source. Column 4 must repeat
    // column 3 and row 3 must repeat row 2, while the scale stays one to one.
    stretchCopy(same, Rect{0, 0, 5, 4}, src, Rect{0, 0, 5, 4});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(same.pixel(x, y), src.pixel(std::min(x, 3), std::min(y, 2))) << x << "," << y;

    Bitmap grown = Bitmap::filled(8, 8, kGround);
    const Rect from{2, 1, 5, 4}, to{0, 0, 8, 8};
    stretchCopy(grown, to, src, from);
    EXPECT_TRUE(stretchedOntoGround(grown, to, src, from));
    // A hand-worked corner that does not rely on the helper: j = 7 gives floor(15 · 3 / 16) = 2,
    // so the sample is column 2 + 2 = 4 and row 1 + 2 = 3, held back to the last column 3 and last
    // row 2.
    EXPECT_EQ(grown.pixel(7, 7), src.pixel(3, 2));
}

TEST(StretchCopy, OneCellBlockIntoTwoByThreeCellsAndBack) {
    // Cells of 4 × 3 pixels; both rectangles take in the shared line: 5 × 4
    // for one cell, 9 × 10 for two by three cells.
    const Rect small{0, 0, 5, 4}, big{4, 0, 13, 10};
    const Bitmap src = patterned(14, 11);

    Bitmap grown = Bitmap::filled(14, 11, kGround);
    stretchCopy(grown, big, src, small);
    ASSERT_TRUE(stretchedOntoGround(grown, big, src, small));
    // Enlarging repeats pixels: source column 0 fills destination columns 4
    // and 5, source row 0 fills destination rows 0 and 1.
    EXPECT_EQ(grown.pixel(4, 0), src.pixel(0, 0));
    EXPECT_EQ(grown.pixel(5, 1), src.pixel(0, 0));
    // Column 6 is j = 2, floor(5 · 5 / 18) = 1, and row 2 is floor(5 · 4 / 20) = 1, the first row
    // past the repeated one.
    EXPECT_EQ(grown.pixel(6, 2), src.pixel(1, 1));
    EXPECT_EQ(grown.pixel(12, 9), src.pixel(4, 3));

    Bitmap back = Bitmap::filled(14, 11, kGround);
    // Shrinking picks one of the repeated copies of each source pixel. Across, it reads enlarged
    // columns 0, 2, 4, 6, 8, which hold source columns 0 to 4; down, it reads rows 1, 3, 6, 8,
    // which hold source rows 0 to 3. That is why the round trip loses nothing.
    stretchCopy(back, small, grown, big);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(back.pixel(x, y), src.pixel(x, y)) << "round trip at " << x << "," << y;

    Bitmap shrunk = Bitmap::filled(14, 11, kGround);
    // Here the large region is the untouched pattern with no repeated pixels, so a sample that is
    // off by one can show where the round trip might hide it.
    stretchCopy(shrunk, small, src, big);
    EXPECT_TRUE(stretchedOntoGround(shrunk, small, src, big));
}

TEST(StretchCopy, ClipsToTheDestinationEdges) {
    const Bitmap src = patterned(8, 8);
    const Rect froms[] = {{0, 0, 6, 6}, {1, 2, 4, 5}, {0, 0, 8, 8}};
    // On the 6 × 5 destination these cross the right and bottom, the left and top, three sides at
    // once, and the top alone with a single column.
    const Rect tos[] = {{3, 2, 9, 8}, {-2, -1, 3, 3}, {-4, 3, 10, 12}, {5, -3, 6, 2}};
    for (const Rect& from : froms)
        for (const Rect& to : tos) {
            Bitmap dst = Bitmap::filled(6, 5, kGround);
            // Clipping must not change the scale. With `from` 6 wide and `to` running from -4 to
            // 10, destination column 0 is j = 4 and samples floor(9 · 6 / 28) = 1, not source
            // column 0.
            stretchCopy(dst, to, src, from);
            EXPECT_TRUE(stretchedOntoGround(dst, to, src, from))
                << "to " << to.left << "," << to.top << "," << to.right << "," << to.bottom;
        }
}

TEST(StretchCopy, EmptyRectanglesOrPicturesCopyNothing) {
    const Bitmap src = patterned(5, 5);
    const Bitmap ground = Bitmap::filled(6, 6, kGround);
    // In order: target of no width, of no height and reversed; source of no width and reversed in
    // height; then targets lying just right of and just above the bitmap, whose exclusive edges
    // only touch it.
    const struct {
        Rect to, from;
    } cases[] = {
        {{1, 1, 1, 4}, {0, 0, 3, 3}},  {{1, 1, 4, 1}, {0, 0, 3, 3}}, {{4, 4, 1, 1}, {0, 0, 3, 3}},
        {{1, 1, 4, 4}, {2, 0, 2, 3}},  {{1, 1, 4, 4}, {0, 3, 3, 1}}, {{6, 0, 9, 3}, {0, 0, 3, 3}},
        {{0, -5, 3, 0}, {0, 0, 3, 3}},
    };
    for (const auto& c : cases) {
        Bitmap dst = ground;
        stretchCopy(dst, c.to, src, c.from);
        EXPECT_TRUE(samePixels(ground, dst));
    }
    Bitmap dst = ground;
    // A default-built source has no edge pixel to repeat, so the rule for regions beyond the
    // picture cannot apply and the destination must stay as it was.
    stretchCopy(dst, Rect{0, 0, 3, 3}, Bitmap{}, Rect{0, 0, 3, 3});
    EXPECT_TRUE(samePixels(ground, dst));
}

// Right and bottom are exclusive, so the last outlined column is right - 1 and the last row bottom
// - 1.
struct RectangleCase {
    int32_t left, top, right, bottom;
};
// On a 7 × 6 canvas: plain, whole canvas, one and two pixels wide or high,
// clipped on each side, and empty.
const RectangleCase kRectangles[] = {
    {1, 1, 6, 5}, {0, 0, 7, 6},   {2, 1, 3, 6},  {1, 2, 6, 3},  {2, 1, 4, 5},
    {1, 2, 5, 4}, {-2, -1, 4, 3}, {4, 3, 10, 8}, {-3, 2, 9, 4}, {3, -2, 5, 9},
    {2, 2, 2, 5}, {3, 4, 6, 4},   {5, 5, 2, 2},  {7, 0, 9, 6},  {-4, -4, 0, 0},
};

TEST(CanvasRectangle, PenOutlineOnTheEdgeColumnsAndRowsAndBrushInside) {
    for (auto brush : {Canvas::BrushStyle::Clear, Canvas::BrushStyle::Solid})
        for (const RectangleCase& r : kRectangles) {
            SCOPED_TRACE(testing::Message()
                         << (brush == Canvas::BrushStyle::Solid ? "solid " : "clear ") << r.left
                         << "," << r.top << "," << r.right << "," << r.bottom);
            Canvas canvas;
            canvas.assign(patterned(7, 6));
            const Bitmap before = canvas.bitmap();
            canvas.setBrushStyle(brush);
            canvas.setPenColour(zuv::kRed);
            ChangeLog log;
            // Attached after the assign, so the log holds only what rectangle() reports and not
            // the change of the whole picture.
            log.attach(canvas);
            canvas.rectangle(r.left, r.top, r.right, r.bottom);

            const bool drawn = r.right > r.left && r.bottom > r.top;
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 7; ++x) {
                    const bool inX = r.left <= x && x < r.right, inY = r.top <= y && y < r.bottom;
                    // The edges are those of the unclipped rectangle. For {-2, -1, 4, 3} the left
                    // and top lines fall off the canvas, and only column 3 and row 2 turn red;
                    // clipping must not draw a new line at column 0. A rectangle one pixel wide is
                    // all outline.
                    const bool outline =
                        drawn && inX && inY &&
                        (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
                    const bool interior = drawn && inX && inY && !outline;
                    Rgb want = before.pixel(x, y);
                    if (outline)
                        want = zuv::kRed;
                    else if (interior && brush == Canvas::BrushStyle::Solid)
                        want = zuv::kWhite;
                    ASSERT_EQ(canvas.bitmap().pixel(x, y), want) << "at " << x << "," << y;
                }
            EXPECT_TRUE(log.coversChanges(before, canvas.bitmap()));
            EXPECT_EQ(canvas.penColour(), zuv::kRed);
            EXPECT_EQ(canvas.brushStyle(), brush);
        }
}

TEST(CanvasChanges, ReportedRectanglesCoverEveryChangedPixel) {
    const Bitmap src = patterned(9, 9);
    Canvas canvas;
    canvas.assign(Bitmap::filled(8, 7, kGround));
    ChangeLog log;
    log.attach(canvas);

    // Each step is judged alone: the picture is copied and the log emptied just before drawing.
    // The steps still build on one another, since they share one canvas.
    auto check = [&](const char* what, auto draw) {
        const Bitmap before = canvas.bitmap();
        log.rects.clear();
        draw();
        EXPECT_TRUE(log.coversChanges(before, canvas.bitmap())) << what;
    };
    check("stretch", [&] { canvas.stretchFrom(Rect{1, 1, 7, 5}, src, Rect{0, 0, 3, 4}); });
    check("clipped stretch", [&] {
        canvas.stretchFrom(Rect{-3, 4, 12, 11}, src, Rect{2, 2, 9, 9});
    });
    check("whole", [&] { canvas.drawWhole(src); });
    check("smaller whole", [&] { canvas.drawWhole(Bitmap::filled(3, 2, zuv::kBlack)); });
    canvas.setBrushStyle(Canvas::BrushStyle::Clear);
    check("outline", [&] { canvas.rectangle(2, 1, 6, 6); });

    // A new picture is one change of its whole area, and the one it
    // replaces comes back as it was last drawn.
    log.rects.clear();
    const Bitmap drawn = canvas.bitmap();
    EXPECT_EQ(canvas.assign(patterned(5, 4)), drawn);
    // Comparing the whole list also rules out extra reports, and the size is that of the new 5 × 4
    // picture, not of the 8 × 7 one it replaces.
    EXPECT_EQ(log.rects, (std::vector<Rect>{{0, 0, 5, 4}}));
}

TEST(CanvasDrawWhole, CopiesTheOverlapAtTheTopLeftCorner) {
    const Bitmap src = patterned(5, 3);
    Canvas canvas;
    canvas.assign(Bitmap::filled(4, 6, kGround));
    // The source is wider but shorter than the canvas, so the overlap is 4 × 3: source column 4 is
    // dropped and canvas rows 3 to 5 keep the ground colour.
    canvas.drawWhole(src);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.bitmap().pixel(x, y), y < 3 ? src.pixel(x, y) : kGround)
                << x << "," << y;

    canvas.assign(Bitmap::filled(5, 3, kGround));
    canvas.drawWhole(src);
    EXPECT_TRUE(samePixels(src, canvas.bitmap()));
}

// The picture under a shuffle's moved blocks: copied everywhere but in the
// holes, which keep what they had, with holes that overlap, reach past the
// edges or are empty, on canvases larger than the picture, smaller and of
// its size; and the canvas reports the whole picture's area.
TEST(CanvasDrawWhole, OutsideHolesLeavesTheHolesAsTheyWere) {
    const Bitmap src = patterned(17, 13);
    // The fixed seed makes the holes the same on every run, so the size and round in a failure
    // message are enough to find the case again.
    zuv::Random r(2027);
    for (const auto& [w, h] : {std::pair(17, 13), std::pair(21, 15), std::pair(12, 9)})
        for (int round = 0; round < 200; ++round) {
            std::vector<Rect> holes(std::size_t(r.below(6)));
            for (Rect& hole : holes) {
                const int32_t left = r.below(w + 4) - 2, top = r.below(h + 4) - 2;
                // Corners start between 2 pixels before the canvas and 1 past its far edge, and
                // sizes run from -1 to 10, which yields empty and reversed holes as well as ones
                // crossing an edge.
                hole = Rect{left, top, left + r.below(12) - 1, top + r.below(12) - 1};
            }
            Canvas canvas;
            canvas.assign(Bitmap::filled(w, h, kGround));
            ChangeLog log;
            log.attach(canvas);
            canvas.drawWholeOutside(src, holes);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    bool inHole = false;
                    for (const Rect& hole : holes)
                        inHole = inHole || inside(hole, x, y);
                    // On the 21 × 15 canvas the pixels past column 16 or row 12 have no source and
                    // must keep the ground colour even outside the holes.
                    const bool onPicture = x < src.width() && y < src.height();
                    ASSERT_EQ(canvas.bitmap().pixel(x, y),
                              onPicture && !inHole ? src.pixel(x, y) : kGround)
                        << w << "x" << h << ", round " << round << ", at " << x << "," << y;
                }
            // One report is expected whatever the holes are, even with pixels left unchanged
            // inside it. The 12 × 9 canvas gives {0, 0, 12, 9}, the larger one {0, 0, 17, 13}.
            EXPECT_EQ(log.rects, (std::vector<Rect>{{0, 0, std::min(w, 17), std::min(h, 13)}}));
        }
}

TEST(CanvasTools, NewPictureResetsPenAndBrush) {
    Canvas canvas;
    EXPECT_EQ(canvas.penColour(), zuv::kBlack);
    EXPECT_EQ(canvas.brushStyle(), Canvas::BrushStyle::Solid);
    canvas.setPenColour(zuv::kRed);
    canvas.setBrushStyle(Canvas::BrushStyle::Clear);
    canvas.drawWhole(patterned(2, 2)); // drawing keeps the tools
    EXPECT_EQ(canvas.penColour(), zuv::kRed);
    EXPECT_EQ(canvas.brushStyle(), Canvas::BrushStyle::Clear);
    // Callers that want their own pen or brush have to set them again after each assign.
    canvas.assign(patterned(3, 3));
    EXPECT_EQ(canvas.penColour(), zuv::kBlack);
    EXPECT_EQ(canvas.brushStyle(), Canvas::BrushStyle::Solid);
}

} // namespace

// What a view that draws the lines itself is told: every pen line's whole
// span, changed or not, and every copy or fill as pixels overwritten, in the
// order they are drawn.
TEST(CanvasDrawn, ReportsWholeLinesAndOverwrittenRectanglesInOrder) {
    Canvas canvas;
    canvas.assign(Bitmap::filled(10, 8, zuv::kWhite));
    std::vector<std::pair<Rect, bool>> drawn;
    // Set after the assign, so the list starts with the first drawing call. The flag is true for a
    // pen line and false for overwritten pixels.
    canvas.onDrawn = [&](const Rect& r, bool line) { drawn.emplace_back(r, line); };
    using Drawn = std::vector<std::pair<Rect, bool>>;

    canvas.setBrushStyle(Canvas::BrushStyle::Clear);
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass changes no pixel, yet each line is reported whole.
        drawn.clear();
        // The lines come as top, bottom, left, right, each one pixel thick and running the full
        // side, so every corner lies in two of the reported spans.
        canvas.rectangle(1, 1, 5, 4);
        EXPECT_EQ(drawn, (Drawn{{{1, 1, 5, 2}, true},
                                {{1, 3, 5, 4}, true},
                                {{1, 1, 2, 4}, true},
                                {{4, 1, 5, 4}, true}}))
            << pass;
    }

    // A solid rectangle fills its inside before its lines, all clipped.
    drawn.clear();
    canvas.setBrushStyle(Canvas::BrushStyle::Solid);
    // On the 10 × 8 canvas the bottom line at row 9 and the right line at column 11 lie wholly
    // outside and are not reported at all, while the fill from 7, 6 to 11, 9 is cut to 10, 8.
    canvas.rectangle(6, 5, 12, 10);
    EXPECT_EQ(drawn, (Drawn{{{7, 6, 10, 8}, false}, {{6, 5, 10, 6}, true}, {{6, 5, 7, 8}, true}}));

    // Copies and whole pictures overwrite, clipped to the canvas.
    const Bitmap source = Bitmap::filled(4, 4, zuv::kRed);
    drawn.clear();
    canvas.stretchFrom(Rect{8, 6, 14, 9}, source, Rect{0, 0, 2, 2});
    canvas.drawWhole(source);
    EXPECT_EQ(drawn, (Drawn{{{8, 6, 10, 8}, false}, {{0, 0, 4, 4}, false}}));
}
