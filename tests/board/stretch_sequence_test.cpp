// SPDX-License-Identifier: GPL-3.0-or-later
// Stretch copies made one after the other, as the board makes them: where
// copies overlap the later one wins, a copy that repeats source rows takes
// them from its own source, not from what an earlier copy left, and the
// shuffle and the peek leave exactly the pixels of their one-by-one rules.
#include "BoardTestSupport.h"
#include "board/Board.h"
#include "board/Canvas.h"
#include "board/Partition.h"
#include "board/Random.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using zuv::Bitmap;
using zuv::Canvas;
using zuv::Rect;
using namespace zuv::test;

constexpr zuv::Rgb kGround = zuv::rgb(0x12, 0x34, 0x56);

// One stretch copy: src's rectangle `from` onto `to`.
struct Copy {
    Rect to;
    Rect from;
};

Bitmap oneByOne(const Bitmap& src, const std::vector<Copy>& copies, int32_t w, int32_t h) {
    Bitmap dst = Bitmap::filled(w, h, kGround);
    for (const Copy& c : copies)
        zuv::stretchCopy(dst, c.to, src, c.from);
    return dst;
}

// What the documented rule puts at (x, y) after the copies: the pixel of the
// last copy over it that copies anything, else the ground.
zuv::Rgb expectedAfter(const Bitmap& src, const std::vector<Copy>& copies, int32_t x, int32_t y) {
    zuv::Rgb want = kGround;
    for (const Copy& c : copies)
        if (inside(c.to, x, y) && !c.from.isEmpty())
            want = stretchedPixel(src, c.from, c.to, x, y);
    return want;
}

testing::AssertionResult followsTheRule(const Bitmap& dst, const Bitmap& src,
                                        const std::vector<Copy>& copies) {
    for (int32_t y = 0; y < dst.height(); ++y)
        for (int32_t x = 0; x < dst.width(); ++x)
            if (dst.pixel(x, y) != expectedAfter(src, copies, x, y))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
    return testing::AssertionSuccess();
}

// A rectangle of 0 to 9 pixels a side, now and then reaching past the
// picture's edges or empty.
Rect randomRect(zuv::Random& r, int32_t w, int32_t h) {
    const int32_t left = r.below(w + 4) - 2, top = r.below(h + 4) - 2;
    return Rect{left, top, left + r.below(10), top + r.below(10)};
}

TEST(StretchSequence, OverlappingCopiesLeaveTheLastOnesPixels) {
    const Bitmap src = patterned(17, 13);
    zuv::Random r(4242);
    for (int round = 0; round < 400; ++round) {
        std::vector<Copy> copies(std::size_t(1 + r.below(6)));
        for (Copy& c : copies)
            c = Copy{randomRect(r, 15, 12), randomRect(r, 17, 13)};
        ASSERT_TRUE(followsTheRule(oneByOne(src, copies, 15, 12), src, copies))
            << "round " << round;
    }
}

