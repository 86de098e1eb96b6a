// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as laid out: caption, geometry, menu, status bar, timer,
// the defaults after creation, the level items and closing.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "board/Error.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace zuv;

namespace {

// Checks the main window as it stands after creation, with no picture loaded, and how its menu
// commands and keys act from there. The fixture supplies the window through w(), its game state
// through p(), and a test platform and file chooser that record pauses, message boxes and dialogs.
// The tests read layout and menu properties directly, then drive commands by triggering menu
// items, sending keys or calling handlers, and judge the result by game state or by those records.
// Tests that send keys or maximise first show the window and wait for it to be exposed.
class WindowTest : public zuv::test::GameFixture {};

// Returns the texts in menu order, with the ampersands that mark mnemonics. A submenu counts as
// one entry, by its title, because its menuAction() is among the parent's actions.
QStringList captionsOf(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

} // namespace

TEST_F(WindowTest, IsLaidOutAsDesigned) {
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zuvendel kirakó"));
    QWidget* client = w().centralWidget();
    EXPECT_EQ(client->size(), QSize(498, 391));
    EXPECT_EQ(client->palette().color(QPalette::Window), QColor(0, 127, 0));
    EXPECT_TRUE(client->autoFillBackground());
    EXPECT_EQ(w().font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(w().font().pixelSize(), 12);

    EXPECT_EQ(w().Image1->geometry(), QRect(0, 0, 265, 247));
    // The bar takes the last 19 rows of the client area, so its top is at 391 - 19 = 372.
    EXPECT_EQ(w().Bar->geometry(), QRect(0, 391 - 19, 498, 19));
    EXPECT_EQ(w().Bar->font().family(), QStringLiteral("Arial"));

    // A border the player may drag, with minimise, maximise and close
    // buttons; never narrower than the menu and the status panels.
    EXPECT_LT(w().minimumSize().width(), w().maximumSize().width());
    EXPECT_LT(w().minimumSize().height(), w().maximumSize().height());
    EXPECT_GE(w().centralWidget()->minimumWidth(), w().MainMenu1->sizeHint().width());
    EXPECT_TRUE(w().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w().windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(w().Timer1->interval(), 1000);
    EXPECT_TRUE(w().Timer1->isActive());
}

TEST_F(WindowTest, StartsCentredOnTheScreen) {
    const QRect g = w().frameGeometry();
    // Integer halves: a frame 501 pixels wide starts at 1419 / 2 = 709, and the odd pixel is left
    // over on the right. The frame's size counts, not the client area's.
    EXPECT_EQ(g.left(), (1920 - g.width()) / 2);
    EXPECT_EQ(g.top(), (1080 - g.height()) / 2);
}

TEST_F(WindowTest, StatusPanelsFollowTheTableAtEveryWidth) {
    StatusBar* bar = w().Bar;
    ASSERT_EQ(bar->panels().size(), 3u);
    EXPECT_EQ(bar->panel(0).style, StatusPanel::Style::OwnerDraw);
    EXPECT_EQ(bar->panel(0).bevel, StatusPanel::Bevel::None);
    EXPECT_EQ(bar->panel(1).bevel, StatusPanel::Bevel::Lowered);
    EXPECT_EQ(bar->panel(2).bevel, StatusPanel::Bevel::Lowered);
    // The design width and a much wider one: the first two panels must stay put while the last
    // takes up the difference.
    for (int width : {498, 1200}) {
        bar->resize(width, 19);
        SCOPED_TRACE(width);
        EXPECT_EQ(bar->panelRect(0).left(), 0);
        // QRect::right() is the last pixel inside, so a panel that starts at 0 and has 60 pixels
        // may reach 59 at most. The same holds for 159 below.
        EXPECT_LE(bar->panelRect(0).right(), 59);
        EXPECT_EQ(bar->panelRect(1).left(), 60);
        EXPECT_LE(bar->panelRect(1).right(), 159);
        EXPECT_EQ(bar->panelRect(2).left(), 160);
        // The last panel may stop at most two pixels short of the bar's last one: at width 498 it
        // must reach 495, at 1200 it must reach 1197.
        EXPECT_GE(bar->panelRect(2).right(), width - 3);
        EXPECT_TRUE(bar->panel(1).text.isEmpty());
        EXPECT_TRUE(bar->panel(2).text.isEmpty());
    }
}

TEST_F(WindowTest, MenuTreeHasEveryCaptionShortcutAndTag) {
    QMenuBar* bar = w().MainMenu1;
    ASSERT_EQ(bar->actions().size(), 2); // and "Súgó"
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&Fájl"));
    EXPECT_EQ(captionsOf(w().mmFile),
              (QStringList{"Kép &választás", "Nehézségi fok", "K&everés", "Visszavonás", "Újra",
                           "Segítség", "Legjobb idők…", "&Kilépés"}));
    EXPECT_EQ(captionsOf(w().mmOpen), (QStringList{"Automatikus", "Tallózva"}));
    EXPECT_EQ(captionsOf(w().mmLevel),
              (QStringList{"Kezdő", "Középhaladó", "Haladó", "Profi", "Mágus"}));

    // The number stored in each item becomes the largest block side when the item is chosen, so it
    // falls as the level rises. The item with 10 matches the default after creation.
    const std::pair<QAction*, int> tags[] = {{w().mmLevel0, 18},
                                             {w().mmLevel1, 10},
                                             {w().mmLevel2, 8},
                                             {w().mmLevel3, 4},
                                             {w().mmLevel4, 1}};
    for (const auto& [item, tag] : tags) {
        EXPECT_EQ(item->data().toInt(), tag) << item->text().toStdString();
        EXPECT_TRUE(item->isCheckable());
        EXPECT_TRUE(item->shortcut().isEmpty());
    }

    const std::pair<QAction*, QKeySequence> keys[] = {
        {w().mmHelp, QKeySequence(Qt::Key_F1)},
        {w().mmNewRandom, QKeySequence(Qt::Key_F2)},
        {w().mmNewBrowse, QKeySequence(Qt::Key_F3)},
        {w().mmRandomize, QKeySequence(Qt::Key_F4)},
        {w().mmBestTimes, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {w().mmClose, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {w().mmUndo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {w().mmRedo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {w().mmOpen->menuAction(), QKeySequence()},
        {w().mmLevel->menuAction(), QKeySequence()},
    };
    // shortcut() gives only the first key of an action, and the two submenu entries must have
    // none.
    for (const auto& [item, key] : keys)
        EXPECT_EQ(item->shortcut(), key) << item->text().toStdString();

    // Redo's second key. value(1) yields an empty sequence if there is no second key, so the check
    // then fails instead of reading past the list.
    EXPECT_EQ(w().mmRedo->shortcuts().value(1), QKeySequence(Qt::CTRL | Qt::Key_Y));

    // Undo and redo have nothing to take back before a game.
    for (QMenu* menu : {w().mmFile, w().mmOpen, w().mmLevel})
        for (QAction* a : menu->actions()) {
            EXPECT_FALSE(a->isSeparator());
            EXPECT_EQ(a->isEnabled(), a != w().mmUndo && a != w().mmRedo)
                << a->text().toStdString();
            EXPECT_TRUE(a->isVisible());
        }
}

TEST_F(WindowTest, CreationSetsTheDefaults) {
    FormZuvendelProbe state = p();
    EXPECT_TRUE(state.blocks().empty());
    EXPECT_TRUE(state.source().empty());
    EXPECT_EQ(state.cols(), 15);
    EXPECT_EQ(state.rows(), 15);
    EXPECT_EQ(state.cellWidth(), 5);
    EXPECT_EQ(state.cellHeight(), 5);
    EXPECT_EQ(state.firstPick(), -1);
    EXPECT_EQ(state.secondPick(), -1);
    EXPECT_EQ(state.clickPhase(), 0);
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(state.swapCount(), 0);
    // Zero stands for a clock that has not started.
    EXPECT_EQ(state.startTick(), 0u);
    EXPECT_EQ(state.maxBlockSide(), 10);
    // The seed must come from the platform's time of day, which the test platform makes a known
    // value.
    EXPECT_EQ(state.random().seed(), platform.timeOfDay);
    for (int32_t entry : state.arrangement())
        EXPECT_EQ(entry, 0);
    EXPECT_TRUE(w().mmLevel1->isChecked());
    for (QAction* a : {w().mmLevel0, w().mmLevel2, w().mmLevel3, w().mmLevel4})
        EXPECT_FALSE(a->isChecked());
}

TEST_F(WindowTest, LevelItemsFormOneRadioGroupAndSetTheLargestSide) {
    w().mmLevel3->trigger();
    EXPECT_EQ(p().maxBlockSide(), 4);
    EXPECT_TRUE(w().mmLevel3->isChecked());
    EXPECT_FALSE(w().mmLevel1->isChecked());

    // Choosing the checked item again keeps it checked and changes nothing.
    w().mmLevel3->trigger();
    EXPECT_TRUE(w().mmLevel3->isChecked());
    EXPECT_EQ(p().maxBlockSide(), 4);

    // A direct call goes past QAction::trigger(), which would set the check mark by itself, so
    // here the handler has to check the item. The group then unchecks the former one.
    w().mmLevelClick(w().mmLevel0);
    EXPECT_EQ(p().maxBlockSide(), 18);
    EXPECT_TRUE(w().mmLevel0->isChecked());
    EXPECT_FALSE(w().mmLevel3->isChecked());

    // The sender must be a menu item.
    EXPECT_THROW(w().mmLevelClick(&w()), Error);
    // The refused call must leave the side chosen before it.
    EXPECT_EQ(p().maxBlockSide(), 18);
}

TEST_F(WindowTest, FunctionKeysActWithoutOpeningTheMenu) {
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // Window shortcuts fire only in the active window; without this the key clicks below could go
    // unanswered.
    QApplication::setActiveWindow(&w());

    QTest::keyClick(&w(), Qt::Key_F4);
    EXPECT_TRUE(p().playing()); // the shuffle command ran
    EXPECT_EQ(p().blocks().size() > 0, true);

    // Counted after F4, so the sums below cover only F3, F2 and F1.
    const std::size_t boxesBefore = platform.boxes.size();
    const std::size_t dialogsBefore = chooser.openedAt.size();
    QTest::keyClick(&w(), Qt::Key_F3);
    EXPECT_EQ(chooser.openedAt.size(), dialogsBefore + 1); // browse: the dialog
    QTest::keyClick(&w(), Qt::Key_F2);
    EXPECT_EQ(chooser.openedAt.size(), dialogsBefore + 2); // no picture here: the dialog

    // Drops the pauses noted so far, so that the list compared below holds the peek's alone.
    platform.sleeps.clear();
    QTest::keyClick(&w(), Qt::Key_F1);
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000}); // the peek
    EXPECT_EQ(platform.boxes.size(), boxesBefore);
}

TEST_F(WindowTest, AHeldFunctionKeyActsOnce) {
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    QApplication::setActiveWindow(&w());
    QTest::keyClick(&w(), Qt::Key_F4);
    ASSERT_TRUE(p().playing());

    // A held key: one press, then the system's repeats, then the release.
    const auto hold = [this](Qt::Key key) {
        // Press and release are sent apart, because keyClick() would end the press before the
        // repeats. The last argument of simulateEvent() marks each of the five as an auto-repeat;
        // if they counted, F1 would peek six times.
        QTest::sendKeyEvent(QTest::Press, &w(), key, QString(), {});
        for (int i = 0; i < 5; ++i)
            QTest::simulateEvent(&w(), true, key, {}, QString(), true);
        QTest::sendKeyEvent(QTest::Release, &w(), key, QString(), {});
    };
    platform.sleeps.clear();
    hold(Qt::Key_F1);
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000}); // one peek
    const std::size_t dialogs = chooser.openedAt.size();
    hold(Qt::Key_F3);
    EXPECT_EQ(chooser.openedAt.size(), dialogs + 1);
    hold(Qt::Key_F2);
    // Two more than before the F3 hold: one dialog for each held key.
    EXPECT_EQ(chooser.openedAt.size(), dialogs + 2);

    // For F4 the action's own signal is counted, one emission for each time the command runs.
    QSignalSpy shuffles(w().mmRandomize, &QAction::triggered);
    hold(Qt::Key_F4);
    EXPECT_EQ(shuffles.count(), 1);
    for (QAction* a : {w().mmHelp, w().mmNewRandom, w().mmNewBrowse, w().mmRandomize})
        EXPECT_FALSE(a->autoRepeat()) << a->text().toStdString();
}

TEST_F(WindowTest, CloseCommandAndCloseButtonEndTheProgram) {
    for (bool viaMenu : {true, false}) {
        SCOPED_TRACE(viaMenu);
        // Each round needs a window that has not been closed yet. The new one is built before the
        // assignment destroys the old one, and w() then refers to the new one.
        form = std::make_unique<TFormZuvendel>(platform, chooser);
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        if (viaMenu)
            w().mmClose->trigger();
        else
            w().close(); // what the title bar's close button asks for
        // Closing the only window ends the event loop, and with it the program.
        EXPECT_FALSE(w().isVisible());
        // No event loop runs here, so the test checks the two settings that make Qt quit when the
        // last window closes.
        EXPECT_TRUE(w().testAttribute(Qt::WA_QuitOnClose));
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    }
}

TEST_F(WindowTest, DestroyReleasesThePictureAndTheBlocks) {
    // Shuffling gives the game blocks to release; the picture is then put in by hand.
    w().mmRandomizeClick(&w());
    ASSERT_FALSE(p().blocks().empty());
    p().source() = Bitmap::filled(30, 30, kWhite);
    // Called directly, so that the window still exists and its state can be read afterwards.
    w().FormDestroy(&w());
    EXPECT_TRUE(p().blocks().empty());
    // clear() alone would keep the vector's storage; zero capacity shows that the memory was given
    // back too.
    EXPECT_EQ(p().blocks().capacity(), 0u);
    EXPECT_TRUE(p().source().empty());
}

TEST_F(WindowTest, MaximisingChangesNothingInTheGame) {
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QRect picture = w().Image1->geometry();
    w().showMaximized();
    // The window system may resize the window later than the call returns, so the test waits until
    // the client area is wider than its design width of 498.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w().centralWidget()->width() > 498; }, 2000));
    // With no picture loaded there is nothing to refit, so the picture control keeps its place
    // while the status bar follows the window.
    EXPECT_EQ(w().Image1->geometry(), picture);
    QWidget* client = w().centralWidget();
    EXPECT_EQ(w().Bar->geometry(), QRect(0, client->height() - 19, client->width(), 19));
    EXPECT_GE(w().Bar->panelRect(2).right(), client->width() - 3);

    w().showNormal();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w().centralWidget()->size() == QSize(498, 391); }, 2000));
    // Repeats the awaited condition so that, after a timeout, the failure message shows the actual
    // size.
    EXPECT_EQ(w().centralWidget()->size(), QSize(498, 391));
}
