// SPDX-License-Identifier: GPL-3.0-or-later
// The real platform layer: its message boxes speak Hungarian, break the
// game's lines, and answer as the game expects.
#include "GameFixture.h"
#include "app/QtPlatform.h"
#include "picture/PictureFolder.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace zuv;

namespace {

// Drives the real platform object through Qt's own event loop and looks at what the user would
// see. A message box holds up its caller, so a test first queues a zero-delay timer, then opens
// the box; the timer's code runs inside the box's loop, notes its state and presses a button,
// whose answer the call returns. Other tests read the clock and empty the event queue. The last
// one starts this test program again from an oddly named folder and passes the folder through an
// environment variable.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QWidget* parent = nullptr;
    int width = 0;
    QFont font;
};

// Looks at the message box once it is up, then presses the button whose
// text is `press`.
void answerNextBox(SeenBox& seen, const QString& press) {
    // Must be queued before the box is opened, since the opening call returns only after an
    // answer. `seen` is held by reference and has to outlive that call; `press` is copied because
    // this function has returned by then.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        seen.width = box->width();
        seen.font = box->font();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            // Button texts may carry the & that marks a shortcut letter; it is taken from a copy,
            // so the button keeps its own.
            seen.buttons << b->text().remove('&');
            if (b->text().remove('&') == press)
                target = b;
        }
        ASSERT_NE(target, nullptr);
        target->click();
    });
}

} // namespace

TEST(QtPlatform, WinBoxAsksInHungarianWithItsLinesBroken) {
    QtPlatform platform;
    QWidget owner;
    // The space before a return has to survive, and two returns in a row must give an empty line.
    const QString text = QString::fromUtf8("Gratulálok!\rSikerült \r3 másodperc\r\rJátszunk?");
    for (const auto& [press, answer] : {std::pair{"Igen", kIdYes}, std::pair{"Nem", kIdNo}}) {
        SeenBox seen;
        answerNextBox(seen, QString::fromUtf8(press));
        EXPECT_EQ(platform.messageBox(&owner, text, QStringLiteral("Memória játék"),
                                      kMbYesNo | kMbIconInformation),
                  answer);
        EXPECT_EQ(seen.title, QStringLiteral("Memória játék"));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(seen.parent, &owner);
        // Which buttons there are matters here, not the order in which the style lays them out.
        seen.buttons.sort();
        EXPECT_EQ(seen.buttons, (QStringList{"Igen", "Nem"}));
        // Qt shows no break at a bare carriage return: each becomes a line feed.
        EXPECT_EQ(seen.text, QString::fromUtf8("Gratulálok!\nSikerült \n3 másodperc\n\nJátszunk?"));
    }
}

TEST(QtPlatform, ErrorBoxHasTheErrorIconAndOneButton) {
    QtPlatform platform;
    SeenBox seen;
    answerNextBox(seen, QStringLiteral("OK"));
    EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("Stream read error."),
                                  QStringLiteral("Zuvendel"), kMbOk | kMbIconError),
              kIdOk);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
    EXPECT_EQ(seen.text, QStringLiteral("Stream read error."));
}

// A short report made a box whose title the window manager cut ("Zu… del").
TEST(QtPlatform, AShortErrorBoxIsWideEnoughForItsTitle) {
    QtPlatform platform;
    // With a message of one letter the width can't come from the text, so the caption alone must
    // account for it.
    for (const char* caption : {"Zuvendel", "Egy sokkal hosszabb cím, ami szintén kifér"}) {
        SCOPED_TRACE(caption);
        SeenBox seen;
        answerNextBox(seen, QStringLiteral("OK"));
        platform.messageBox(nullptr, QStringLiteral("x"), QString::fromUtf8(caption),
                            kMbOk | kMbIconError);
        const QFontMetrics metrics(seen.font);
        // Two separate bounds: the program's own least width, and twice the caption's width in the
        // box's font, which would still catch a least width worked out too small.
        EXPECT_GE(seen.width, messageBoxLeastWidth(QString::fromUtf8(caption), seen.font));
        EXPECT_GE(seen.width, 2 * metrics.horizontalAdvance(QString::fromUtf8(caption)));
    }
}

