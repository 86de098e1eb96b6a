// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameFixture.h"
#include "app/BestTimesDialog.h"
#include "app/FormZuvendel.h"
#include "play/BestTimes.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuv::test;

namespace {

// Plays games to their win on the fake platform and checks which wins enter the tables, what the
// dialog shows and what lands on disk. The dialog is not run: the onDialog hook copies its state
// into `seen`, which the tests inspect afterwards. Time passes by moving the clock's start during
// a pause, not by waiting. The game folder is a temporary one and belongs to the window, so it
// must be set again when a test makes a new window.
const Bitmap& picture() {
    static const Bitmap b = distinctPicture(150, 150);
    return b;
}

// A seed whose board at `side` starts scrambled.
uint32_t seedFor(int32_t side) {
    // Two blocks or more and not solved, so a win takes at least one pair of clicks.
    return findSeed(
        side, [](std::size_t n) { return n >= 2; }, false);
}

// What the dialog showed while it was up.
struct Seen {
    QString title;
    QString tab;
    QStringList tabs;
    // Stays empty too when the tab holds no table, as for a level without wins.
    std::vector<QStringList> rows; // of the open tab
    // Is -1 unless exactly one row is selected.
    int selectedRow = -1;
    // The number of message boxes shown by then, which tells whether the dialog or the win box
    // came first.
    size_t boxesBefore = 0;
    std::string focus; // what has the focus when the dialog shows: the table or the close button
};

class BestTimesWindow : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The base must have made the window before its folder can be pointed at the temporary
        // one.
        p().gameFolder() = folder.folder();
        platform.onDialog = [this](QDialog* d) {
            Seen s;
            s.title = d->windowTitle();
            s.boxesBefore = platform.boxes.size();
            auto* dialog = qobject_cast<BestTimesDialog*>(d);
            // A failure here leaves just the hook, not the test; nothing is added to `seen`, so
            // the test's count of it fails as well.
            ASSERT_NE(dialog, nullptr);
            // Asks the dialog which child would have the focus, which works although the dialog is
            // not on screen.
            if (QWidget* f = dialog->focusWidget())
                s.focus = qobject_cast<QPushButton*>(f)    ? "close"
                          : qobject_cast<QTableWidget*>(f) ? "table"
                                                           : f->metaObject()->className();
            QTabWidget* tabs = dialog->tabs();
            s.tab = tabs->tabText(tabs->currentIndex());
            for (int i = 0; i < tabs->count(); ++i)
                s.tabs << tabs->tabText(i);
            if (auto* table = qobject_cast<QTableWidget*>(tabs->currentWidget())) {
                for (int r = 0; r < table->rowCount(); ++r) {
                    QStringList row;
                    for (int c = 0; c < table->columnCount(); ++c)
                        row << table->item(r, c)->text();
                    s.rows.push_back(row);
                }
                const auto selected = table->selectionModel()->selectedRows();
                if (selected.size() == 1)
                    s.selectedRow = selected[0].row();
            }
            seen.push_back(s);
        };
    }
    // Plays a game at `side` to its win, `seconds` after its first click,
    // and answers the win box No.
    void win(int32_t side, int32_t seconds) {
        startGame(side, seedFor(side), picture());
        // The picture was put in place without a file, so the win gets its name here; the table is
        // expected to show the last part, tó.jpg.
        p().pictureFile() = "/pictures/tó.jpg";
        platform.answers = {kIdNo};
        // Each pair's pause moves the clock's start so that, after the last
        // one, `seconds` have passed.
        platform.onSleep = [&] {
            // The fake sleep runs this hook before it adds the pause to the tick. With a pause of
            // 100 ms, tick 1000 and 65 seconds, the start becomes 1100 - 65000, which wraps around
            // as unsigned; after the pause 1100 minus that start wraps back to 65000.
            p().startTick() = platform.tick + 100 - uint32_t(seconds) * 1000;
        };
        solveByClicks();
        // The hook refers to `seconds`, which ends with this call, so it must not stay installed.
        platform.onSleep = nullptr;
        ASSERT_FALSE(p().playing());
    }
    // Loads through a fresh BestTimesFile, so the result comes from the disk and not from what the
    // window remembers.
    BestTimes onDisk() {
        PosixFileSystem real;
        return BestTimesFile(real, folder.folder()).load().times;
    }

    TempDir folder;
    std::vector<Seen> seen;
};

