// SPDX-License-Identifier: GPL-3.0-or-later
// Picture choice and loading.
#include "Application.h"
#include "FormZuvendel.h"
#include "PictureControl.h"
#include "StatusBar.h"
#include "board/Partition.h"
#include "picture/FileData.h"
#include "picture/PictureCopies.h"
#include "picture/PictureFile.h"
#include "picture/PictureFolder.h"
#include "play/PictureId.h"
#include "play/StatusTexts.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace zuv {

void TFormZuvendel::FormActivate(QObject*) {
    LoadPicture(PickRandomPicture());
}

void TFormZuvendel::mmNewRandomClick(QObject*) {
    LoadPicture(PickRandomPicture());
}

void TFormZuvendel::mmNewBrowseClick(QObject*) {
    LoadPicture(std::string());
}

std::string TFormZuvendel::ProgramFolder() {
    return folderOf(platform_.programFilePath());
}

std::string TFormZuvendel::DialogFolder() {
    std::error_code failed;
    if (!remembered_.folder.empty() && std::filesystem::is_directory(remembered_.folder, failed))
        return remembered_.folder;
    return ProgramFolder();
}

std::string TFormZuvendel::PickRandomPicture() {
    return pickRandomPicture(ProgramFolder(), random_);
}

void TFormZuvendel::LoadPicture(std::string FileName) {
    if (!TakePicture(std::move(FileName)))
        return;
    // The fitted size on screen before the picture paints.
    platform_.awaitWindowSize(this);
    ShowAndShuffle();
}

bool TFormZuvendel::TakePicture(std::string FileName) {
    // Ask for a file when there is none; stop silently when none comes.
    if (!isExistingFile(FileName)) {
        std::optional<std::string> chosen = OpenDialog->choose(this, DialogFolder());
        if (!chosen)
            return false;
        FileName = *chosen;
        remembered_.folder = folderOf(FileName);
        RememberChoices();
    }
    if (!isExistingFile(FileName))
        return false;

    // Read the picture, and the control's copy with it, before anything
    // changes, so that a failing load leaves the game under way untouched.
    // The stretch copy always samples the nearest pixel (COLORONCOLOR).
    // The report names the file under the reader's own words.
    PictureCopies picture = [&] {
        try {
            return loadPictureCopies(FileName, platform_.screenBitsPerPixel());
        } catch (...) {
            std::throw_with_nested(ErrorInFile(FileName));
        }
    }();
    replaced_ = {std::exchange(FSource, std::move(picture.source)),
                 Image1->setPicture(std::move(picture.canvas))};
    const std::optional<PictureId> id = identifyPicture(FileName);
    game_->TakePicture(id ? *id : PictureId{FileName}, platform_.tickCount());
    ShowFocusFrame();  // no blocks, no frame
    Timer1Timer(this); // the old game's time and swaps go with it
    ShowOpenHint();

    // Fit the window.
    FitWindowToPicture(FSource.width(), FSource.height());
    return true;
}

void TFormZuvendel::ShowAndShuffle() {
    // The whole picture for a second, then a new game; what the player
    // clicked or typed meanwhile was aimed at a board not yet there.
    repaint();
    platform_.sleep(1000);
    replaced_ = {};
    platform_.dropQueuedInput();
    mmRandomizeClick(this);
}

bool TFormZuvendel::ShowPictureOf(const PictureId& id) {
    if (!id.file.empty()) {
        const std::optional<PictureId> now = identifyPicture(id.file);
        if (!now || *now != id) {
            platform_.messageBox(this,
                                 QString::fromUtf8("A kép nem található vagy megváltozott: ") +
                                     QFile::decodeName(id.file.c_str()),
                                 applicationTitle(platform_.programFilePath()),
                                 kMbOk | kMbIconError);
            return false;
        }
    }
    // As a load reads it, without the look at the whole picture.
    PictureCopies picture = id.file.empty()
                                ? PictureCopies{}
                                : loadPictureCopies(id.file, platform_.screenBitsPerPixel());
    FSource = std::move(picture.source);
    Image1->setPicture(std::move(picture.canvas));
    FitWindowToPicture(FSource.width(), FSource.height());
    platform_.awaitWindowSize(this);
    return true;
}

