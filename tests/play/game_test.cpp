// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a game without a window: the pair of clicks, the clock's
// start, the swap count, the shuffle, the win and the peek.
#include "board/BoardTestSupport.h"
#include "board/Partition.h"
#include "play/Game.h"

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

} // namespace
