// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of stretch copies, made a row at a time across all of them, must
// leave exactly the pixels of making them one after the other: where copies
// overlap the later one wins, and a copy that repeats source rows must not
// pick up what a later copy wrote on the row above.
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
using zuv::StretchJob;
using namespace zuv::test;

constexpr zuv::Rgb kGround = zuv::rgb(0x12, 0x34, 0x56);

Bitmap oneByOne(const Bitmap& src, const std::vector<StretchJob>& jobs, int32_t w, int32_t h) {
    Bitmap dst = Bitmap::filled(w, h, kGround);
    for (const StretchJob& j : jobs)
        zuv::stretchCopy(dst, j.to, src, j.from);
    return dst;
}

Bitmap batched(const Bitmap& src, const std::vector<StretchJob>& jobs, int32_t w, int32_t h) {
    Bitmap dst = Bitmap::filled(w, h, kGround);
    zuv::stretchCopies(dst, src, jobs);
    return dst;
}

// A rectangle of 0 to 9 pixels a side, now and then reaching past the
// picture's edges or empty.
Rect randomRect(zuv::Random& r, int32_t w, int32_t h) {
    const int32_t left = r.below(w + 4) - 2, top = r.below(h + 4) - 2;
    return Rect{left, top, left + r.below(10), top + r.below(10)};
}

TEST(StretchBatch, EqualsTheCopiesMadeOneAfterTheOther) {
    const Bitmap src = patterned(17, 13);
    zuv::Random r(4242);
    for (int round = 0; round < 400; ++round) {
        std::vector<StretchJob> jobs(std::size_t(1 + r.below(6)));
        for (StretchJob& j : jobs)
            j = StretchJob{randomRect(r, 15, 12), randomRect(r, 17, 13)};
        ASSERT_TRUE(samePixels(oneByOne(src, jobs, 15, 12), batched(src, jobs, 15, 12)))
            << "round " << round;
    }
}