TEST_F(BestTimesWindow, AWinThatEntersShowsItsLevelsTableWithItMarkedBeforeTheWinBox) {
    win(18, 65);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Legjobb idők"));
    EXPECT_EQ(seen[0].boxesBefore, 0u) << "the table comes before the win box";
    EXPECT_EQ(seen[0].tab, QStringLiteral("Kezdő"));
    EXPECT_EQ(seen[0].tabs, (QStringList{QStringLiteral("Kezdő"), QStringLiteral("Középhaladó"),
                                         QStringLiteral("Haladó"), QStringLiteral("Profi"),
                                         QStringLiteral("Mágus")}));
    // The number of swaps depends on the shuffle, so it is taken from the game instead of being
    // written out.
    const int32_t swaps = p().swapCount();
    ASSERT_EQ(seen[0].rows.size(), 1u);
    // The fourth cell is taken from the row itself, so this comparison pins the other four.
    EXPECT_EQ(seen[0].rows[0],
              (QStringList{QStringLiteral("1. (új)"), QStringLiteral("01:05"),
                           QString::number(swaps), seen[0].rows[0][3], QStringLiteral("tó.jpg")}));
    EXPECT_EQ(seen[0].selectedRow, 0);
    EXPECT_EQ(seen[0].focus, "table") << "the new win has the focus";
    // The win box is the one it always was.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, QStringLiteral("Memória játék"));
    EXPECT_TRUE(platform.boxes[0].text.contains(
        QString::fromUtf8("\r65 másodperc alatt %1 próbával!\r").arg(swaps)))
        << platform.boxes[0].text.toStdString();
    ASSERT_EQ(onDisk().table(18).size(), 1u);
    EXPECT_EQ(onDisk().table(18)[0].seconds, 65);
    EXPECT_EQ(onDisk().table(18)[0].picture, "tó.jpg");
}

TEST_F(BestTimesWindow, ASecondWinIsMarkedAtItsPlaceAndASlowOneShowsNoTable) {
    {
        PosixFileSystem real;
        BestTimesFile file(real, folder.folder());
        // Nine wins of 50, 60 and so on up to 130 seconds. A win of 75 comes after 50, 60 and 70,
        // so it lands at row index 3 and fills the table to ten.
        for (int i = 0; i < 9; ++i)
            file.record(10, 50 + 10 * i, 3, "old.jpg");
    }
    win(10, 75); // between 70 and 80: third place
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tab, QStringLiteral("Középhaladó"));
    ASSERT_EQ(seen[0].rows.size(), 10u);
    EXPECT_EQ(seen[0].rows[3][0], QStringLiteral("4. (új)"));
    EXPECT_EQ(seen[0].rows[2][0], QStringLiteral("3."));
    EXPECT_EQ(seen[0].selectedRow, 3);

    // `seen` is kept while the window and the boxes start anew, so a count still at 1 below means
    // that the second win showed no dialog.
    form = std::make_unique<TFormZuvendel>(platform, chooser);
    p().gameFolder() = folder.folder();
    platform.boxes.clear();
    win(10, 200); // slower than the ten
    EXPECT_EQ(seen.size(), 1u) << "no table for a win that does not enter";
    EXPECT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(onDisk().table(10).size(), 10u);
    // The ten are the nine old wins and the 75, so the slowest is still 130 and the 200 was left
    // out.
    EXPECT_EQ(onDisk().table(10).back().seconds, 130);
}

