// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo through swaps, level changes and new games, on the game
// model without a window.
#include "board/BoardTestSupport.h"
#include "play/Game.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zuv;
using namespace zuv::test;

namespace {

// Two pictures the game can switch between by name, as the window does by
// reading the file again; a picture can be made to go missing.
class Undo : public ::testing::Test {
protected:
    // The picture, its id and the largest block side are set before the shuffle, because the
    // partition depends on them. The 153 × 152 picture gives cells of 10 × 10 pixels and the 91 ×
    // 122 one cells of 6 × 8, so a switch changes the geometry too. The fixed seed makes the
    // blocks the same on each run.
    Undo() {
        pictures["a.bmp"] = patterned(153, 152);
        pictures["b.bmp"] = patterned(91, 122);
        source = pictures.at("a.bmp");
        canvas.assign(source);
        game.TakePicture(idOf("a.bmp"), tick);
        game.FMaxBlockSide = 10;
        rng.setSeed(4321);
        game.Shuffle(tick);
    }
    // Both names are five letters long and the hash is a constant 7, so the two ids differ in the
    // file name alone.
    static PictureId idOf(const std::string& name) { return {name, name.size(), 7}; }
    // F2 or F3: another picture, then its new game.
    void load(const std::string& name) {
        // The game holds references to the source and the canvas, so both are replaced in place
        // before TakePicture reads the new size.
        source = pictures.at(name);
        canvas.assign(source);
        game.TakePicture(idOf(name), tick);
        game.Shuffle(tick);
    }
    // The callback Undo and Redo use to bring back a picture. It logs each request first, even one
    // it then refuses, and returns false before it touches the source or the canvas, so a refusal
    // leaves both as they were.
    bool show(const PictureId& id) {
        shown.push_back(id.file);
        if (missing.count(id.file))
            return false;
        source = pictures.at(id.file);
        canvas.assign(source);
        return true;
    }
    bool undo() {
        return game.Undo(tick, [this](const PictureId& id) { return show(id); });
    }
    bool redo() {
        return game.Redo(tick, [this](const PictureId& id) { return show(id); });
    }
    void pressBlock(int32_t i) {
        const Block& b = game.FBlocks.at(std::size_t(i));
        game.Press((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2, tick);
    }
    // Needs a game with no pick pending. With one, the first press would complete that pair and
    // the second would be left as a new pick.
    void swap(int32_t i, int32_t j) {
        pressBlock(i);
        pressBlock(j);
    }

    // Everything a player can see of a game, and what they can't.
    struct Seen {
        BlockList blocks;
        // Taken from Snapshot and not from FArrangement, whose entries past the block count may be
        // left from an earlier game.
        std::vector<int32_t> arrangement;
        int32_t swaps;
        uint32_t startTick;
        Bitmap canvas;
        PictureId picture;
    };
    Seen seen() {
        return {game.FBlocks,    game.Snapshot(tick).arrangement,
                game.FSwapCount, game.FStartTick,
                canvas.bitmap(), game.FPicture};
    }
    // Besides the stored state it demands a running game with no pick pending. The start tick is
    // compared exactly, so a test that moved the clock must first adjust the expected one.
    void expectSeen(const Seen& expected, const char* what) {
        EXPECT_EQ(game.FBlocks, expected.blocks) << what;
        EXPECT_EQ(game.Snapshot(tick).arrangement, expected.arrangement) << what;
        EXPECT_EQ(game.FSwapCount, expected.swaps) << what;
        EXPECT_EQ(game.FStartTick, expected.startTick) << what;
        EXPECT_EQ(game.FPicture, expected.picture) << what;
        EXPECT_TRUE(samePixels(expected.canvas, canvas.bitmap())) << what;
        EXPECT_TRUE(game.FPlaying) << what;
        EXPECT_EQ(game.FClickPhase, 0) << what;
    }

    std::map<std::string, Bitmap> pictures;
    std::set<std::string> missing;
    std::vector<std::string> shown;
    // The clock, moved by hand. It stays above 0 because a start tick of 0 is how a game looks
    // before its first press.
    uint32_t tick = 10000;
    Bitmap source;
    Canvas canvas;
    Random rng;
    // Declared last: it is built with references to the three members above, which must exist
    // before it and outlive it.
    Game game{source, canvas, rng};
};

TEST_F(Undo, SwapsGoBackAndForwardPixelForPixelWithoutADraw) {
    std::vector<Seen> states{seen()};
    swap(0, 3);
    // The state was taken before the first press, with a start tick of 0. Undoing the first swap
    // does not stop the clock, so 10000 is expected there.
    states[0].startTick = tick; // once started, the clock runs on
    states.push_back(seen());
    swap(1, 2);
    states.push_back(seen());
    swap(4, 0);
    states.push_back(seen());
    const uint32_t seed = rng.seed();

    // Three swaps gave states 0 to 3 and the board is at 3, so the first undo must show state 2
    // and the third state 0.
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(undo());
        expectSeen(states[std::size_t(i)], "after an undo");
    }
    EXPECT_FALSE(undo()) << "nothing before the first game";
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(redo());
        expectSeen(states[std::size_t(i)], "after a redo");
    }
    EXPECT_FALSE(redo());
    EXPECT_EQ(rng.seed(), seed) << "undo and redo draw nothing";
    EXPECT_TRUE(shown.empty()) << "swaps read no picture";
}

