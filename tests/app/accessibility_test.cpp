// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window: the picture by name, and the
// status panels named by what they show.
#include "GameFixture.h"
#include "app/StatusBar.h"

#include <QAccessible>
#include <QTimer>

using namespace zuv;
using namespace zuv::test;

namespace {

class Accessibility : public GameFixture {
protected:
    QStringList panelNames() {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w().Bar);
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i)
            names << bar->child(i)->text(QAccessible::Name);
        return names;
    }
};

} // namespace

TEST_F(Accessibility, PictureAndStatusBarHaveNames) {
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(w().Image1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Kirakó"));
    EXPECT_FALSE(picture->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(picture->state().focusable);

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w().Bar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Állapotsor"));
    ASSERT_EQ(bar->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = bar->child(i);
        ASSERT_TRUE(panel && panel->isValid());
        EXPECT_EQ(panel->role(), QAccessible::StaticText);
        EXPECT_EQ(panel->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(panel), i);
        EXPECT_EQ(bar->child(i), panel) << "one interface per panel";
    }
    // Before the clock starts the time and swap panels are empty.
    EXPECT_EQ(panelNames(), (QStringList{"Quellmar", "Eltelt idő", "Cserék száma"}));
}

TEST_F(Accessibility, PanelsReadTheTimeAndTheSwapCount) {
    panelNames(); // a screen reader has looked at the panels

    startGame(10, 12, distinctPicture(150, 150));
    platform.tick = 10000;
    clickBlock(0); // starts the clock
    platform.tick += 65000;
    w().Timer1Timer(w().Timer1);
    EXPECT_EQ(panelNames(), (QStringList{"Quellmar", "Eltelt idő: 01:05", "Cserék száma: 0"}));
    clickBlock(1); // a pair
    EXPECT_EQ(panelNames()[2], QStringLiteral("Cserék száma: 1"));
}
