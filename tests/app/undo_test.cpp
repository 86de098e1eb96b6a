// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo in the window, by their keys: through swaps, and back
// through F2, F3, F4 and a level change to the game before, with its
// picture read again from its file.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <filesystem>
#include <functional>
#include <memory>

using namespace zuv;
using namespace zuv::test;

namespace {

class UndoKeys : public GameFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "program");
        platform.programPath = dir.folder() + "program/zuvendel";
        a = dir.write("a.bmp", bmp24(distinctPicture(153, 152)));
        GameFixture::SetUp();
        showAndActivate(); // no picture yet: the dialog cancels
        // From now on F2 picks from the program's folder, which holds b.bmp.
        b = dir.write("program/b.bmp", bmp24(distinctPicture(122, 91)));
        p().random().setSeed(99);
        p().loadPicture(a);
        ASSERT_TRUE(p().playing());
    }
    void ctrl(Qt::Key key, Qt::KeyboardModifiers more = {}) {
        QTest::keyClick(&w(), key, Qt::ControlModifier | more);
    }
    void undo() { ctrl(Qt::Key_Z); }
    void redo() { ctrl(Qt::Key_Z, Qt::ShiftModifier); }

    struct Seen {
        Bitmap source;
        Bitmap canvas;
        BlockList blocks;
        Arrangement arrangement;
        int32_t swaps;
        int32_t elapsed; // milliseconds on the clock, -1 before it starts
        uint32_t startTick;
    };
    int32_t elapsed() {
        return p().startTick() == 0 ? -1 : int32_t(platform.tick - p().startTick());
    }
    Seen seen() {
        return {p().source(),    shown(),   p().blocks(),   p().arrangement(),
                p().swapCount(), elapsed(), p().startTick()};
    }
    // In the same game the clock runs on from its start; a game brought back
    // has the time it was left with.
    enum class Clock { RunsOn, AsLeft };
    void expectSeen(const Seen& s, const std::string& what, Clock clock = Clock::AsLeft) {
        EXPECT_TRUE(p().source() == s.source) << what;
        EXPECT_TRUE(shown() == s.canvas) << what;
        EXPECT_EQ(p().blocks(), s.blocks) << what;
        const auto n = std::ptrdiff_t(s.blocks.size());
        EXPECT_TRUE(
            std::equal(s.arrangement.begin(), s.arrangement.begin() + n, p().arrangement().begin()))
            << what;
        EXPECT_EQ(p().swapCount(), s.swaps) << what;
        if (clock == Clock::AsLeft)
            EXPECT_EQ(elapsed(), s.elapsed) << what;
        else
            EXPECT_EQ(p().startTick(), s.startTick) << what;
        EXPECT_TRUE(p().playing()) << what;
    }

    TempDir dir;
    std::string a, b;
};

TEST_F(UndoKeys, SwapsGoBackAndForwardWithTheirKeys) {
    EXPECT_FALSE(w().mmUndo->isEnabled());
    const Seen start = seen();
    clickBlock(0);
    clickBlock(2);
    const Seen one = seen();
    clickBlock(1);
    clickBlock(3);
    const Seen two = seen();
    const uint32_t seed = p().random().seed();
    EXPECT_TRUE(w().mmUndo->isEnabled());
    EXPECT_FALSE(w().mmRedo->isEnabled());

    Seen startRunning = start;
    startRunning.startTick = one.startTick; // started by the first click
    undo();
    expectSeen(one, "one undo", Clock::RunsOn);
    undo();
    expectSeen(startRunning, "two undos", Clock::RunsOn);
    EXPECT_FALSE(w().mmUndo->isEnabled());
    EXPECT_TRUE(w().mmRedo->isEnabled());
    redo();
    expectSeen(one, "Ctrl+Shift+Z", Clock::RunsOn);
    ctrl(Qt::Key_Y);
    expectSeen(two, "Ctrl+Y", Clock::RunsOn);
    EXPECT_FALSE(w().mmRedo->isEnabled());
    EXPECT_EQ(p().random().seed(), seed);
    EXPECT_EQ(w().Bar->panel(2).text, QString::fromUtf8(" Cserék száma: 2"));
}

TEST_F(UndoKeys, EveryNewGameGoesBackToTheGameBefore) {
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"F2", [this] { pressKey(Qt::Key_F2); }},
        {"F3",
         [this] {
             chooser.answers = {a};
             pressKey(Qt::Key_F3);
         }},
        {"F4", [this] { pressKey(Qt::Key_F4); }},
        {"a level, then F4",
         [this] {
             w().mmLevel4->trigger();
             pressKey(Qt::Key_F4);
         }},
    };
    for (const auto& action : actions) {
        clickBlock(0);
        clickBlock(2);
        platform.tick += 7000;
        const Seen before = seen();
        action.act();
        Seen after = seen();
        ASSERT_FALSE(after.canvas == before.canvas) << action.what;
        clickBlock(1); // a pick pending, which starts the clock
        after.elapsed = 0;
        const uint32_t seed = p().random().seed();

        undo(); // the new game: the pick is dropped, the game before comes back
        expectSeen(before, std::string(action.what) + ", undone");
        EXPECT_EQ(p().clickPhase(), 0);
        redo();
        expectSeen(after, std::string(action.what) + ", redone");
        EXPECT_EQ(p().random().seed(), seed) << action.what;
        undo();
    }
}