TEST_F(Undo, APendingPickIsDroppedAndTheClockRunsOn) {
    tick = 20000;
    swap(0, 3); // starts the clock at 20000
    tick = 25000;
    pressBlock(5); // a first pick, outlined in red
    const Block& b = game.FBlocks[5];
    ASSERT_EQ(canvas.bitmap().pixel(b.Left, b.Top + 1), kRed);
    // The pick is no step of its own: one undo drops it and also takes back the swap of 0 and 3,
    // so the swap count falls from 1 to 0.
    ASSERT_TRUE(undo());
    EXPECT_EQ(game.FClickPhase, 0);
    EXPECT_EQ(canvas.bitmap().pixel(b.Left, b.Top + 1), kBlack);
    EXPECT_EQ(game.FStartTick, 20000u);
    EXPECT_EQ(game.FSwapCount, 0);
}

TEST_F(Undo, ANewGameOnAnotherPictureGoesBackToTheGameBeforeExactly) {
    tick = 20000;
    swap(0, 3);
    swap(1, 2);
    tick = 80000; // a minute of play
    const Seen before = seen();
    load("b.bmp");
    tick = 95000;
    swap(0, 1);
    const Seen after = seen();

    ASSERT_TRUE(undo()); // the swap in the new game
    ASSERT_TRUE(undo()); // the new game
    // Two undos but one request: the swap needs no picture, only the step between the games does.
    EXPECT_EQ(shown, std::vector<std::string>{"a.bmp"});
    // The clock shows the minute it had when the game was left, running on.
    Seen expected = before;
    // The game was left at 80000 after starting at 20000, so 60000 had passed. Coming back at
    // 95000, it must look as if started at 35000.
    expected.startTick = tick - 60000;
    expectSeen(expected, "the game before");

    // Redo runs the other way round: first the new game, which asks for b.bmp, then its swap.
    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    EXPECT_EQ(shown, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    Seen again = after;
    again.startTick = tick - (95000 - again.startTick);
    expectSeen(again, "the new game again");
}

TEST_F(Undo, AShuffleOnTheSamePictureGoesBackWithoutReadingIt) {
    swap(2, 4);
    const Seen before = seen();
    // The picture id is the same on both sides of this step, so neither undo nor redo calls show.
    game.Shuffle(tick); // F4
    const Seen after = seen();
    ASSERT_TRUE(undo());
    expectSeen(before, "before F4");
    ASSERT_TRUE(redo());
    expectSeen(after, "after F4");
    EXPECT_TRUE(shown.empty());
}

TEST_F(Undo, AMissingPictureLeavesEverythingAndTheStepStays) {
    swap(0, 3);
    load("b.bmp");
    swap(1, 2);
    // Takes back the swap on b.bmp, so the next undo has to cross to a.bmp while one step waits to
    // be redone. Both lists can then be checked after the refusal.
    ASSERT_TRUE(undo());
    const Seen current = seen();
    const auto undoSteps = game.FHistory.undoSteps();
    const auto redoSteps = game.FHistory.redoSteps();
    missing.insert("a.bmp");

    EXPECT_FALSE(undo());
    expectSeen(current, "after the refused undo");
    EXPECT_EQ(game.FHistory.undoSteps(), undoSteps);
    EXPECT_EQ(game.FHistory.redoSteps(), redoSteps);

    missing.clear(); // put back: the same step works
    EXPECT_TRUE(undo());
    EXPECT_EQ(game.FPicture.file, "a.bmp");
}

TEST_F(Undo, LevelChangesGoBackAndForward) {
    // The side goes from 10 to 4 to 18. Two undos give 4 and then 10, and one redo gives 4, which
    // leaves the step to 18 still to be redone.
    game.ChangeLevel(4);
    game.ChangeLevel(18);
    ASSERT_TRUE(undo());
    EXPECT_EQ(game.FMaxBlockSide, 4);
    ASSERT_TRUE(undo());
    EXPECT_EQ(game.FMaxBlockSide, 10);
    ASSERT_TRUE(redo());
    EXPECT_EQ(game.FMaxBlockSide, 4);
    game.ChangeLevel(4); // no change: nothing recorded, redo stays
    EXPECT_TRUE(game.FHistory.canRedo());
}

TEST_F(Undo, ANewActionClearsWhatCouldBeRedone) {
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"a swap", [this] { swap(1, 2); }},
        {"F4", [this] { game.Shuffle(tick); }},
        {"a picture", [this] { load("b.bmp"); }},
        {"a level", [this] { game.ChangeLevel(1); }},
    };
    // The actions run one after another on the same game, so each round makes its own swap and
    // undoes it to have something to redo.
    for (const auto& a : actions) {
        swap(0, 3);
        ASSERT_TRUE(undo());
        ASSERT_TRUE(game.FHistory.canRedo());
        a.act();
        EXPECT_FALSE(game.FHistory.canRedo()) << a.what;
    }
}

