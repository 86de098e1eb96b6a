// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Partition.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using zuv::Block;
using zuv::BlockList;
using zuv::BuildBlocks;
using zuv::Random;

constexpr int32_t kLevels[] = {18, 10, 8, 4, 1};

// A block in cells, read back from its pixels (cell sizes above 0 only).
struct Cells {
    int32_t col, row, w, h;
};

Cells cellsOf(const Block& b, int32_t cw, int32_t ch) {
    return Cells{b.Left / cw, b.Top / ch, (b.Right - 1 - b.Left) / cw, (b.Bottom - 1 - b.Top) / ch};
}

// Builds with `seed` and replays the same draws, two per block, to check each
// block against what was drawn for it: the width cut only by the grid's right
// edge, the height by the lower edge or by a taken cell right below the block.
// Also checks the pixel formulas, the visiting order and the exact tiling.
void checkPartition(int32_t cols, int32_t rows, int32_t side, int32_t cw, int32_t ch,
                    uint32_t seed) {
    SCOPED_TRACE(testing::Message()
                 << "side " << side << ", seed " << seed << ", grid " << cols << "x" << rows);
    Random rng(seed);
    BlockList blocks;
    BuildBlocks(cols, rows, side, cw, ch, blocks, rng);

    Random replay(seed);
    std::array<std::array<int32_t, 20>, 20> owner{}; // block index + 1, 0 when free
    int32_t previousAnchor = -1;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const Cells c = cellsOf(b, cw, ch);
        SCOPED_TRACE(testing::Message() << "block " << i << " at column " << c.col << ", row "
                                        << c.row << ", " << c.w << "x" << c.h << " cells");
        ASSERT_EQ(b,
                  (Block{cw * c.col, ch * c.row, cw * (c.col + c.w) + 1, ch * (c.row + c.h) + 1}));
        ASSERT_GE(c.w, 1);
        ASSERT_GE(c.h, 1);
        ASSERT_LE(c.w, side);
        ASSERT_LE(c.h, side);
        ASSERT_LE(c.col + c.w, cols);
        ASSERT_LE(c.row + c.h, rows);

        // Anchors come in column-by-column order, the first at the top left.
        const int32_t anchor = c.col * rows + c.row;
        ASSERT_GT(anchor, previousAnchor);
        if (i == 0) {
            ASSERT_EQ(anchor, 0);
        }
        previousAnchor = anchor;

        const int32_t drawnW = replay.below(side) + 1;
        const int32_t drawnH = replay.below(side) + 1;
        ASSERT_EQ(c.w, std::min(drawnW, cols - c.col));
        const int32_t fitH = std::min(drawnH, rows - c.row);
        ASSERT_LE(c.h, fitH);
        if (c.h < fitH) {
            bool blockedBelow = false;
            for (int32_t x = c.col; x < c.col + c.w; ++x)
                blockedBelow = blockedBelow || owner[x][c.row + c.h] != 0;
            ASSERT_TRUE(blockedBelow) << "height cut although the cells below are free";
        }

        for (int32_t x = c.col; x < c.col + c.w; ++x)
            for (int32_t y = c.row; y < c.row + c.h; ++y) {
                ASSERT_EQ(owner[x][y], 0) << "cell (" << x << ", " << y << ") covered twice";
                owner[x][y] = int32_t(i) + 1;
            }
    }
    for (int32_t x = 0; x < cols; ++x)
        for (int32_t y = 0; y < rows; ++y)
            ASSERT_NE(owner[x][y], 0) << "cell (" << x << ", " << y << ") left uncovered";
    // Each block draws exactly two numbers and a covered cell draws none.
    EXPECT_EQ(rng.seed(), replay.seed());
}

TEST(Partition, TilesTheGridExactlyForEveryLevel) {
    for (int32_t side : kLevels)
        for (uint32_t seed = 0; seed < 300; ++seed)
            checkPartition(15, 15, side, 7, 5, seed * 2654435761u);
}

