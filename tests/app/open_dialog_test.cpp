// SPDX-License-Identifier: GPL-3.0-or-later
// The open-picture dialog driven as the player drives it: its filters, the
// folder it opens at, cancelling, typed names, what it remembers from one
// opening to the next, and the preview pane with its background reading.
#include "FakePlatform.h"
#include "app/Application.h"
#include "app/OpenPictureDialog.h"
#include "app/PicturePreview.h"
#include "board/Error.h"
#include "picture/Preview.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace zuv;
using zuv::test::FakePlatform;
using zuv::test::TempDir;

namespace {

// Cap on waiting for work Qt or the pane does in the background: listing a
// folder, reading a picture. Passing runs never come near it.
constexpr int kCapMs = 10000;

// The test program normally brings its own Application; this file also runs
// on its own.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "open_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Lists of names compare as standard strings, so failures print them.
using Names = std::vector<std::string>;

std::string text(const QString& s) {
    return s.toStdString();
}
std::string folderOf(const TempDir& dir) {
    return dir.folder();
}
QString pathIn(const TempDir& dir, const char* name) {
    return QString::fromStdString((dir.path() / name).string());
}

QFileDialog* openFileDialog() {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        return d;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Shows the dialog as the game does and hands it to `act` once it is up.
// Whatever `act` leaves open is cancelled, so a failed check never hangs.
std::optional<std::string> runDialog(OpenPictureDialog& chooser, const std::string& folder,
                                     const std::function<void(QFileDialog&)>& act) {
    bool reached = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = openFileDialog();
        if (!dialog)
            return;
        reached = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    std::optional<std::string> answer = chooser.choose(nullptr, folder);
    EXPECT_TRUE(reached) << "the dialog never came up";
    return answer;
}

// The file view in use: Qt's dialog has a list and a detail view over one
// model and one selection, and shows one of them.
QAbstractItemView* fileList(QFileDialog& dialog) {
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
            view && view->isVisible())
            return view;
    return nullptr;
}
QComboBox* filterBox(QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}
QLineEdit* nameBox(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}
PicturePreview* previewOf(QFileDialog& dialog) {
    return dialog.findChild<PicturePreview*>();
}

// The names of the files (not folders) the list shows, sorted.
Names shownFiles(QFileDialog& dialog) {
    QAbstractItemView* view = fileList(dialog);
    Names names;
    if (!view)
        return names;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (!QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).isDir())
            names.push_back(text(index.data().toString()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Clicks on the entry of that name in the file view, as the player does.
void clickEntry(QFileDialog& dialog, const QString& name) {
    QAbstractItemView* view = fileList(dialog);
    ASSERT_NE(view, nullptr);
    QModelIndex entry;
    (void)QTest::qWaitFor(
        [&] {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                if (const QModelIndex i = model->index(row, 0, view->rootIndex());
                    i.data().toString() == name)
                    entry = i;
            return entry.isValid();
        },
        kCapMs);
    ASSERT_TRUE(entry.isValid()) << name.toStdString() << " is not listed";
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
}

// Qt lists the folder and applies a filter in the background; waits until
// the list shows `expected` and returns what it shows then.
Names waitForFiles(QFileDialog& dialog, Names expected) {
    std::sort(expected.begin(), expected.end());
    (void)QTest::qWaitFor([&] { return shownFiles(dialog) == expected; }, kCapMs);
    return shownFiles(dialog);
}

// Clicks "Open", as long as it can be clicked.
void pressOpen(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled()) << "Open is disabled for " << text(nameBox(dialog)->text());
    open->click();
}

const Names kShownFilters = {"Képek (*.bmp;*.jpg)", "Biképek (*.bmp)", "JPG fájlok", "Minden kép"};

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        if (auto* app = dynamic_cast<Application*>(QCoreApplication::instance()))
            app->setPlatform(platform);
    }
    void TearDown() override {
        // No read the pane began may outlive the files it reads.
        QThreadPool::globalInstance()->waitForDone(kCapMs);
        PicturePreview::readingPool().waitForDone(kCapMs);
        QCoreApplication::processEvents();
    }

    FakePlatform platform;
    TempDir dir;
    OpenPictureDialog chooser;
};

} // namespace