void TFormZuvendel::FitWindowToPicture(int pictureWidth, int pictureHeight) {
    // All in device pixels, the units of the picture and the screen: the
    // window centred in what the panels leave of the screen, never beyond it.
    const QRect area = platform_.availableArea(screen());
    screenArea_ = area;
    const QSize view = ChooseView(pictureWidth, pictureHeight, area.size());
    // A maximised or full-screen window keeps its size: the view refits it.
    if (Zoomed()) {
        RefitView();
        return;
    }
    const QSize size = OuterSizeFor(view.width(), view.height(), area.size());
    const int x = area.x() + std::max(0, (area.width() - size.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - size.height()) / 2);
    const qreal ratio = devicePixelRatioF();
    SetOuterBounds(QPoint(int(std::floor(x / ratio)), int(std::floor(y / ratio))), size);
}

bool TFormZuvendel::RefitToFrame() {
    if (FSource.empty() || FrameMargins() == fittedFrame_)
        return false;
    FitWindowToPicture(FSource.width(), FSource.height());
    return true;
}

namespace {
// A view at least this tall keeps cells of a few device pixels.
constexpr int kLeastViewHeight = 15 * 4;
} // namespace

QSize TFormZuvendel::ChooseView(int pictureWidth, int pictureHeight, QSize area) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return QSize(0, 0);
    const QSize chrome = ChromeSize();
    const int bar = int(std::lround(Bar->height() * devicePixelRatioF()));
    const QSize view =
        ViewFor(pictureWidth, pictureHeight,
                QSize(area.width() - chrome.width(), area.height() - chrome.height() - bar));
    Image1->setView(view, QSize(ClientMinimumWidth(), 0));
    // The window is made to fit this: the view stays while it does.
    fittedView_ = view;
    fittedRoom_ = Image1->size();
    return view;
}

QSize TFormZuvendel::ViewFor(int pictureWidth, int pictureHeight, QSize room) {
    const qreal ratio = devicePixelRatioF();
    const int64_t roomWidth = room.width(), roomHeight = room.height();
    const int64_t w = pictureWidth, h = pictureHeight;
    const auto fits = [&](int64_t k) { return w * k <= roomWidth && h * k <= roomHeight; };
    if (fits(1)) {
        // Whole device pixels per picture pixel, as many as the screen's
        // density gives: the same physical size as on an ordinary screen.
        int64_t k = 1;
        const int64_t dense = std::max<int64_t>(1, int64_t(std::floor(ratio)));
        while (k < dense && fits(k + 1))
            ++k;
        // A tiny picture grows by the least whole factor that fills the
        // menu's and panels' width and keeps its cells playable.
        const int64_t leastDevice = int64_t(std::ceil(ClientMinimumWidth() * ratio));
        const int64_t wanted =
            std::max({k, (leastDevice + w - 1) / w, (int64_t(kLeastViewHeight) + h - 1) / h});
        while (k < wanted && fits(k + 1))
            ++k;
        return QSize(int(w * k), int(h * k));
    }
    // The largest reduction that shows the whole picture, aspect kept.
    const double s = std::min(double(std::max<int64_t>(1, roomWidth)) / double(w),
                              double(std::max<int64_t>(1, roomHeight)) / double(h));
    return QSize(int(std::clamp<double>(std::floor(double(w) * s), 1, double(w))),
                 int(std::clamp<double>(std::floor(double(h) * s), 1, double(h))));
}

QSize TFormZuvendel::ChromeSize() {
    layoutClient();
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](int logical) { return int(std::lround(logical * ratio)); };
    // The frame Qt reports, and the menu bar at the width of the client area.
    const QMargins margins = FrameMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int width = std::max(geometry().width(), ClientMinimumWidth());
    int menu = MainMenu1->heightForWidth(width);
    if (menu < 0)
        menu = MainMenu1->sizeHint().height();
    return QSize(device(frame.width()), device(frame.height() + menu));
}