TEST(Partition, TilesOtherGridSizesAndOddCellSizes) {
    const struct {
        int32_t cols, rows, side, cw, ch;
    } cases[] = {{4, 3, 3, 10, 8},  {1, 1, 18, 3, 3},  {20, 20, 4, 2, 9},
                 {20, 7, 10, 1, 1}, {3, 20, 8, 13, 1}, {15, 15, 20, 6, 6}};
    for (const auto& c : cases)
        for (uint32_t seed = 0; seed < 60; ++seed)
            checkPartition(c.cols, c.rows, c.side, c.cw, c.ch, seed * 40503u + 7u);
}

TEST(Partition, MatchesAHandWorkedPartitionOfAFourByThreeGrid) {
    // Seed 26407 was found by searching seeds for these draws of random below
    // 3: (w, h) = (2, 1), (3, 3), (2, 3), (1, 1), (2, 2).
    Random draws(26407u);
    const int32_t expectedDraws[] = {1, 0, 2, 2, 1, 2, 0, 0, 1, 1};
    for (int32_t d : expectedDraws)
        ASSERT_EQ(draws.below(3), d);

    Random rng(26407u);
    BlockList blocks;
    BuildBlocks(4, 3, 3, 10, 8, blocks, rng);
    const BlockList expected = {
        {0, 0, 21, 9},   // w 2, h 1
        {0, 8, 31, 25},  // w 3, h 3 clamped to the two rows left
        {20, 0, 41, 9},  // w 2, h 3 cut to 1 by block 1 under column 2
        {30, 8, 41, 17}, // w 1, h 1
        {30, 16, 41, 25} // w 2, h 2 both clamped to 1
    };
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(rng.seed(), draws.seed()) << "each block draws exactly two numbers";
}

TEST(Partition, SideOneGivesOneCellBlocksInColumnOrder) {
    Random rng(99u);
    BlockList blocks;
    BuildBlocks(15, 15, 1, 6, 4, blocks, rng);
    ASSERT_EQ(blocks.size(), 225u);
    for (int32_t i = 0; i < 225; ++i) {
        const int32_t c = i / 15, r = i % 15;
        EXPECT_EQ(blocks[std::size_t(i)], (Block{6 * c, 4 * r, 6 * c + 7, 4 * r + 5})) << i;
    }
}

TEST(Partition, BigFirstDrawAtSideEighteenCoversTheWholeGrid) {
    // Seed 60 draws 15 and 14 (w 16, h 15): one block over the whole grid.
    Random rng(60u);
    BlockList blocks;
    BuildBlocks(15, 15, 18, 7, 5, blocks, rng);
    EXPECT_EQ(blocks, (BlockList{{0, 0, 106, 76}}));
}

TEST(Partition, GridsAboveTwentyAreTreatedAsTwenty) {
    Random rng(1u);
    BlockList blocks;
    BuildBlocks(30, 30, 1, 3, 2, blocks, rng);
    ASSERT_EQ(blocks.size(), 400u);
    EXPECT_EQ(blocks.back(), (Block{57, 38, 61, 41}));

    for (uint32_t seed = 0; seed < 50; ++seed) {
        Random a(seed), b(seed);
        BlockList wide, twenty;
        BuildBlocks(30, 21, 4, 3, 2, wide, a);
        BuildBlocks(20, 20, 4, 3, 2, twenty, b);
        ASSERT_EQ(wide, twenty) << "seed " << seed;
    }
}

TEST(Partition, EmptyGridGivesNoBlocksAndDrawsNothing) {
    const std::pair<int32_t, int32_t> sizes[] = {{0, 15}, {15, 0}, {-1, 15}, {15, -7}, {0, 0}};
    for (auto [cols, rows] : sizes) {
        Random rng(1234u);
        BlockList blocks = {{1, 2, 3, 4}};
        BuildBlocks(cols, rows, 10, 5, 5, blocks, rng);
        EXPECT_TRUE(blocks.empty()) << cols << "x" << rows;
        EXPECT_EQ(rng.seed(), 1234u) << cols << "x" << rows;
    }
}