TEST_F(OpenDialogTest, OffersTheGameFiltersOpensOnEveryPictureAndHasQtsOwnTitle) {
    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        QComboBox* filters = filterBox(d);
        ASSERT_NE(filters, nullptr);
        Names shown;
        for (int i = 0; i < filters->count(); ++i)
            shown.push_back(text(filters->itemText(i)));
        EXPECT_EQ(shown, kShownFilters);
        // "Minden kép", so the player's photos of every kind show at once.
        EXPECT_EQ(filters->currentIndex(), 3);
        EXPECT_EQ(text(d.windowTitle()), text(QFileDialog::tr("Open")));
    });
}

// The filter remembered from the last run; one the dialog doesn't have
// changes nothing.
TEST_F(OpenDialogTest, OpensOnTheFilterItIsGiven) {
    chooser.setFilter(1);
    chooser.setFilter(9);
    chooser.setFilter(-1);
    EXPECT_EQ(chooser.filter(), 1);
    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        EXPECT_EQ(text(filterBox(d)->currentText()), kShownFilters[1]);
        d.reject();
    });
}

TEST_F(OpenDialogTest, OpensAtTheGivenFolderAndCancellingGivesNothing) {
    dir.write("here.bmp", "x");
    const auto answer = runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        EXPECT_EQ(d.directory().absolutePath().toStdString(), dir.path().string());
        EXPECT_EQ(waitForFiles(d, {"here.bmp"}), Names{"here.bmp"});
        clickEntry(d, "here.bmp");
        d.reject();
    });
    EXPECT_EQ(answer, std::nullopt);
}

// Each filter shows the files whose names end in its extensions, whatever
// their letter case, and nothing else.
TEST_F(OpenDialogTest, FiltersMatchExtensionsInAnyLetterCase) {
    for (const char* name : {"a.bmp", "b.jpg", "c.png", "D.JPG", "e.Bmp", "f.jpeg", "g.jPg",
                             "i.WEBP", "j.gif", "k.tiff", "l.txt", "m.jfif", "n.jpe", "o.tif"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() / "h.jpg");
    const Names expected[] = {
        {"D.JPG", "a.bmp", "b.jpg", "e.Bmp", "g.jPg"},
        {"a.bmp", "e.Bmp"},
        {"D.JPG", "b.jpg", "g.jPg"},
        // Every picture the game reads.
        {"D.JPG", "a.bmp", "b.jpg", "c.png", "e.Bmp", "f.jpeg", "g.jPg", "i.WEBP", "j.gif",
         "k.tiff", "m.jfif", "n.jpe", "o.tif"},
    };
    ASSERT_EQ(OpenPictureDialog::nameFilters().size(), 4);
    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        for (int i = 0; i < 4; ++i) {
            d.selectNameFilter(OpenPictureDialog::nameFilters()[i]);
            EXPECT_EQ(waitForFiles(d, expected[i]), expected[i]) << kShownFilters[i];
        }
    });
}

// The caller decides what to do with a name of no file; the dialog hands
// it back in full.
TEST_F(OpenDialogTest, AcceptsATypedNameOfNoFile) {
    dir.write("a.bmp", "x");
    const auto answer = runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        QTest::keyClicks(nameBox(d), QStringLiteral("nincs.jpg"));
        pressOpen(d);
    });
    EXPECT_EQ(answer, folderOf(dir) + "nincs.jpg");
}

// The filter and file chosen last come back at the next opening; a
// cancelled opening changes neither.
TEST_F(OpenDialogTest, RemembersTheFilterAndFileChosenLast) {
    for (const char* name : {"a.bmp", "b.jpg", "c.jpg"})
        dir.write(name, "x");
    const std::string chosen = folderOf(dir) + "b.jpg";

    EXPECT_EQ(runDialog(chooser, folderOf(dir),
                        [&](QFileDialog& d) {
                            d.selectNameFilter(OpenPictureDialog::nameFilters()[2]);
                            waitForFiles(d, {"b.jpg", "c.jpg"});
                            clickEntry(d, "b.jpg");
                            pressOpen(d);
                        }),
              chosen);

    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        d.selectNameFilter(OpenPictureDialog::nameFilters()[1]);
        clickEntry(d, "a.bmp");
        d.reject();
    });

    EXPECT_EQ(
        runDialog(chooser, folderOf(dir),
                  [&](QFileDialog& d) {
                      EXPECT_EQ(text(filterBox(d)->currentText()), kShownFilters[2]);
                      // The filter is in force, not only on show.
                      EXPECT_EQ(waitForFiles(d, {"b.jpg", "c.jpg"}), (Names{"b.jpg", "c.jpg"}));
                      EXPECT_EQ(text(nameBox(d)->text()), "b.jpg");
                      pressOpen(d);
                  }),
        chosen);
}

