// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a game without a window: the pair of clicks, the clock's
// start, the swap count, the shuffle, the win and the peek.
#include "board/BoardTestSupport.h"
#include "board/Partition.h"
#include "play/Game.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuv::test;

namespace {

// A game on a 153 × 152 picture (cells of 10 × 10 pixels, a few spare) whose
// every pixel has its own colour.
class GameRules : public ::testing::Test {
protected:
    GameRules() : source(patterned(153, 152)) {
        canvas.assign(source);
        game.Reset();
        game.TakePicture();
        game.FMaxBlockSide = 10;
    }
    void startGame(uint32_t seed) {
        rng.setSeed(seed);
        game.Shuffle();
    }
    // The middle of block i, where a press picks it.
    std::pair<int32_t, int32_t> middle(int32_t i) const {
        const Block& b = game.FBlocks.at(std::size_t(i));
        return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    }
    bool pressBlock(int32_t i, uint32_t tick, const std::function<void()>& beforeSwap = {}) {
        const auto [x, y] = middle(i);
        return game.Press(x, y, tick, beforeSwap);
    }

    Bitmap source;
    Canvas canvas;
    Random rng;
    Game game{source, canvas, rng};
};

TEST_F(GameRules, ShuffleDrawsAndCountsAsTheBoardOperationsDo) {
    game.FSwapCount = 7;
    game.FClickPhase = 1;
    game.FStartTick = 1234;
    startGame(99);
    EXPECT_TRUE(game.FPlaying);
    EXPECT_EQ(game.FSwapCount, 0);
    EXPECT_EQ(game.FClickPhase, 0);
    EXPECT_EQ(game.FStartTick, 0u);

    // The same seed through the board's own operations gives the same
    // partition, arrangement, pixels and generator state.
    Random r(99);
    BlockList blocks;
    BuildBlocks(15, 15, 10, 10, 10, blocks, r);
    Arrangement a{};
    ResetArrangement(a, blocks);
    Canvas expected;
    expected.assign(source);
    Board board(source, expected, blocks, a, r);
    board.ShuffleBlocksOverPicture();
    board.DrawOutlines();
    EXPECT_EQ(game.FBlocks, blocks);
    EXPECT_EQ(game.FArrangement, a);
    EXPECT_TRUE(samePixels(expected.bitmap(), canvas.bitmap()));
    EXPECT_EQ(rng.seed(), r.seed());
}

TEST_F(GameRules, APairOfPressesSwapsOnceAndTheFirstPressStartsTheClock) {
    startGame(5);
    ASSERT_GE(game.FBlocks.size(), 3u);
    const Arrangement before = game.FArrangement;
    int pauses = 0;
    Bitmap duringPause;
    const auto pause = [&] {
        ++pauses;
        duringPause = canvas.bitmap();
    };

    ASSERT_TRUE(pressBlock(0, 500, pause));
    EXPECT_EQ(game.FStartTick, 500u);
    EXPECT_EQ(game.FFirstPick, 0);
    EXPECT_EQ(game.FClickPhase, 1);
    EXPECT_EQ(game.FSwapCount, 0);
    EXPECT_EQ(pauses, 0);

    ASSERT_TRUE(pressBlock(2, 900, pause));
    EXPECT_EQ(game.FStartTick, 500u) << "only the first press starts the clock";
    EXPECT_EQ(game.FSecondPick, 2);
    EXPECT_EQ(game.FClickPhase, 0);
    EXPECT_EQ(game.FSwapCount, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(game.FArrangement[0], before[2]);
    EXPECT_EQ(game.FArrangement[2], before[0]);

    // Both picks are outlined in red while the window pauses; afterwards all
    // outlines are black again.
    const Block& b0 = game.FBlocks[0];
    const Block& b2 = game.FBlocks[2];
    EXPECT_EQ(duringPause.pixel(b0.Left, b0.Top + 1), kRed);
    EXPECT_EQ(duringPause.pixel(b2.Left, b2.Top + 1), kRed);
    EXPECT_EQ(canvas.bitmap().pixel(b0.Left, b0.Top + 1), kBlack);
    EXPECT_EQ(canvas.bitmap().pixel(b2.Left, b2.Top + 1), kBlack);
}

TEST_F(GameRules, PressesOutsideAGameChangeNothing) {
    // Before the first shuffle, and after a win.
    const Bitmap shown = canvas.bitmap();
    EXPECT_FALSE(game.Press(5, 5, 100));
    EXPECT_EQ(game.FStartTick, 0u);
    EXPECT_EQ(game.FClickPhase, 0);
    EXPECT_TRUE(samePixels(shown, canvas.bitmap()));

    startGame(5);
    game.Win();
    EXPECT_FALSE(game.FPlaying);
    EXPECT_TRUE(samePixels(source, canvas.bitmap())) << "a win shows the whole picture";
    EXPECT_FALSE(pressBlock(0, 100));
    EXPECT_EQ(game.FStartTick, 0u);
    EXPECT_FALSE(game.PeekStart()) << "no peek after a win";
}

TEST_F(GameRules, APressOffTheBlocksStillCountsAsAClickOfThePair) {
    // Pixels right of the board belong to no block: the pick is "no block",
    // and a pair with it swaps nothing yet is counted.
    startGame(5);
    const Arrangement before = game.FArrangement;
    ASSERT_TRUE(pressBlock(0, 100));
    ASSERT_TRUE(game.Press(152, 5, 200));
    EXPECT_EQ(game.FSecondPick, kNoBlock);
    EXPECT_EQ(game.FSwapCount, 1);
    EXPECT_EQ(game.FArrangement, before);
}

TEST_F(GameRules, PeekShowsTheWholePictureAndItsEndTheBoardAsBefore) {
    startGame(31);
    ASSERT_TRUE(pressBlock(1, 100)); // a red pick, which the peek's end clears
    const Block& b = game.FBlocks[1];
    ASSERT_EQ(canvas.bitmap().pixel(b.Left, b.Top + 1), kRed);
    ASSERT_TRUE(game.PeekStart());
    EXPECT_TRUE(samePixels(source, canvas.bitmap()));
    game.PeekEnd();
    EXPECT_EQ(canvas.bitmap().pixel(b.Left, b.Top + 1), kBlack);
    EXPECT_EQ(game.FClickPhase, 1) << "the pending pick stays";

    // The board drawn afresh equals the board of the shuffle, pick cleared.
    Canvas fresh;
    fresh.assign(source);
    Board(source, fresh, game.FBlocks, game.FArrangement, rng).DrawBlocks();
    Board(source, fresh, game.FBlocks, game.FArrangement, rng).DrawOutlines();
    EXPECT_TRUE(samePixels(fresh.bitmap(), canvas.bitmap()));
}

TEST_F(GameRules, ANewPictureSetsTheCellsAndEndsTheGame) {
    const struct {
        int32_t width, height, cellWidth, cellHeight;
    } cases[] = {{153, 152, 10, 10}, {15, 30, 1, 2}, {14, 16, 0, 1}, {1000, 31, 66, 2}};
    for (const auto& c : cases) {
        startGame(5);
        pressBlock(0, 100);
        source = patterned(c.width, c.height);
        game.TakePicture();
        EXPECT_EQ(game.FCellWidth, c.cellWidth) << c.width;
        EXPECT_EQ(game.FCellHeight, c.cellHeight) << c.height;
        EXPECT_FALSE(game.FPlaying);
        EXPECT_TRUE(game.FBlocks.empty());
        EXPECT_EQ(game.FStartTick, 0u);
    }
}

TEST_F(GameRules, RestoringEveryContentWinsAndNothingElseDoes) {
    startGame(12);
    ASSERT_FALSE(game.IsSolved());
    int pairs = 0;
    for (int32_t i = 0; i < int32_t(game.FBlocks.size()); ++i) {
        if (game.FArrangement[std::size_t(i)] == i)
            continue;
        EXPECT_FALSE(game.IsSolved());
        int32_t j = i + 1;
        while (game.FArrangement[std::size_t(j)] != i)
            ++j;
        pressBlock(i, 100);
        pressBlock(j, 200);
        ++pairs;
    }
    EXPECT_TRUE(game.IsSolved());
    EXPECT_EQ(game.FSwapCount, pairs);
}

// What the shuffle command made before games were kept from starting
// solved: the partition, then the 55 swaps over the whole picture.
struct PlainShuffle {
    PlainShuffle(const Bitmap& source, uint32_t seed, int32_t side) : rng(seed) {
        canvas.assign(source);
        BuildBlocks(15, 15, side, source.width() / 15, source.height() / 15, blocks, rng);
        ResetArrangement(arrangement, blocks);
        board(source).ShuffleBlocksOverPicture();
    }
    Board board(const Bitmap& source) { return Board(source, canvas, blocks, arrangement, rng); }

    Random rng;
    BlockList blocks;
    Arrangement arrangement{};
    Canvas canvas;
};

// Seeds whose side-18 partition is one block (30) or whose 55 swaps leave
// two (24) or three (19) blocks in place; the same on any cell size.
constexpr uint32_t kOneBlockSeed = 30;
constexpr uint32_t kSolvedSeeds[] = {24, 19};

TEST_F(GameRules, AlreadyScrambledGamesKeepEveryDrawOfThePlainShuffle) {
    int compared = 0;
    for (const int32_t side : {18, 10, 4, 1}) {
        for (uint32_t seed = 0; seed < 60; ++seed) {
            PlainShuffle plain(source, seed, side);
            if (plain.blocks.size() < 2 || IsSolved(plain.arrangement, plain.blocks, source))
                continue;
            game.FMaxBlockSide = side;
            startGame(seed);
            ASSERT_EQ(game.FBlocks, plain.blocks) << side << " " << seed;
            // Entries past the blocks keep an earlier game's, as ever.
            const auto n = std::ptrdiff_t(plain.blocks.size());
            ASSERT_TRUE(std::equal(plain.arrangement.begin(), plain.arrangement.begin() + n,
                                   game.FArrangement.begin()))
                << side << " " << seed;
            ASSERT_EQ(rng.seed(), plain.rng.seed()) << side << " " << seed;
            ++compared;
        }
    }
    EXPECT_GT(compared, 200);
}

TEST_F(GameRules, APartitionOfOneBlockIsDrawnAgainFromTheNextDraws) {
    Random r(kOneBlockSeed);
    BlockList blocks;
    BuildBlocks(15, 15, 18, 10, 10, blocks, r);
    ASSERT_EQ(blocks.size(), 1u) << "the seed no longer hits the rule";

    game.FMaxBlockSide = 18;
    startGame(kOneBlockSeed);
    BuildBlocks(15, 15, 18, 10, 10, blocks, r);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(game.FBlocks, blocks);
    EXPECT_FALSE(game.IsSolved());
}

TEST_F(GameRules, ABoardTheSwapsLeaveSolvedIsSwappedFurtherBelowTheBlockCount) {
    for (const uint32_t seed : kSolvedSeeds) {
        PlainShuffle expected(source, seed, 18);
        ASSERT_TRUE(IsSolved(expected.arrangement, expected.blocks)) << seed;
        // Further swaps, both indices drawn below the count, each drawn at once.
        const auto n = int32_t(expected.blocks.size());
        while (IsSolved(expected.arrangement, expected.blocks)) {
            const int32_t a = expected.rng.below(n);
            const int32_t b = expected.rng.below(n);
            expected.board(source).SwapBlocks(a, b);
        }
        expected.board(source).DrawOutlines();

        game.FMaxBlockSide = 18;
        startGame(seed);
        EXPECT_FALSE(game.IsSolved()) << seed;
        EXPECT_EQ(game.FArrangement, expected.arrangement) << seed;
        EXPECT_EQ(rng.seed(), expected.rng.seed()) << seed;
        EXPECT_TRUE(samePixels(expected.canvas.bitmap(), canvas.bitmap())) << seed;
        EXPECT_EQ(game.FSwapCount, 0) << "the shuffle's swaps are not the player's";
    }
}

TEST_F(GameRules, ABoardThatOnlyLooksWholeIsSwappedFurther) {
    // Flat but for the inside of the last block, which the 55 swaps never
    // move: every block they move looks as it should.
    const uint32_t seed = 3;
    PlainShuffle probe(source, seed, 18);
    const Block last = probe.blocks.back();
    source = Bitmap::filled(153, 152, 0xFF336699u);
    for (int32_t y = last.Top + 1; y < last.Bottom - 1; ++y)
        for (int32_t x = last.Left + 1; x < last.Right - 1; ++x)
            source.setPixel(x, y, distinctColour(x, y));
    canvas.assign(source);
    PlainShuffle plain(source, seed, 18);
    ASSERT_FALSE(IsSolved(plain.arrangement, plain.blocks)) << "pick a seed the swaps scramble";
    ASSERT_TRUE(IsSolved(plain.arrangement, plain.blocks, source));

    game.FMaxBlockSide = 18;
    startGame(seed);
    EXPECT_FALSE(game.IsSolved());
}

TEST_F(GameRules, AFlatPictureStillGetsAScrambledArrangement) {
    // Every arrangement of a flat picture looks whole: the shuffle must end
    // all the same, with the blocks out of place.
    source = Bitmap::filled(153, 152, 0xFF336699u);
    canvas.assign(source);
    game.FMaxBlockSide = 18;
    for (const uint32_t seed : kSolvedSeeds) {
        startGame(seed);
        EXPECT_FALSE(IsSolved(game.FArrangement, game.FBlocks)) << seed;
    }
}

} // namespace