TEST_F(BestTimesWindow, AWinCountsForTheLevelItsGameWasCutAt) {
    startGame(4, seedFor(4), picture());
    // Chosen while the board cut at side 4 is still in play: the win must go to the table for 4
    // and leave the one for 18 empty.
    w().mmLevelClick(w().mmLevel0); // for the next game
    platform.answers = {kIdNo};
    solveByClicks();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tab, QStringLiteral("Profi"));
    EXPECT_EQ(onDisk().table(4).size(), 1u);
    EXPECT_TRUE(onDisk().table(18).empty());
}

TEST_F(BestTimesWindow, ABoardWholeFromTheStartCountsForNothing) {
    // Whole before any swap, as a game put back by other means would be.
    startGame(18, seedFor(18), picture());
    // Puts the contents in order without a swap, so the single click below finds the board whole
    // and wins at once.
    ResetArrangement(p().arrangement(), p().blocks());
    platform.answers = {kIdNo};
    click(5, 5);
    ASSERT_EQ(platform.boxes.size(), 1u) << "won";
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "best-times.txt"));
}

TEST_F(BestTimesWindow, CtrlIShowsTheTablesOnTheChosenLevelAndADamagedFileIsKeptAside) {
    // The header is whole, but the text breaks off inside the first entry and has no end line, so
    // the frame is refused as cut short.
    folder.write("best-times.txt", "zuvendel-best-times 1\n8 12 3 2026-12-1");
    w().mmLevelClick(w().mmLevel2);
    pressKey(Qt::Key_I); // without Ctrl: nothing
    EXPECT_TRUE(seen.empty());
    showAndActivate();
    // Sent directly because pressKey passes no modifier.
    QTest::keyClick(&w(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tab, QStringLiteral("Haladó"));
    EXPECT_TRUE(seen[0].rows.empty()) << "the damaged table is not shown";
    EXPECT_EQ(seen[0].focus, "close");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "best-times.txt"));
    EXPECT_EQ(keptAside(folder.path() / "best-times.txt").size(), 1u);
    EXPECT_EQ(w().mmBestTimes->text(), QString::fromUtf8("Legjobb idők…"));
    EXPECT_EQ(w().mmBestTimes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
}

TEST_F(BestTimesWindow, OpenedFromTheMenuTheCloseButtonHasTheFocusAndNoCellIsPickedOut) {
    {
        PosixFileSystem real;
        BestTimesFile(real, folder.folder()).record(18, 40, 3, "old.jpg");
    }
    w().mmLevelClick(w().mmLevel0);
    w().mmBestTimes->trigger();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].rows.size(), 1u);
    // The row counted above shows that a table was there, so -1 means no selection and not a
    // missing table.
    EXPECT_EQ(seen[0].selectedRow, -1);
    EXPECT_EQ(seen[0].focus, "close");
}

TEST(BestTimesDialogAlone, ShowsAnEmptyLevelAsSuchAndClosesWithItsHungarianButton) {
    BestTimes times;
    times.enter(1, BestTime{4000, 500, "2026-12-19", "kép.bmp"});
    // Opens on level 10, which has no entry, while level 1 has one, so both kinds of tab are seen
    // in one dialog.
    BestTimesDialog dialog(times, 10, std::nullopt);
    dialog.show();
    EXPECT_EQ(dialog.table(10), nullptr);
    auto* empty = qobject_cast<QLabel*>(dialog.tabs()->currentWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->text().isEmpty());
    ASSERT_NE(dialog.table(1), nullptr);
    // 4000 seconds are one hour (3600), six minutes (360) and 40 seconds.
    EXPECT_EQ(dialog.table(1)->item(0, 1)->text(), QStringLiteral("1:06:40"));
    EXPECT_TRUE(dialog.table(1)->selectionModel()->selectedRows().isEmpty()) << "nothing marked";
    QPushButton* close = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    ASSERT_NE(close, nullptr);
    // The ampersand marks a shortcut letter in a Qt button text and is dropped before comparing.
    EXPECT_EQ(close->text().remove(QLatin1Char('&')), QStringLiteral("Bezárás"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