// A file from another folder comes back in full while the dialog still
// opens at the folder it is given.
TEST_F(OpenDialogTest, RemembersAFileFromAnotherFolderInFull) {
    TempDir other;
    other.write("far.bmp", "x");
    const std::string far = folderOf(other) + "far.bmp";
    EXPECT_EQ(runDialog(chooser, folderOf(dir),
                        [&](QFileDialog& d) {
                            nameBox(d)->setText(QString::fromStdString(far)); // pasted
                            pressOpen(d);
                        }),
              far);
    EXPECT_EQ(runDialog(chooser, folderOf(dir),
                        [&](QFileDialog& d) {
                            EXPECT_EQ(text(d.directory().absolutePath()), dir.path().string());
                            pressOpen(d);
                        }),
              far);
}

namespace {

// Records which file the pane had been asked for each time it settled.
class SettleLog {
public:
    explicit SettleLog(PicturePreview& preview) : preview_(preview) {
        QObject::connect(&preview, &PicturePreview::settled, &context_,
                         [this] { files_.push_back(text(preview_.file())); });
    }
    // Waits until the pane has settled on `file`.
    bool waitFor(const QString& file) {
        return QTest::qWaitFor(
            [&] { return std::find(files_.begin(), files_.end(), text(file)) != files_.end(); },
            kCapMs);
    }
    const Names& files() const { return files_; }

private:
    PicturePreview& preview_;
    QObject context_;
    Names files_;
};

} // namespace

namespace {

// What the view would need to show every cell of the column whole.
int neededWidth(const QAbstractItemView& view, int column) {
    return view.sizeHintForColumn(column);
}

} // namespace

// Wide enough that nothing in it is cut, on a screen of 800 × 600: the side
// bar's entries, every column of the list and the preview pane beside it.
// Sizes and dates are written the Hungarian way, not the system's.
TEST_F(OpenDialogTest, OpensWideEnoughThatNothingIsCut) {
    dir.write("kep.bmp", test::bmp24(Bitmap::filled(640, 480, kRed))); // 921 654 bytes
    dir.write("kicsi.bmp", "twelve bytes");

    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        waitForFiles(d, {"kep.bmp", "kicsi.bmp"});
        const QSize wanted = QSize(900, 560).boundedTo(d.screen()->availableGeometry().size());
        EXPECT_EQ(d.width(), wanted.width());
        EXPECT_EQ(d.height(), wanted.height());

        auto* details = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(details && details->isVisible()) << "not the detail view";
        QHeaderView* header = details->header();
        const auto fits = [&] {
            for (int column = 0; column < header->count(); ++column)
                if (header->sectionSize(column) < neededWidth(*details, column))
                    return false;
            return header->length() <= details->viewport()->width();
        };
        // The columns are fitted once the folder has been read.
        EXPECT_TRUE(QTest::qWaitFor(fits, kCapMs));
        for (int column = 0; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), neededWidth(*details, column))
                << "column " << column << " is cut";
        EXPECT_LE(header->length(), details->viewport()->width()) << "the list scrolls sideways";

        std::map<std::string, std::pair<std::string, std::string>> shown; // name: size, date
        const QAbstractItemModel* model = details->model();
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
            const auto cell = [&](int column) {
                return text(model->index(row, column, details->rootIndex()).data().toString());
            };
            shown[cell(0)] = {cell(1), cell(3)};
        }
        EXPECT_EQ(shown["kep.bmp"].first, "900,05 KiB");
        EXPECT_EQ(shown["kicsi.bmp"].first, "12 bájt");
        const QString date = QString::fromStdString(shown["kep.bmp"].second);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\. \\d{1,2}\\. \\d{1,2}\\. "
                                                      "\\d{1,2}:\\d{2}$"))
                        .match(date)
                        .hasMatch())
            << text(date);

        auto* sidebar = d.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        EXPECT_GE(sidebar->viewport()->width(), neededWidth(*sidebar, 0))
            << "the side bar's entries are cut";

        PicturePreview* preview = previewOf(d);
        ASSERT_NE(preview, nullptr);
        const QRect paneArea(preview->mapTo(&d, QPoint(0, 0)), preview->size());
        EXPECT_TRUE(d.rect().contains(paneArea)) << "the preview pane is cut";
    });
}