// Escape and the close button are tried on the box once it is up; `after`
// then answers it if it is still there.
void tryToDismissNextBox(bool& stayedUp, bool& closeButton, const QString& after) {
    QTimer::singleShot(0, [&stayedUp, &closeButton, after] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before the attempts below, while the box is sure to be up.
        closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // Each attempt is followed by a round of event handling, so that a box that does give way
        // is gone before the next look at it.
        QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == box)
            box->close(); // as the window's close button asks
        QCoreApplication::processEvents();
        stayedUp = QApplication::activeModalWidget() == box && box->isVisible();
        // No button is pressed on a box that has gone, so the answer the caller gets is then the
        // one that Escape or closing gave.
        if (!stayedUp)
            return;
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == after) {
                b->click();
                return;
            }
    });
}

TEST(QtPlatform, OnlyTheButtonsAnswerTheWinBox) {
    QtPlatform platform;
    QWidget owner;
    for (const auto& [press, answer] : {std::pair{"Igen", kIdYes}, std::pair{"Nem", kIdNo}}) {
        // Both start as the opposite of what is expected, so the test can't pass if the timer's
        // code never ran.
        bool stayedUp = false, closeButton = true;
        tryToDismissNextBox(stayedUp, closeButton, QString::fromUtf8(press));
        EXPECT_EQ(platform.messageBox(&owner, QStringLiteral("Játszunk még egyet?"),
                                      QStringLiteral("Memória játék"),
                                      kMbYesNo | kMbIconInformation),
                  answer);
        EXPECT_TRUE(stayedUp) << "Escape or closing answered the box";
        EXPECT_FALSE(closeButton);
    }
}

TEST(QtPlatform, EscapeStillAnswersTheErrorReport) {
    QtPlatform platform;
    bool stayedUp = true, closeButton = false;
    tryToDismissNextBox(stayedUp, closeButton, QStringLiteral("OK"));
    // The helper presses nothing once the box is gone, so kIdOk here comes from the dismissal
    // itself.
    EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("Stream read error."),
                                  QStringLiteral("Zuvendel"), kMbOk | kMbIconError),
              kIdOk);
    EXPECT_FALSE(stayedUp);
}

TEST(QtPlatform, ClockSeedAndProgramPathAreSane) {
    QtPlatform platform;
    const uint32_t a = platform.tickCount();
    const uint32_t b = platform.tickCount();
    // Unsigned subtraction stays right when the counter wraps between the readings: from
    // 0xFFFFFFFF to 4 it gives 5.
    EXPECT_LE(uint32_t(b - a), 1000u);
    // A day has 24 × 60 × 60 × 1000 = 86,400,000 milliseconds, so the last valid value is
    // 86,399,999.
    EXPECT_LT(platform.utcMillisecondsOfDay(), 86'400'000u);
    const std::string path = platform.programFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("app_tests"), std::string::npos);
    EXPECT_GT(platform.screenSize().width(), 0);
}

namespace {
// Takes in the events that reach it, by type.
class EventLog : public QWidget {
public:
    std::vector<QEvent::Type> seen;

protected:
    bool event(QEvent* e) override {
        // Noted before QWidget handles it, so even an event the widget ignores is in the list, in
        // order of arrival.
        seen.push_back(e->type());
        return QWidget::event(e);
    }
};
} // namespace