// Rows wide enough to be sampled sixteen pixels at a time take the pixels
// of the documented rule, whatever the ratio: enlarging, shrinking by less
// than two, by two to four and by more, and sources that end at or reach
// past the picture's right edge, where loads of sixteen would run over.
TEST(StretchBatch, WideRowsTakeTheDocumentedPixels) {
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

TEST(StretchBatch, RepeatedRowsIgnoreWhatALaterCopyWroteAbove) {
    // The first copy widens three columns to four and stretches two source
    // rows over six, so its rows 1 and 2 repeat row 0's source row. The
    // second, later copy covers the first's right column on rows 0 and 1
    // only: row 2 must not take that column from row 1.
    const Bitmap src = patterned(10, 10);
    const std::vector<StretchJob> jobs = {
        {Rect{0, 0, 4, 6}, Rect{1, 1, 4, 3}},
        {Rect{3, 0, 7, 2}, Rect{5, 5, 9, 8}},
    };
    EXPECT_TRUE(samePixels(oneByOne(src, jobs, 8, 7), batched(src, jobs, 8, 7)));
}

TEST(StretchBatch, CanvasReportsEveryChangedPixel) {
    const Bitmap src = patterned(9, 9);
    Canvas canvas;
    canvas.assign(Bitmap::filled(12, 10, kGround));
    ChangeLog log;
    log.attach(canvas);
    const Bitmap before = canvas.bitmap();
    const std::vector<StretchJob> jobs = {
        {Rect{1, 1, 6, 4}, Rect{0, 0, 3, 3}},
        {Rect{5, 3, 14, 12}, Rect{2, 2, 9, 9}}, // clipped at the right and bottom
        {Rect{0, 6, 3, 9}, Rect{4, 4, 4, 7}},   // an empty source copies nothing
    };
    canvas.stretchFrom(src, jobs);
    EXPECT_TRUE(log.coversChanges(before, canvas.bitmap()));
    EXPECT_TRUE(samePixels(oneByOne(src, jobs, 12, 10), canvas.bitmap()));
}

TEST(StretchBatch, LargeBatchesKeepEveryPixel) {
    // A batch that writes more than the caches hold takes another way to
    // memory; rows starting on and off a cache line, an enlarging copy, an
    // equal-width one and a shrinking one, each overlapping the one before.
    const Bitmap src = patterned(1999, 1999);
    const std::vector<StretchJob> jobs = {
        {Rect{1, 1, 2999, 2999}, Rect{0, 0, 1000, 1000}},
        {Rect{5, 3, 2003, 1500}, Rect{0, 0, 1998, 1497}},
        {Rect{16, 1600, 2916, 2950}, Rect{3, 3, 1499, 1999}},
        {Rect{7, 1400, 1706, 2900}, Rect{1, 1, 1700, 1501}},
    };
    Bitmap dst = Bitmap::filled(3000, 3000, kGround); // 36 MB
    zuv::stretchCopies(dst, src, jobs);
    for (int32_t y : {0, 1, 2, 3, 777, 1399, 1400, 1499, 1500, 1599, 1600, 2899, 2900, 2998, 2999})
        for (int32_t x = 0; x < dst.width(); ++x) {
            zuv::Rgb want = kGround;
            for (const StretchJob& j : jobs)
                if (inside(j.to, x, y))
                    want = stretchedPixel(src, j.from, j.to, x, y);
            ASSERT_EQ(dst.pixel(x, y), want) << "at " << x << "," << y;
        }
}

// The whole picture drawn under a batch in the same pass: exactly the
// pixels of drawing it first and the batch after, with the canvas larger
// than the picture, smaller, and of its size.
TEST(StretchBatch, WholePictureUnderTheBatchEqualsDrawingItFirst) {
    const Bitmap src = patterned(17, 13);
    zuv::Random r(777);
    for (const auto& [w, h] : {std::pair(17, 13), std::pair(21, 15), std::pair(12, 9)})
        for (int round = 0; round < 300; ++round) {
            std::vector<StretchJob> jobs(std::size_t(r.below(6))); // none at times
            for (StretchJob& j : jobs)
                j = StretchJob{randomRect(r, w, h), randomRect(r, 17, 13)};
            Bitmap first = Bitmap::filled(w, h, kGround);
            zuv::drawAt00(first, src);
            zuv::stretchCopies(first, src, jobs);
            Bitmap together = Bitmap::filled(w, h, kGround);
            zuv::drawAt00ThenStretchCopies(together, src, jobs);
            ASSERT_TRUE(samePixels(first, together)) << w << "x" << h << ", round " << round;
        }
}

TEST(StretchBatch, LargeWholePictureUnderTheBatchKeepsEveryPixel) {
    // Past the caches' size the rows are streamed to memory, the picture's
    // spans between the copies as well as the copies.
    const Bitmap src = patterned(1999, 3001);
    const std::vector<StretchJob> jobs = {
        {Rect{1, 1, 1501, 2999}, Rect{0, 0, 1000, 1000}},
        {Rect{700, 3, 1998, 1500}, Rect{0, 0, 1298, 1497}},
        {Rect{16, 1600, 1916, 3100}, Rect{3, 3, 1499, 1999}},
    };
    Bitmap first = Bitmap::filled(2003, 3000, kGround); // 24 MB each, 48 written
    zuv::drawAt00(first, src);
    zuv::stretchCopies(first, src, jobs);
    Bitmap together = Bitmap::filled(2003, 3000, kGround);
    zuv::drawAt00ThenStretchCopies(together, src, jobs);
    EXPECT_TRUE(first == together);
}

TEST(StretchBatch, ShuffleOverThePictureEqualsDrawingThePictureFirst) {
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

TEST(StretchBatch, DrawBlocksEqualsDrawBlockForEachBlockInTurn) {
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