// The pane sits to the right of the file list and shows the picture
// selected there, read by the game's own reader; anything else, nothing.
TEST_F(OpenDialogTest, PreviewShowsTheSelectedPictureAndNothingElse) {
    Bitmap picture = Bitmap::uninitialised(6, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            picture.setPixel(x, y, rgb(uint8_t(40 * x), uint8_t(80 * y), 200));
    dir.write("good.bmp", test::bmp24(picture));
    dir.write("bad.bmp", "no picture here");
    std::filesystem::create_directory(dir.path() / "sub");

    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        PicturePreview* preview = previewOf(d);
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(fileList(d), nullptr);
        EXPECT_TRUE(preview->isVisible());
        const QRect listArea(fileList(d)->mapTo(&d, QPoint(0, 0)), fileList(d)->size());
        const QRect paneArea(preview->mapTo(&d, QPoint(0, 0)), preview->size());
        EXPECT_GE(paneArea.left(), listArea.right()) << "the pane is not beside the list";
        EXPECT_LT(paneArea.top(), listArea.bottom());
        EXPECT_TRUE(preview->picture().isNull()) << "a picture before anything is selected";
        EXPECT_EQ(text(preview->caption()), "Nincs előnézet");

        waitForFiles(d, {"bad.bmp", "good.bmp"});
        SettleLog log(*preview);

        const QString good = pathIn(dir, "good.bmp");
        clickEntry(d, "good.bmp");
        ASSERT_TRUE(log.waitFor(good));
        EXPECT_TRUE(preview->picture() == PicturePreview::toImage(picture));
        EXPECT_EQ(text(preview->caption()), "6 × 3 képpont");

        const QString bad = pathIn(dir, "bad.bmp");
        clickEntry(d, "bad.bmp");
        ASSERT_TRUE(log.waitFor(bad));
        EXPECT_TRUE(preview->picture().isNull());
        EXPECT_EQ(text(preview->caption()), "Nincs előnézet");

        clickEntry(d, "sub");
        EXPECT_EQ(text(preview->file()), text(pathIn(dir, "sub")));
        EXPECT_TRUE(preview->picture().isNull());

        fileList(d)->selectionModel()->clearSelection();
        EXPECT_EQ(text(preview->file()), "");
        EXPECT_TRUE(preview->picture().isNull());
    });
    EXPECT_TRUE(platform.boxes.empty()) << "an error was reported";
}

