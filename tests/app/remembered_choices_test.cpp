// SPDX-License-Identifier: GPL-3.0-or-later
// The choices kept from one run to the next: the level, the open dialog's
// folder and filter; a damaged or foreign file kept aside; the hint of a
// window with no picture.
#include "GameFixture.h"
#include "app/RememberedChoices.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QFile>
#include <filesystem>
#include <fstream>

using namespace zuv;
using namespace zuv::test;

namespace {

QString qtName(const std::filesystem::path& p) {
    return QFile::decodeName(QByteArray::fromStdString(p.string()));
}

} // namespace

TEST(RememberedChoicesFile, WhatIsWrittenIsReadBackAndAFirstStartHasNone) {
    TempDir dir;
    const auto file = dir.path() / "sub" / "zuvendel.conf";
    RememberedChoices choices(qtName(file));
    EXPECT_EQ(choices.read(), Choices{}) << "no file: a first start";
    // A folder named in bytes that are no UTF-8 comes back as it was.
    const Choices chosen{4, dir.folder() + "k\xE9pek \xFF/", 2};
    ASSERT_TRUE(choices.write(chosen));
    EXPECT_EQ(RememberedChoices(qtName(file)).read(), chosen);
    EXPECT_TRUE(keptAside(file).empty());
    EXPECT_EQ(RememberedChoices::defaultFile(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zuvendel/zuvendel.conf"));
}

TEST(RememberedChoicesFile, ADamagedOrForeignFileIsKeptAsideAndIgnored) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"junk bytes", std::string("\x00\xFF\xFE[\x01zz\n", 8)},
        {"another program's", "[General]\nwindow=3\n"},
        {"a newer version", "[General]\nversion=2\nlevel=10\n"},
        {"no such level", "[General]\nversion=1\nlevel=7\n"},
        {"a level that is no number", "[General]\nversion=1\nlevel=sok\n"},
        {"no such filter", "[General]\nversion=1\n[dialog]\nfilter=4\n"},
        {"a folder that is a number", "[General]\nversion=1\n[dialog]\nfolder=12\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "zuvendel.conf";
        dir.write("zuvendel.conf", c.text);
        EXPECT_EQ(RememberedChoices(qtName(file)).read(), Choices{});
        EXPECT_FALSE(std::filesystem::exists(file));
        const auto aside = keptAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(contentsOf(aside[0]), c.text) << "kept as it was";
    }
}

namespace {

class Remembered : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = program.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    // The next run: a new window, with a dialog that opens as a new one does.
    void restart() {
        chooser = FakeChooser();
        form = std::make_unique<TFormZuvendel>(platform, chooser);
    }
    std::filesystem::path settingsFile() { return config.path() / "zuvendel" / "zuvendel.conf"; }

    TempDir program, photos;
};

} // namespace

TEST_F(Remembered, AFirstStartIsAsEverAndWritesNothing) {
    restart();
    EXPECT_TRUE(w().mmLevel1->isChecked());
    EXPECT_EQ(p().game().FMaxBlockSide, 10);
    w().mmNewBrowseClick(&w());
    ASSERT_EQ(chooser.openedAt.size(), 1u);
    EXPECT_EQ(chooser.openedAt[0], program.folder());
    EXPECT_EQ(chooser.filter(), 3) << "Minden kép";
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(Remembered, TheLevelTheFolderAndTheFilterComeBackAtTheNextStart) {
    const std::string file = photos.write("p.bmp", bmp24(distinctPicture(45, 45)));
    w().mmLevel3->trigger(); // Profi, from the menu
    chooser.shownFilter = 1; // the player picks "Biképek" in the dialog
    chooser.answers = {file};
    w().mmNewBrowseClick(&w());
    ASSERT_EQ(p().source().width(), 45);

    restart();
    EXPECT_TRUE(w().mmLevel3->isChecked());
    EXPECT_EQ(p().game().FMaxBlockSide, 4);
    EXPECT_EQ(chooser.filter(), 1);
    w().mmNewBrowseClick(&w());
    ASSERT_EQ(chooser.openedAt.size(), 1u);
    EXPECT_EQ(chooser.openedAt[0], photos.folder());
    EXPECT_TRUE(p().source().empty()) << "cancelled: nothing loaded";

    // A folder that is gone: the program folder again.
    std::filesystem::remove_all(photos.path());
    restart();
    w().mmNewBrowseClick(&w());
    EXPECT_EQ(chooser.openedAt.at(0), program.folder());
    EXPECT_TRUE(w().mmLevel3->isChecked());
}

TEST_F(Remembered, ADamagedFileGivesAFirstStartAndIsKeptAside) {
    std::filesystem::create_directories(settingsFile().parent_path());
    std::ofstream(settingsFile()) << "[General]\nversion=1\nlevel=99\n";
    restart();
    EXPECT_TRUE(w().mmLevel1->isChecked());
    EXPECT_EQ(keptAside(settingsFile()).size(), 1u);
    // The next choice is kept in a new file.
    w().mmLevel0->trigger();
    restart();
    EXPECT_TRUE(w().mmLevel0->isChecked());
}

TEST_F(Remembered, AWindowWithNoPictureSaysHowToOpenOne) {
    const QString hint = p().openHint();
    for (const char* says : {"F2", "F3", "húzzon"})
        EXPECT_TRUE(hint.contains(QString::fromUtf8(says))) << says;
    // Written in the picture area, in white on the green.
    w().show();
    const QImage area = w().centralWidget()->grab().toImage();
    int white = 0;
    for (int y = 0; y < area.height() - 19; ++y)
        for (int x = 0; x < area.width(); ++x)
            white += qRed(area.pixel(x, y)) > 200 && qBlue(area.pixel(x, y)) > 200;
    EXPECT_GT(white, 100);

    p().loadPicture(photos.write("p.bmp", bmp24(distinctPicture(45, 45))));
    EXPECT_TRUE(p().openHint().isEmpty());
}