TEST_F(Undo, AWonGameLeavesTheHistory) {
    swap(0, 3);
    const Seen first = seen();
    load("b.bmp");
    swap(0, 1);
    game.Win();
    EXPECT_FALSE(game.FHistory.canRedo());
    // What remains is the swap on a.bmp and the step from that game to the one on b.bmp.
    ASSERT_EQ(game.FHistory.undoSteps().size(), 2u) << "the swap in the won game goes";
    load("a.bmp"); // "Igen": the next game
    ASSERT_TRUE(undo());
    expectSeen(first, "undo after a win skips the won game");
    ASSERT_TRUE(undo()); // the swap before it
    EXPECT_FALSE(undo());
}

TEST_F(Undo, TheHistoryKeepsTheLastTwentyGamesWithTheirSwaps) {
    std::vector<Seen> games;
    for (int i = 0; i < 25; ++i) {
        swap(0, 1);
        games.push_back(seen());
        game.Shuffle(tick);
    }
    // Back through each game and its swap; the earliest five games are gone.
    std::vector<Seen> restored;
    // Each round undoes two steps: the shuffle, which shows a game with its swap made, and then
    // that swap. Of games 0 to 24 the last twenty remain, so the list runs from game 24 back to
    // game 5.
    while (undo()) {
        restored.push_back(seen());
        ASSERT_TRUE(undo()); // its swap
    }
    ASSERT_EQ(restored.size(), 20u);
    EXPECT_EQ(restored.back().arrangement, games[5].arrangement);
    EXPECT_EQ(restored.back().blocks, games[5].blocks);
    EXPECT_TRUE(samePixels(games[5].canvas, restored.back().canvas));
}

} // namespace