// The pane reads every format the game reads.
TEST_F(OpenDialogTest, PreviewShowsPicturesOfQtsFormats) {
    QImage image(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    ASSERT_TRUE(image.save(pathIn(dir, "shot.png")));
    ASSERT_TRUE(image.save(pathIn(dir, "web.webp"), nullptr, 100)); // lossless

    runDialog(chooser, folderOf(dir), [&](QFileDialog& d) {
        PicturePreview* preview = previewOf(d);
        ASSERT_NE(preview, nullptr);
        d.selectNameFilter(OpenPictureDialog::nameFilters()[3]); // "Minden kép"
        waitForFiles(d, {"shot.png", "web.webp"});
        SettleLog log(*preview);
        for (const char* name : {"shot.png", "web.webp"}) {
            clickEntry(d, name);
            ASSERT_TRUE(log.waitFor(pathIn(dir, name))) << name;
            EXPECT_TRUE(preview->picture() == image) << name;
        }
    });
    EXPECT_TRUE(platform.boxes.empty()) << "an error was reported";
}

namespace {

// A reader that holds each file's picture back until the test lets it go,
// so the test decides in which order the answers come in.
class HeldReader {
public:
    explicit HeldReader(std::map<std::string, Rgb> colours) {
        for (const auto& [file, colour] : colours) {
            auto& held = files_[file];
            held.colour = colour;
            held.gate = held.release.get_future().share();
        }
    }
    PicturePreview::Decoder decoder() {
        return [this](const std::string& file, int width, int height, PictureSize* size) {
            Held& held = files_.at(file);
            ++calls_;
            held.begun = true;
            const int reading = ++reading_;
            int most = most_;
            while (reading > most && !most_.compare_exchange_weak(most, reading)) {
            }
            struct Done {
                std::atomic<int>& reading;
                ~Done() { --reading; }
            } done{reading_};
            boxes_ok_ = boxes_ok_ && width == PicturePreview::kBox.width() &&
                        height == PicturePreview::kBox.height();
            (void)held.gate.wait_for(std::chrono::milliseconds(kCapMs));
            if (held.colour == 0)
                throw Error("Bitmap image is not valid");
            // A photo's size, shrunk to 4 × 2 for the pane.
            *size = {12400, 6200};
            return Bitmap::filled(4, 2, held.colour);
        };
    }
    void release(const std::string& file) { files_.at(file).release.set_value(); }
    void releaseAll() {
        for (auto& [file, held] : files_)
            if (held.gate.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                held.release.set_value();
    }
    int calls() const { return calls_; }
    bool begun(const std::string& file) const { return files_.at(file).begun; }
    // Waits for the read of `file` to begin without turning the event loop,
    // so no timer of the pane's runs meanwhile.
    bool awaitBegun(const std::string& file) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCapMs);
        while (!begun(file) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return begun(file);
    }
    bool boxesOk() const { return boxes_ok_; }
    // The most reads under way at once.
    int mostAtOnce() const { return most_; }

private:
    struct Held {
        Rgb colour = 0; // 0: the file is no picture
        std::promise<void> release;
        std::shared_future<void> gate;
        std::atomic<bool> begun{false};
    };
    std::map<std::string, Held> files_;
    std::atomic<int> calls_{0};
    std::atomic<bool> boxes_ok_{true};
    std::atomic<int> reading_{0}, most_{0};
};

// The pane on its own, with a reader the test holds and releases.
class OpenDialogPreviewTest : public OpenDialogTest {
protected:
    void TearDown() override {
        if (reader)
            reader->releaseAll();
        OpenDialogTest::TearDown();
    }
    std::string file(const char* name) {
        const std::string path = (dir.path() / name).string();
        dir.write(name, "x");
        return path;
    }
    void useReader(std::map<std::string, Rgb> colours, int budgetMs = PicturePreview::kBudgetMs) {
        reader = std::make_unique<HeldReader>(std::move(colours));
        preview = std::make_unique<PicturePreview>(reader->decoder(), nullptr, budgetMs);
        log = std::make_unique<SettleLog>(*preview);
    }
    // Lets every read begun so far finish and its answer reach the pane.
    void drainReads() {
        ASSERT_TRUE(PicturePreview::readingPool().waitForDone(kCapMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<HeldReader> reader;
    std::unique_ptr<PicturePreview> preview;
    std::unique_ptr<SettleLog> log;
};

} // namespace

// The answer for a file the selection has left is dropped; the file
// selected now is read once the thread is free.
TEST_F(OpenDialogPreviewTest, DropsAnswersForFilesNoLongerSelected) {
    const std::string first = file("first.bmp"), second = file("second.bmp"),
                      third = file("third.bmp");
    useReader({{first, kRed}, {second, rgb(0, 200, 0)}, {third, kWhite}});
    const QString firstQ = QString::fromStdString(first), secondQ = QString::fromStdString(second);

    preview->showFile(firstQ);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader->begun(first); }, kCapMs));
    preview->showFile(secondQ);
    reader->release(second);
    reader->release(first);
    ASSERT_TRUE(log->waitFor(secondQ));
    const QImage green = PicturePreview::toImage(Bitmap::filled(4, 2, rgb(0, 200, 0)));
    EXPECT_TRUE(preview->picture() == green);
    // The picture's own size, grouped as Hungarian writes numbers.
    EXPECT_EQ(text(preview->caption()), "12\u00a0400 × 6\u00a0200 képpont");

    drainReads();
    EXPECT_TRUE(preview->picture() == green) << "the stale answer replaced the picture";
    EXPECT_EQ(log->files(), Names{second});

    // A new selection never keeps showing the old picture while it is read.
    preview->showFile(QString::fromStdString(third));
    EXPECT_TRUE(preview->picture().isNull());
    EXPECT_EQ(text(preview->caption()), "") << "the old caption stayed while reading";
    EXPECT_TRUE(reader->boxesOk()) << "the reader was not asked for the pane's box";
}

// Moving over many files while one is being read: never two reads at once,
// and of the files passed over only the last is read at all.
TEST_F(OpenDialogPreviewTest, ReadsOneFileAtATimeAndSkipsThosePassedOver) {
    std::map<std::string, Rgb> colours;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(file(("photo" + std::to_string(i) + ".bmp").c_str()));
        colours[files.back()] = rgb(uint8_t(40 * i), 90, 200);
    }
    useReader(colours);
    preview->showFile(QString::fromStdString(files[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader->begun(files[0]); }, kCapMs));
    for (std::size_t i = 1; i < files.size(); ++i)
        preview->showFile(QString::fromStdString(files[i]));
    reader->releaseAll();
    ASSERT_TRUE(log->waitFor(QString::fromStdString(files.back())));
    drainReads();

    EXPECT_EQ(reader->mostAtOnce(), 1);
    EXPECT_EQ(reader->calls(), 2);
    for (std::size_t i = 1; i + 1 < files.size(); ++i)
        EXPECT_FALSE(reader->begun(files[i])) << files[i];
    EXPECT_EQ(log->files(), Names{text(QString::fromStdString(files.back()))});
    EXPECT_TRUE(preview->picture() ==
                PicturePreview::toImage(Bitmap::filled(4, 2, colours[files.back()])));
}