TEST_F(UndoKeys, ALevelChangeGoesBackWithItsMenuItem) {
    w().mmLevel0->trigger();
    ASSERT_EQ(p().maxBlockSide(), 18);
    undo();
    EXPECT_EQ(p().maxBlockSide(), 10);
    EXPECT_TRUE(w().mmLevel1->isChecked());
    redo();
    EXPECT_TRUE(w().mmLevel0->isChecked());
}

TEST_F(UndoKeys, AGoneOrChangedPictureIsReportedAndChangesNothing) {
    clickBlock(0);
    clickBlock(2);
    pressKey(Qt::Key_F2); // a game on b.bmp
    clickBlock(1);
    clickBlock(3);
    undo(); // the last swap
    const Seen current = seen();
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"changed", [&] { dir.write("a.bmp", bmp24(distinctPicture(153, 150))); }},
        {"same size, other pixels",
         [&] {
             Bitmap other = distinctPicture(153, 152);
             other.setPixel(7, 7, 0xFF000000u);
             dir.write("a.bmp", bmp24(other));
         }},
        {"removed", [&] { std::filesystem::remove(a); }},
        {"a folder now", [&] { std::filesystem::create_directory(a); }},
    };
    for (const auto& c : cases) {
        c.spoil();
        platform.boxes.clear();
        undo();
        ASSERT_EQ(platform.boxes.size(), 1u) << c.what;
        EXPECT_EQ(platform.boxes[0].text,
                  QString::fromUtf8("A kép nem található vagy megváltozott: ") +
                      QString::fromStdString(a))
            << c.what;
        expectSeen(current, c.what);
        EXPECT_TRUE(w().mmUndo->isEnabled()) << "the step stays";
        std::filesystem::remove_all(a);
    }
    // The picture back as it was: the same undo goes back.
    dir.write("a.bmp", bmp24(distinctPicture(153, 152)));
    platform.boxes.clear();
    undo();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(p().source().width(), 153);
    EXPECT_EQ(p().swapCount(), 1);
}

} // namespace

namespace {

// Two runs of the game, one after the other, keeping the game in one folder.
class KeptAcrossARestart : public UndoKeys {
protected:
    void restart() {
        form.reset(); // the window closes: the game is kept
        form = std::make_unique<TFormZuvendel>(platform, chooser);
        w().KeepGameIn(kept.folder());
        p().random().setSeed(5);
        showAndActivate(); // the new run's first game, on b.bmp
        ASSERT_TRUE(p().playing());
        ASSERT_EQ(p().source().width(), 122);
    }
    TempDir kept;
};

TEST_F(KeptAcrossARestart, UndoAfterTheNextStartGivesTheBoardAtTheClose) {
    w().KeepGameIn(kept.folder());
    clickBlock(0);
    clickBlock(2);
    clickBlock(1);
    clickBlock(3);
    platform.tick += 42000;
    const Seen atClose = seen();
    const uint32_t tickAtClose = platform.tick;
    restart();
    ASSERT_TRUE(w().mmUndo->isEnabled());
    platform.tick += 5000; // the clock stood still while the game was closed
    const uint32_t seed = p().random().seed();
    undo();
    Seen expected = atClose;
    expected.elapsed = int32_t(tickAtClose - atClose.startTick);
    expectSeen(expected, "the board at the close");
    EXPECT_EQ(p().random().seed(), seed);
    // And back through its swaps, to the game as it started.
    undo();
    undo();
    EXPECT_EQ(p().swapCount(), 0);
}

TEST_F(KeptAcrossARestart, ADamagedFileIsKeptAsideAndTheGameStartsAsIfThereWereNone) {
    kept.write("game.txt", std::string("zuvendel-game 1\nundo 1\nswap 500 0\ncurrent none\nend\n"));
    form.reset();
    form = std::make_unique<TFormZuvendel>(platform, chooser);
    w().KeepGameIn(kept.folder());
    EXPECT_FALSE(w().mmUndo->isEnabled());
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(kept.path()))
        keptAside |= entry.path().filename().string().rfind("game.txt.damaged", 0) == 0;
    EXPECT_TRUE(keptAside);
    p().loadPicture(a);
    EXPECT_TRUE(p().playing());
}

} // namespace