TEST(Partition, ZeroCellSizeCollapsesBlocksToTheFirstPixelLine) {
    for (int32_t side : kLevels) {
        Random a(77u), b(77u), c(77u);
        BlockList narrow, low, both;
        BuildBlocks(15, 15, side, 0, 6, narrow, a);
        BuildBlocks(15, 15, side, 6, 0, low, b);
        BuildBlocks(15, 15, side, 0, 0, both, c);
        ASSERT_FALSE(narrow.empty());
        for (const Block& blk : narrow) {
            EXPECT_EQ(blk.Left, 0);
            EXPECT_EQ(blk.Right, 1);
            EXPECT_EQ(blk.Top % 6, 0);
            EXPECT_EQ(blk.Bottom % 6, 1);
        }
        for (const Block& blk : low) {
            EXPECT_EQ(blk.Top, 0);
            EXPECT_EQ(blk.Bottom, 1);
        }
        for (const Block& blk : both)
            EXPECT_EQ(blk, (Block{0, 0, 1, 1}));
        // The cell size does not change the partition, only its pixels.
        EXPECT_EQ(narrow.size(), low.size());
        EXPECT_EQ(narrow.size(), both.size());
    }
}

TEST(Partition, SecondBuildReplacesTheFirst) {
    Random rng(5u);
    BlockList blocks;
    BuildBlocks(15, 15, 1, 4, 4, blocks, rng);
    ASSERT_EQ(blocks.size(), 225u);

    const uint32_t seed = rng.seed();
    BuildBlocks(15, 15, 10, 4, 4, blocks, rng);
    Random fresh(seed);
    BlockList alone;
    BuildBlocks(15, 15, 10, 4, 4, alone, fresh);
    EXPECT_EQ(blocks, alone);

    zuv::ClearBlocks(blocks);
    EXPECT_TRUE(blocks.empty());
    BuildBlocks(15, 15, 1, 4, 4, blocks, rng);
    EXPECT_EQ(blocks.size(), 225u) << "the list is refilled after a clear";
}

TEST(Partition, BlockCountsFollowTheExpectedDistribution) {
    // Means over many builds, as the game draws them: one generator running
    // on from build to build. The tolerances are several standard errors.
    const struct {
        int32_t side;
        int builds;
        double mean, tolerance;
    } levels[] = {
        {18, 4000, 5.8, 0.25}, {10, 4000, 14.8, 0.4}, {8, 4000, 20.7, 0.45}, {4, 3000, 52.0, 0.6}};
    for (const auto& level : levels) {
        Random rng(20240601u);
        BlockList blocks;
        int64_t total = 0;
        for (int i = 0; i < level.builds; ++i) {
            BuildBlocks(15, 15, level.side, 10, 10, blocks, rng);
            total += int64_t(blocks.size());
        }
        EXPECT_NEAR(double(total) / level.builds, level.mean, level.tolerance)
            << "side " << level.side;
    }
}

TEST(Partition, SideEighteenGivesOneBlockInAboutOneBuildOfTwenty) {
    // (4/18)² ≈ 4.94 % of builds draw 15 or more for both sides of the first
    // block; about as many give exactly two blocks.
    constexpr int kBuilds = 20000;
    Random rng(31337u);
    BlockList blocks;
    int single = 0, two = 0;
    for (int i = 0; i < kBuilds; ++i) {
        BuildBlocks(15, 15, 18, 10, 10, blocks, rng);
        single += blocks.size() == 1;
        two += blocks.size() == 2;
    }
    EXPECT_NEAR(double(single) / kBuilds, 16.0 / 324.0, 0.007);
    EXPECT_NEAR(double(two) / kBuilds, 16.0 / 324.0, 0.01);
}

} // namespace