// A file whose picture is not ready within the budget has no preview, and
// stays so when the read ends after all; a file still waiting for the
// thread when its budget runs out is never read.
TEST_F(OpenDialogPreviewTest, PictureLateForItsBudgetIsNoPreview) {
    const std::string slow = file("slow.bmp"), queued = file("queued.bmp");
    useReader({{slow, kRed}, {queued, kWhite}}, 0);
    preview->showFile(QString::fromStdString(slow));
    // The budget runs out in the first turn of the event loop: the slow read
    // must hold the thread by then, or the queued file would find it free.
    ASSERT_TRUE(reader->awaitBegun(slow));
    ASSERT_TRUE(log->waitFor(QString::fromStdString(slow)));
    EXPECT_TRUE(preview->picture().isNull());
    EXPECT_EQ(text(preview->caption()), "Nincs előnézet");

    preview->showFile(QString::fromStdString(queued));
    ASSERT_TRUE(log->waitFor(QString::fromStdString(queued)));
    reader->releaseAll();
    drainReads();
    EXPECT_TRUE(preview->picture().isNull()) << "a late answer was shown";
    EXPECT_EQ(text(preview->caption()), "Nincs előnézet");
    EXPECT_FALSE(reader->begun(queued));
    EXPECT_EQ(log->files().size(), 2u);
}

// Nothing to read, or nothing readable: the pane says there is no preview,
// quietly.
TEST_F(OpenDialogPreviewTest, ShowsNothingForNoFileAFolderOrABadFile) {
    const std::string bad = file("bad.bmp");
    std::filesystem::create_directory(dir.path() / "pictures.jpg");
    useReader({{bad, 0}});
    const struct {
        const char* what;
        QString path;
        int reads; // how often the reader is asked
    } cases[] = {
        {"a file that is no picture", QString::fromStdString(bad), 1},
        {"a folder", QString::fromStdString((dir.path() / "pictures.jpg").string()), 0},
        {"no file", QString(), 0},
    };
    for (const auto& c : cases) {
        const int before = reader->calls();
        preview->showFile(c.path);
        reader->releaseAll();
        EXPECT_TRUE(log->waitFor(c.path)) << c.what;
        EXPECT_TRUE(preview->picture().isNull()) << c.what;
        EXPECT_EQ(text(preview->caption()), "Nincs előnézet") << c.what;
        EXPECT_EQ(reader->calls() - before, c.reads) << c.what;
    }
    EXPECT_TRUE(platform.boxes.empty()) << "an error was reported";
}

// The program ends while a preview is being read (here a read that never
// ends, through the game's own reader and Qt's plugins): the end does not
// wait for it and ends the process before the statics the read still uses
// are destroyed under it.
TEST(PreviewAtTheEnd, AReadUnderWayIsLeftBehindAndTouchesNothingDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string icon = std::string(ZUV_SOURCE_DIR) + "/assets/icons/zuvendel-64.png";
    EXPECT_EXIT(
        {
            ensureApplication();
            auto begun = std::make_shared<std::atomic<bool>>(false);
            auto* preview = new PicturePreview(
                [begun](const std::string& file, int width, int height, PictureSize* size) {
                    *begun = true;
                    for (;;)
                        (void)decodePreview(file, width, height, size);
                    return Bitmap();
                });
            preview->showFile(QString::fromStdString(icon));
            while (!*begun)
                std::this_thread::yield();
            delete preview; // the dialog closes, its read goes on
            PicturePreview::finishReading(3, 0);
            std::exit(0); // the usual end, statics and all
        },
        // A sanitizer's report ends the process with a status of its own.
        ::testing::ExitedWithCode(3), "");
}
