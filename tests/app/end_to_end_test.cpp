// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games, as a player plays them: the start-up load of a picture of the
// project's own, real clicks until the picture is whole, the win message,
// and both answers to it.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "board/Partition.h"
#include "support/TempDir.h"

#include <QTimer>
#include <filesystem>

using namespace zuv;
using namespace zuv::test;

namespace {

class WholeGame : public GameFixture {
protected:
    void SetUp() override {
        // A program folder holding one picture that the build made.
        std::filesystem::copy_file(std::filesystem::path(ZUV_BIN_DIR) / "zuvendel.bmp",
                                   dir.path() / "zuvendel.bmp");
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    // Starts the program as a player does: the window shows with its first
    // picture and gets the focus.
    void start(int32_t side, uint32_t seed) {
        w().mmLevelClick(side == 18 ? w().mmLevel0 : side == 1 ? w().mmLevel4 : w().mmLevel1);
        p().random().setSeed(seed);
        showAndActivate();
        ASSERT_TRUE(p().playing());
    }
    QString panel(int i) { return w().Bar->panel(i).text; }

    TempDir dir;
};

QString winText(int seconds, int swaps) {
    return QString::fromUtf8("Gratulálok!\rSikerült megtalálni a párokat \r%1 másodperc alatt "
                             "%2 próbával!\r\rJátszunk még egyet?")
        .arg(seconds)
        .arg(swaps);
}

} // namespace

TEST_F(WholeGame, SolvedByClicksThenYesStartsAnotherGame) {
    start(10, 4242);
    const Bitmap picture = p().source();
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(p().isSolved());
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000});

    // Two seconds of thinking before every click.
    platform.onSleep = nullptr;
    int clicks = 0;
    Bitmap shownAtWin;
    platform.onMessageBox = [&] { shownAtWin = shown(); };
    platform.answers = {kIdYes};
    while (platform.boxes.empty()) {
        const auto pair = nextRepair();
        ASSERT_TRUE(pair) << "solved without a win message";
        for (int32_t block : {pair->first, pair->second}) {
            platform.tick += 2000;
            clickBlock(block);
            ++clicks;
        }
    }
    const int pairs = clicks / 2;
    // The clock started at the first click; every pair's pause counts.
    const uint32_t elapsed = uint32_t(clicks - 1) * 2000u + uint32_t(pairs) * 100u;
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, winText(int((elapsed + 500) / 1000), pairs));
    EXPECT_EQ(platform.boxes[0].caption, QStringLiteral("Memória játék"));
    EXPECT_EQ(platform.boxes[0].flags, unsigned(kMbYesNo | kMbIconInformation));
    EXPECT_EQ(shownAtWin, picture);

    // Yes: another random picture from the folder (the only one), a new
    // scrambled game with empty panels and the timer on.
    EXPECT_TRUE(p().playing());
    EXPECT_EQ(p().swapCount(), 0);
    EXPECT_EQ(p().startTick(), 0u);
    EXPECT_TRUE(w().Timer1->isActive());
    EXPECT_TRUE(panel(1).isEmpty());
    EXPECT_TRUE(panel(2).isEmpty());
    EXPECT_EQ(p().source(), picture);
    EXPECT_EQ(platform.sleeps.back(), 1000u);
}

// The second's look at the next picture belongs to no game yet: the panels
// are empty while it lasts, not the won game's time and swaps.
TEST_F(WholeGame, YesShowsTheNextPictureWithEmptyPanels) {
    start(10, 4242);
    platform.tick += 5000;
    platform.answers = {kIdYes};
    std::vector<std::pair<QString, QString>> panelsAtLooks;
    platform.onSleep = [&] {
        // After the win box: the next picture's look.
        if (platform.boxes.size() == 1 && platform.sleeps.back() == 1000)
            panelsAtLooks.emplace_back(panel(1), panel(2));
    };
    while (platform.boxes.empty()) {
        const auto pair = nextRepair();
        ASSERT_TRUE(pair) << "solved without a win message";
        clickBlock(pair->first);
        clickBlock(pair->second);
    }
    ASSERT_EQ(panelsAtLooks.size(), 1u);
    EXPECT_EQ(panelsAtLooks[0], (std::pair{QString(), QString()}));
    EXPECT_TRUE(p().playing());
}

TEST_F(WholeGame, NoClosesTheProgram) {
    start(10, 99);
    platform.answers = {kIdNo};
    solveByClicks();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(p().playing());
    EXPECT_FALSE(w().Timer1->isActive());

    // Leaving the program releases the picture and the blocks.
    w().FormDestroy(&w());
    EXPECT_TRUE(p().source().empty());
    EXPECT_TRUE(p().blocks().empty());
}

TEST_F(WholeGame, AStartUpThatDrawsASingleBlockGivesAPuzzleAllTheSame) {
    // A seed whose side-18 partition at start-up is one block; the choice
    // of the picture draws first, 50 exchanges of two draws each. The
    // partition is drawn again, and the first click wins nothing.
    uint32_t seed = 1;
    for (;; ++seed) {
        Random rng(seed);
        for (int i = 0; i < 100; ++i)
            rng.below(1);
        BlockList blocks;
        BuildBlocks(15, 15, 18, 1, 1, blocks, rng);
        if (blocks.size() == 1)
            break;
    }
    start(18, seed);
    ASSERT_GE(p().blocks().size(), 2u);
    EXPECT_FALSE(p().isSolved());
    platform.answers = {kIdNo};
    platform.tick += 5000;
    click(10, 10);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(p().playing());
}