int TFormZuvendel::ClientMinimumWidth() {
    // The panels before the last, then the swap count's text at its widest
    // with the panel's border and margins.
    int panels = 0;
    for (std::size_t i = 0; i + 1 < Bar->panels().size(); ++i)
        panels += Bar->panels()[i].width;
    const QString widest = QString::fromStdString(swapPanelText(9999));
    const int swaps = QFontMetrics(Bar->font()).horizontalAdvance(widest) + 8;
    return std::max(MainMenu1->sizeHint().width(), panels + swaps);
}

QSize TFormZuvendel::OuterSizeFor(int viewWidth, int viewHeight, QSize screen) {
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](int logical) { return int(std::lround(logical * ratio)); };
    // Never narrower than the menu bar and the status panels need.
    const QSize chrome = ChromeSize();
    int w = std::max(viewWidth, int(std::ceil(ClientMinimumWidth() * ratio))) +
            2 * device(Image1->x()) + chrome.width();
    if (w > screen.width())
        w = screen.width();
    int h = viewHeight + 2 * device(Image1->y()) + device(Bar->height()) + chrome.height();
    if (h > screen.height())
        h = screen.height();
    return QSize(w, h);
}

void TFormZuvendel::SetOuterBounds(QPoint topLeft, QSize deviceSize) {
    // Sizes round up, so the picture's last device pixels still show; then
    // Qt places the frame but sizes the inside.
    const qreal ratio = devicePixelRatioF();
    const auto logical = [ratio](int d) { return int(std::ceil(d / ratio)); };
    const QMargins frame = FrameMargins();
    fittedFrame_ = frame;
    setGeometry(topLeft.x() + frame.left(), topLeft.y() + frame.top(),
                logical(deviceSize.width()) - frame.left() - frame.right(),
                logical(deviceSize.height()) - frame.top() - frame.bottom());
    layoutClient();
}

QMargins TFormZuvendel::FrameMargins() {
    return platform_.frameMargins(this);
}

void TFormZuvendel::FollowPixelRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == pixelRatio_ && platform_.availableArea(screen()) == screenArea_)
        return;
    pixelRatio_ = ratio;
    // Before the first picture the layout's logical sizes scale by themselves.
    if (FSource.empty())
        return;
    // The view is chosen again for the new screen: the control and the
    // window take its size there, in place, at most the screen's size.
    const QRect area = platform_.availableArea(screen());
    screenArea_ = area;
    const QSize view = ChooseView(FSource.width(), FSource.height(), area.size());
    if (Zoomed())
        RefitView();
    else
        SetOuterBounds(frameGeometry().topLeft(),
                       OuterSizeFor(view.width(), view.height(), area.size()));
}

void TFormZuvendel::FormDropPicture(QObject*, const std::string& FileName) {
    // LoadPicture would ask for a file when the name is not one.
    if (!isExistingFile(FileName))
        return;
    LoadPicture(FileName);
}

namespace {
// The first local file of a drag, or nothing.
std::string droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return {};
    const QUrl url = mime->urls().front();
    return url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString() : std::string();
}

// A dialog or message box of the game is open: the game waits for its answer
// and takes no picture meanwhile.
bool dialogOpen() {
    return QApplication::activeModalWidget() != nullptr;
}
} // namespace

void TFormZuvendel::dragEnterEvent(QDragEnterEvent* event) {
    // Only a file is welcome: a folder or a web address is refused at once.
    if (!dialogOpen() && isExistingFile(droppedFile(event->mimeData())))
        event->acceptProposedAction();
}

void TFormZuvendel::dropEvent(QDropEvent* event) {
    const std::string file = droppedFile(event->mimeData());
    event->acceptProposedAction();
    // Loaded once the file manager has its drop answered, since a load
    // pauses for a second.
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            if (!dialogOpen())
                reportingErrors([&] { FormDropPicture(this, file); });
        },
        Qt::QueuedConnection);
}

} // namespace zuv
