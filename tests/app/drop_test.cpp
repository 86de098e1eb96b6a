// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures dropped on the window from a file manager: they load as a file
// chosen in the open dialog does; anything but an existing file changes
// nothing.
#include "GameFixture.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>

using namespace zuv;
using namespace zuv::test;

namespace {

class DroppedPicture : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    static QMimeData* urls(const QList<QUrl>& list) {
        auto* mime = new QMimeData;
        mime->setUrls(list);
        return mime;
    }
    // A drag over the window; true when the window would take it.
    bool dragOver(const QMimeData& mime) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&w(), &enter);
        return enter.isAccepted();
    }
    // The drop itself; the load follows once the drop has been answered.
    void drop(const QMimeData& mime) {
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&w(), &dropped);
        QCoreApplication::processEvents();
    }

    TempDir dir;
};

} // namespace

TEST_F(DroppedPicture, LoadsAsTheSameFileChosenInTheDialog) {
    EXPECT_TRUE(w().acceptDrops());
    startGame(10, 3, distinctPicture(90, 60));
    const Bitmap picture = distinctPicture(300, 200);
    const std::string file = dir.write("dropped.bmp", bmp24(picture));

    // The same file through the dialog, in a second window of the same seed.
    FakePlatform otherPlatform;
    otherPlatform.programPath = platform.programPath;
    FakeChooser otherChooser;
    otherChooser.answers = {file};
    TFormZuvendel other(otherPlatform, otherChooser);
    FormZuvendelProbe o(other);
    o.random().setSeed(77);
    other.mmNewBrowseClick(&other);

    p().random().setSeed(77);
    const std::unique_ptr<QMimeData> mime(
        urls({QUrl::fromLocalFile(QString::fromStdString(file))}));
    ASSERT_TRUE(dragOver(*mime));
    drop(*mime);

    EXPECT_EQ(p().source(), picture);
    EXPECT_TRUE(p().playing());
    EXPECT_EQ(p().blocks(), o.blocks());
    // Entries past the blocks keep the earlier game's, as after any load.
    EXPECT_TRUE(std::equal(o.arrangement().begin(), o.arrangement().begin() + o.blocks().size(),
                           p().arrangement().begin()));
    EXPECT_EQ(shown(), other.Image1->canvas().bitmap());
    EXPECT_EQ(w().size(), other.size());
    EXPECT_EQ(platform.sleeps, otherPlatform.sleeps);
    EXPECT_TRUE(chooser.openedAt.empty()) << "a drop needs no dialog";
}

// Every format the game reads can be dropped: PNG, WebP, GIF and the like too.
TEST_F(DroppedPicture, PicturesOfQtsFormatsLoadToo) {
    startGame(10, 3, distinctPicture(90, 60));
    const Bitmap picture = distinctPicture(120, 80);
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            image.setPixel(x, y, picture.pixel(x, y));
    for (const char* name : {"dropped.png", "dropped.webp", "dropped.TIFF"}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromStdString(dir.folder() + name);
        ASSERT_TRUE(image.save(file, nullptr, 100)); // WebP at 100: lossless
        const std::unique_ptr<QMimeData> mime(urls({QUrl::fromLocalFile(file)}));
        ASSERT_TRUE(dragOver(*mime));
        drop(*mime);
        EXPECT_EQ(p().source(), picture);
        EXPECT_TRUE(p().playing());
        startGame(10, 3, distinctPicture(90, 60)); // a picture of another kind between
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(DroppedPicture, FoldersMissingFilesAndWebAddressesChangeNothing) {
    startGame(10, 3, distinctPicture(90, 60));
    const Bitmap shownBefore = shown();
    const BlockList blocksBefore = p().blocks();
    std::filesystem::create_directory(dir.path() / "folder.bmp");
    const std::string picture = dir.write("real.bmp", bmp24(distinctPicture(40, 40)));

    const struct {
        const char* what;
        QList<QUrl> urls;
    } cases[] = {
        {"a folder", {QUrl::fromLocalFile(QString::fromStdString(dir.folder() + "folder.bmp"))}},
        {"a missing file",
         {QUrl::fromLocalFile(QString::fromStdString(dir.folder() + "gone.bmp"))}},
        {"a web address", {QUrl(QStringLiteral("https://example.org/picture.jpg"))}},
        // Only the first of several is looked at.
        {"a folder first",
         {QUrl::fromLocalFile(QString::fromStdString(dir.folder() + "folder.bmp")),
          QUrl::fromLocalFile(QString::fromStdString(picture))}},
        {"no files", {}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QMimeData> mime(urls(c.urls));
        EXPECT_FALSE(dragOver(*mime)) << c.what;
        drop(*mime); // should one arrive anyway
        EXPECT_EQ(shown(), shownBefore) << c.what;
        EXPECT_EQ(p().blocks(), blocksBefore) << c.what;
        EXPECT_TRUE(p().playing()) << c.what;
    }
    // Plain text is no drop either.
    QMimeData text;
    text.setText(QString::fromStdString(picture));
    EXPECT_FALSE(dragOver(text));
    EXPECT_TRUE(chooser.openedAt.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(DroppedPicture, WaitsForNoDialogAndTakesNothingWhileOneIsOpen) {
    startGame(10, 3, distinctPicture(90, 60));
    const Bitmap shownBefore = shown();
    const std::string file = dir.write("later.bmp", bmp24(distinctPicture(40, 40)));
    const std::unique_ptr<QMimeData> mime(
        urls({QUrl::fromLocalFile(QString::fromStdString(file))}));
    {
        // The win question, an error report or the open dialog.
        QDialog box(&w());
        box.setModal(true);
        box.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &box);
        EXPECT_FALSE(dragOver(*mime));
        drop(*mime);
        EXPECT_EQ(shown(), shownBefore);
    }
    EXPECT_TRUE(dragOver(*mime));
}

TEST_F(DroppedPicture, ABrokenFileIsReportedAndTheGameGoesOn) {
    startGame(10, 3, distinctPicture(90, 60));
    const Bitmap shownBefore = shown();
    const std::string file = dir.write("broken.bmp", std::string("not a picture"));
    const std::unique_ptr<QMimeData> mime(
        urls({QUrl::fromLocalFile(QString::fromStdString(file))}));
    ASSERT_TRUE(dragOver(*mime)); // an existing file: whether it reads shows on the drop
    drop(*mime);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("Bitmap image is not valid.\n") + QString::fromStdString(file));
    EXPECT_EQ(platform.boxes[0].flags, unsigned(kMbOk | kMbIconError));
    EXPECT_EQ(shown(), shownBefore);
    EXPECT_TRUE(p().playing());
}