TEST(QtPlatform, DiscardingQueuedInputDropsEveryInputEventAndDeliversTheRest) {
    EventLog target;
    target.setAcceptDrops(true);       // else Qt gives it no drag at all
    QCoreApplication::processEvents(); // its own polish
    target.seen.clear();
    // The drag events keep only a pointer to this, so it must live until the queue has been
    // emptied.
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    const QPointF at(5, 5);
    const auto mouse = [&](QEvent::Type t) {
        return new QMouseEvent(t, at, at, Qt::LeftButton, Qt::LeftButton, {});
    };
    const std::vector<QEvent*> input = {
        mouse(QEvent::MouseButtonPress),
        mouse(QEvent::MouseButtonRelease),
        mouse(QEvent::MouseButtonDblClick),
        mouse(QEvent::MouseMove),
        new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, {}),
        new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, {}),
        new QKeyEvent(QEvent::ShortcutOverride, Qt::Key_F4, {}),
        new QWheelEvent(at, at, {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false),
        new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5)),
        new QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {}),
        new QDragMoveEvent(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {}),
        new QDropEvent(at, Qt::CopyAction, &mime, Qt::LeftButton, {}),
    };
    // Posting hands each event over to Qt, which deletes it; the pointers in `input` must not be
    // used afterwards.
    for (QEvent* e : input)
        QCoreApplication::postEvent(&target, e);
    // Queued behind all the input: seeing it, and it alone, shows that the queue was worked
    // through to its end. No other event processing follows, so the call below must deliver it
    // itself.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    discardQueuedInput();
    EXPECT_EQ(target.seen, std::vector<QEvent::Type>{QEvent::User});
}

namespace {
// The command line in the test below spells out this class's name and its test's name; a rename
// has to be made there too.
class ProgramFolder : public zuv::test::GameFixture {};
} // namespace

// The program file's path is the link's bytes, whatever they are; started
// by the test below from a folder named in bytes that are no UTF-8, the game
// takes its picture from there.
TEST_F(ProgramFolder, IsTheRunningFilesFolderAsBytes) {
    const std::string path = QtPlatform().programFilePath();
    EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
    // Unset in an ordinary run, where only the path is checked; the rest needs the folder and
    // picture that the next test prepares.
    const char* expected = std::getenv("ZUV_TEST_PROGRAM_FOLDER");
    if (!expected)
        return;
    EXPECT_EQ(folderOf(path), expected);
    platform.programPath = path;
    w().FormActivate(&w());
    EXPECT_TRUE(chooser.openedAt.empty()) << "the picture beside the program was not found";
    // 31 is the width of the picture the parent process wrote, so this is that very file.
    EXPECT_EQ(p().source().width(), 31);
    EXPECT_TRUE(p().playing());
}

TEST(QtPlatform, AProgramFolderNamedInBytesThatAreNoUtf8Works) {
    zuv::test::TempDir dir;
    // 0xE9 followed by a plain letter is broken UTF-8, and 0xFF and 0xFE never occur in it. The
    // closing slash matches what folderOf returns.
    const std::string folder = dir.folder() + "k\xE9pek \xFF\xFE/";
    std::filesystem::create_directory(folder);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string program = folder + "zuvendel_tests";
    std::error_code linked;
    // A symbolic link would not do: /proc/self/exe names the file it leads to, in the old folder.
    // A hard link fails across file systems, hence the copy.
    std::filesystem::create_hard_link(self, program, linked);
    if (linked)
        std::filesystem::copy_file(self, program);
    zuv::test::TempDir pictures; // written as the game's own picture would be
    // The picture is written under a UTF-8 name and then moved, which gives its name the single
    // byte 0xE9 for é. A rename works only within one file system.
    std::filesystem::rename(
        pictures.write("kép.bmp", zuv::test::bmp24(zuv::test::distinctPicture(31, 20))),
        folder + "k\xE9p.bmp");
    // The quotes keep the space in the folder's name from splitting the words, and the variable is
    // set for this one command only.
    const std::string command = "ZUV_TEST_PROGRAM_FOLDER='" + folder + "' '" + program +
                                "' --gtest_filter=ProgramFolder.IsTheRunningFilesFolderAsBytes "
                                ">/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "rerun: " << command;
}