// Wide rows take the pixels of the documented rule whatever the ratio:
// enlarging, shrinking by less than two, by two to four and by more, and
// sources that end at or reach past the picture's right edge.
TEST(StretchSequence, WideRowsTakeTheDocumentedPixels) {
    const Bitmap src = patterned(300, 20);
    const struct {
        const char* name;
        Rect from;
        int32_t width;
    } cases[] = {
        {"enlarging", Rect{3, 0, 40, 20}, 157},
        {"shrinking by less than two", Rect{1, 0, 150, 20}, 97},
        {"shrinking by two to four", Rect{0, 2, 290, 20}, 101},
        {"shrinking by more than four", Rect{5, 0, 300, 20}, 43},
        {"ending at the right edge", Rect{200, 0, 300, 20}, 77},
        {"reaching past the right edge", Rect{230, 0, 301, 20}, 90},
        {"same width", Rect{17, 0, 117, 20}, 100},
    };
    for (const auto& c : cases) {
        Bitmap dst = Bitmap::filled(170, 20, kGround);
        const Rect to{2, 0, 2 + c.width, 20};
        zuv::stretchCopy(dst, to, src, c.from);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 170; ++x) {
                const zuv::Rgb want =
                    inside(to, x, y) ? stretchedPixel(src, c.from, to, x, y) : kGround;
                ASSERT_EQ(dst.pixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(StretchSequence, RepeatedRowsIgnoreWhatAnEarlierCopyLeft) {
    // The second copy widens three columns to four and stretches two source
    // rows over six, so its rows 1 and 2 repeat row 0's source row; the
    // first copy wrote over its right column on rows 0 and 1 beforehand,
    // and a copy whose first rows are clipped away starts on a repeat.
    const Bitmap src = patterned(10, 10);
    const std::vector<Copy> copies = {
        {Rect{3, 0, 7, 2}, Rect{5, 5, 9, 8}},
        {Rect{0, 0, 4, 6}, Rect{1, 1, 4, 3}},
        {Rect{4, -3, 8, 6}, Rect{2, 2, 5, 4}},
    };
    EXPECT_TRUE(followsTheRule(oneByOne(src, copies, 8, 7), src, copies));
}

TEST(StretchSequence, CanvasReportsEveryChangedPixel) {
    const Bitmap src = patterned(9, 9);
    Canvas canvas;
    canvas.assign(Bitmap::filled(12, 10, kGround));
    ChangeLog log;
    log.attach(canvas);
    const Bitmap before = canvas.bitmap();
    const std::vector<Copy> copies = {
        {Rect{1, 1, 6, 4}, Rect{0, 0, 3, 3}},
        {Rect{5, 3, 14, 12}, Rect{2, 2, 9, 9}}, // clipped at the right and bottom
        {Rect{0, 6, 3, 9}, Rect{4, 4, 4, 7}},   // an empty source copies nothing
    };
    for (const Copy& c : copies)
        canvas.stretchFrom(c.to, src, c.from);
    EXPECT_TRUE(log.coversChanges(before, canvas.bitmap()));
    EXPECT_TRUE(samePixels(oneByOne(src, copies, 12, 10), canvas.bitmap()));
}

TEST(StretchSequence, LargeCopiesKeepEveryPixel) {
    // Photo-sized copies: an enlarging copy, an equal-width one and a
    // shrinking one, each overlapping the one before.
    const Bitmap src = patterned(1999, 1999);
    const std::vector<Copy> copies = {
        {Rect{1, 1, 2999, 2999}, Rect{0, 0, 1000, 1000}},
        {Rect{5, 3, 2003, 1500}, Rect{0, 0, 1998, 1497}},
        {Rect{16, 1600, 2916, 2950}, Rect{3, 3, 1499, 1999}},
        {Rect{7, 1400, 1706, 2900}, Rect{1, 1, 1700, 1501}},
    };
    const Bitmap dst = oneByOne(src, copies, 3000, 3000); // 36 MB
    for (int32_t y : {0, 1, 2, 3, 777, 1399, 1400, 1499, 1500, 1599, 1600, 2899, 2900, 2998, 2999})
        for (int32_t x = 0; x < dst.width(); ++x)
            ASSERT_EQ(dst.pixel(x, y), expectedAfter(src, copies, x, y)) << "at " << x << "," << y;
}

TEST(StretchSequence, ShuffleOverThePictureEqualsDrawingThePictureFirst) {
    // Same draws, same arrangement, same pixels as the whole picture and then
    // ShuffleBlocks, and the canvas reports every pixel it changed.
    for (int32_t side : {18, 10, 4, 1}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        const int32_t w = 15 * 7 + 3, h = 15 * 5 + 2;
        const Bitmap source = patterned(w, h);
        zuv::BlockList blocks;
        zuv::Random build(4711u + uint32_t(side));
        zuv::BuildBlocks(15, 15, side, w / 15, h / 15, blocks, build);
        zuv::Arrangement first{}, together{};
        zuv::ResetArrangement(first, blocks);
        zuv::ResetArrangement(together, blocks);
        zuv::Random rngFirst(99u), rngTogether(99u);
        Canvas inTurn, atOnce;
        inTurn.assign(Bitmap::filled(w, h, kGround));
        atOnce.assign(Bitmap::filled(w, h, kGround));
        ChangeLog log;
        log.attach(atOnce);
        const Bitmap before = atOnce.bitmap();

        inTurn.drawWhole(source);
        zuv::Board(source, inTurn, blocks, first, rngFirst).ShuffleBlocks();
        zuv::Board(source, atOnce, blocks, together, rngTogether).ShuffleBlocksOverPicture();

        EXPECT_TRUE(samePixels(inTurn.bitmap(), atOnce.bitmap()));
        EXPECT_EQ(first, together);
        EXPECT_EQ(rngFirst.seed(), rngTogether.seed());
        EXPECT_TRUE(log.coversChanges(before, atOnce.bitmap()));
    }
}

TEST(StretchSequence, DrawBlocksEqualsDrawBlockForEachBlockInTurn) {
    // Without outlines the shared lines show whichever block was drawn last,
    // so the order shows too. Pictures with and without pixels beyond the
    // board, boards of four levels.
    for (const auto& [w, h] : {std::pair(15 * 7 + 3, 15 * 5 + 2), std::pair(15 * 4, 15 * 6)})
        for (int32_t side : {18, 10, 4, 1}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << ", side " << side);
            const Bitmap source = patterned(w, h);
            zuv::BlockList blocks;
            zuv::Arrangement arrangement{};
            zuv::Random rng(31337u + uint32_t(side));
            zuv::BuildBlocks(15, 15, side, w / 15, h / 15, blocks, rng);
            zuv::ResetArrangement(arrangement, blocks);
            Canvas scratch;
            scratch.assign(Bitmap::filled(w, h, kGround));
            zuv::Board(source, scratch, blocks, arrangement, rng).ShuffleBlocks();

            Canvas inTurn, atOnce;
            inTurn.assign(Bitmap::filled(w, h, kGround));
            atOnce.assign(Bitmap::filled(w, h, kGround));
            zuv::Board one(source, inTurn, blocks, arrangement, rng);
            for (int32_t i = 0; i < int32_t(blocks.size()); ++i)
                one.DrawBlock(i);
            zuv::Board(source, atOnce, blocks, arrangement, rng).DrawBlocks();
            EXPECT_TRUE(samePixels(inTurn.bitmap(), atOnce.bitmap()));
        }
}

} // namespace
