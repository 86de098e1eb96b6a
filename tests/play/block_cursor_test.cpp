// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Board.h"
#include "board/Partition.h"
#include "board/Random.h"
#include "play/BlockCursor.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using zuv::Block;
using zuv::BlockCursor;
using zuv::BlockIndexAt;
using zuv::BlockList;
using zuv::kNoBlock;
using Dir = BlockCursor::Direction;

// Three cells by two, 10 pixels each, as the partition makes them (each
// block reaches one pixel into its right and lower neighbours):
//   A A B
//   C D D
const BlockList kSmall = {
    {0, 0, 21, 11},   // A
    {20, 0, 31, 11},  // B
    {0, 10, 11, 21},  // C
    {10, 10, 31, 21}, // D
};
enum { A, B, C, D };

BlockList partition(int32_t side, uint32_t seed, int32_t cw, int32_t ch) {
    zuv::Random random;
    random.setSeed(seed);
    BlockList blocks;
    zuv::BuildBlocks(15, 15, side, cw, ch, blocks, random);
    return blocks;
}

TEST(BlockCursor, StartsHiddenOnTheTopLeftBlock) {
    BlockCursor cursor;
    EXPECT_FALSE(cursor.visible());
    EXPECT_EQ(cursor.block(kSmall, 10, 10), A);
}

TEST(BlockCursor, MovesToTheNeighbourOnItsOwnLineAndStopsAtTheEdges) {
    // Each path starts on A; the cursor keeps its line across a move, so
    // from B "down" leads to D, and from D "left" to C.
    const struct {
        std::vector<Dir> keys;
        std::vector<int> blocks; // the focused block after each key
    } paths[] = {
        {{Dir::Right, Dir::Left}, {B, A}},
        {{Dir::Down, Dir::Up}, {C, A}},
        {{Dir::Right, Dir::Down, Dir::Left, Dir::Up, Dir::Right}, {B, D, C, A, B}},
        {{Dir::Left, Dir::Up, Dir::Right, Dir::Right, Dir::Up}, {A, A, B, B, B}},
        {{Dir::Down, Dir::Down, Dir::Left, Dir::Right, Dir::Right}, {C, C, C, D, D}},
    };
    for (const auto& path : paths) {
        BlockCursor cursor;
        std::string trail;
        for (std::size_t i = 0; i < path.keys.size(); ++i) {
            const int before = cursor.block(kSmall, 10, 10);
            const bool moved = cursor.move(kSmall, 10, 10, path.keys[i]);
            const int now = cursor.block(kSmall, 10, 10);
            trail += std::to_string(now);
            EXPECT_EQ(now, path.blocks[i]) << "after " << trail;
            EXPECT_EQ(moved, before != now) << "after " << trail;
        }
    }
}

TEST(BlockCursor, ComesBackOntoASmallerBoardAndHasNothingToFocusWithoutCells) {
    BlockCursor cursor;
    cursor.move(kSmall, 10, 10, Dir::Right);
    cursor.move(kSmall, 10, 10, Dir::Down); // on D, in column 2
    const BlockList narrow = {{0, 0, 11, 11}, {10, 0, 21, 11}};
    EXPECT_EQ(cursor.block(narrow, 10, 10), 1);
    EXPECT_TRUE(cursor.move(narrow, 10, 10, Dir::Left));
    EXPECT_EQ(cursor.block(narrow, 10, 10), 0);

    // A picture under 15 pixels a side has cells of no size.
    const BlockList tiny = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    EXPECT_EQ(cursor.block(tiny, 0, 0), kNoBlock);
    EXPECT_FALSE(cursor.move(tiny, 0, 0, Dir::Right));
    EXPECT_EQ(cursor.block(BlockList{}, 10, 10), kNoBlock);
}

// On real partitions every block can be reached from the start, and a move
// there and back returns to the block it started from.
TEST(BlockCursor, ReachesEveryBlockOfRandomPartitionsAndMovesBackAgain) {
    const Dir back[] = {Dir::Right, Dir::Left, Dir::Down, Dir::Up};
    for (int32_t side : {18, 10, 8, 4, 1}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            const BlockList blocks = partition(side, seed * 7919u, 7, 5);
            std::set<int> reached;
            std::vector<BlockCursor> queue{BlockCursor()};
            std::set<std::pair<int32_t, int32_t>> seen{queue.front().cell()};
            for (std::size_t q = 0; q < queue.size(); ++q) {
                reached.insert(queue[q].block(blocks, 7, 5));
                for (int d = 0; d < 4; ++d) {
                    BlockCursor next = queue[q];
                    const int from = next.block(blocks, 7, 5);
                    if (!next.move(blocks, 7, 5, Dir(d)))
                        continue;
                    BlockCursor returned = next;
                    ASSERT_TRUE(returned.move(blocks, 7, 5, back[d]));
                    ASSERT_EQ(returned.block(blocks, 7, 5), from)
                        << "side " << side << " seed " << seed;
                    if (seen.insert(next.cell()).second)
                        queue.push_back(next);
                }
            }
            EXPECT_EQ(reached.size(), blocks.size()) << "side " << side << " seed " << seed;
        }
    }
}

// A pick at the pick point is a click on that very block: in the middle of
// its cells, and on a picture of one-pixel cells wherever a click can still
// reach it past the shared lines.
TEST(BlockCursor, PickPointHitsItsOwnBlock) {
    for (const auto& [cw, ch] : {std::pair{7, 5}, std::pair{2, 2}, std::pair{1, 1}}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            const BlockList blocks = partition(4, seed * 104729u, cw, ch);
            for (int32_t i = 0; i < int32_t(blocks.size()); ++i) {
                const Block& b = blocks[std::size_t(i)];
                bool reachable = false;
                for (int32_t y = b.Top; y < b.Bottom; ++y)
                    for (int32_t x = b.Left; x < b.Right; ++x)
                        reachable = reachable || BlockIndexAt(blocks, x, y) == i;
                const auto [x, y] = BlockCursor::pickPoint(blocks, i);
                EXPECT_EQ(BlockIndexAt(blocks, x, y) == i, reachable)
                    << cw << "x" << ch << " seed " << seed << " block " << i;
                if (cw >= 2) {
                    EXPECT_EQ(std::pair(x, y),
                              std::pair((b.Left + b.Right - 1) / 2, (b.Top + b.Bottom - 1) / 2));
                }
            }
        }
    }
}

} // namespace
