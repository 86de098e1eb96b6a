// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameFixture.h"
#include "app/FormZuvendel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuv::test;

namespace {

// Collects what each dialog says, so that a test can trigger a menu action and then compare plain
// strings.
class HelpMenu : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The strings are copied while the dialog is at hand, so no test needs a pointer to it
        // after trigger() returns.
        platform.onDialog = [this](QDialog* d) {
            // The label is found by its object name, "text". A dialog without one is recorded with
            // an empty text, which makes the content checks fail rather than dereferencing null.
            auto* label = d->findChild<QLabel*>(QStringLiteral("text"));
            texts.emplace_back(d->windowTitle(), label ? label->text() : QString());
        };
    }
    std::vector<std::pair<QString, QString>> texts; // title and text of each dialog shown
};

TEST_F(HelpMenu, ComesAfterFajlWithTheRulesAndTheAboutBox) {
    const QList<QAction*> bar = w().MainMenu1->actions();
    // The sizes are asserted before the entries are indexed, which also pins the menus to exactly
    // these entries.
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&Fájl"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&Súgó"));
    ASSERT_EQ(w().mmHelpMenu->actions().size(), 2);
    EXPECT_EQ(w().mmHelpMenu->actions()[0]->text(), QStringLiteral("&Játékszabályok"));
    EXPECT_EQ(w().mmHelpMenu->actions()[1]->text(), QStringLiteral("&Névjegy"));
    EXPECT_EQ(w().mmHelp->shortcut(), QKeySequence(Qt::Key_F1)) << "F1 is still the peek";
}

TEST_F(HelpMenu, TheRulesNameTheGoalTheKeysTheKeyboardPlayUndoAndTheLevels) {
    w().mmRules->trigger();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, QStringLiteral("Játékszabályok"));
    const QString& rules = texts[0].second;
    // Each needle may stand anywhere in the text and in either case, so "kattint" also matches a
    // longer form of the word. "18, 10, 8, 4" must appear with this order and spacing.
    for (const char* needle : {"F1", "F2", "F3", "F4", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y", "Ctrl+I",
                               "Ctrl+Q", "F11", "nyílbillentyűk", "Szóköz", "Kezdő", "Középhaladó",
                               "Haladó", "Profi", "Mágus", "18, 10, 8, 4", "kattint"})
        EXPECT_TRUE(rules.contains(QString::fromUtf8(needle), Qt::CaseInsensitive)) << needle;
}

TEST_F(HelpMenu, TheAboutBoxNamesTheVersionTheLicenceAndTheLibrariesWithTheirVersions) {
    w().mmAbout->trigger();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, QStringLiteral("Névjegy"));
    const QString& about = texts[0].second;
    EXPECT_TRUE(about.contains(QStringLiteral("Zuvendel kirakó")));
    EXPECT_TRUE(about.contains(QStringLiteral("1.0")));
    EXPECT_TRUE(about.contains(QStringLiteral("GPL-3.0-or-later")));
    // qVersion() gives the version of the Qt library that is running, which can differ from the
    // one compiled against; the box has to show the running one.
    EXPECT_TRUE(about.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    // Asks for the name, one space and two numbers joined by a dot, as in "libheif 1.2". The
    // numbers themselves are left open, so updating a library does not break the test.
    for (const char* library : {"libjpeg-turbo", "libexif", "libheif"})
        EXPECT_TRUE(about.contains(
            QRegularExpression(QString::fromLatin1(library) + QStringLiteral(" \\d+\\.\\d+"))))
            << library << " in\n"
            << about.toStdString();
}

TEST_F(HelpMenu, CtrlQQuitsAsKilepesDoes) {
    // The window must be visible first, or the final check that it is gone would prove nothing.
    showAndActivate();
    ASSERT_TRUE(w().isVisible());
    QTest::keyClick(&w(), Qt::Key_Q); // without Ctrl: nothing
    EXPECT_TRUE(w().isVisible());
    QTest::keyClick(&w(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w().isVisible());
}

} // namespace
