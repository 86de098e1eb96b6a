// Picture choice and loading.
#include "Application.h"
#include "FormZuvendel.h"
#include "PictureControl.h"
#include "StatusBar.h"
#include "board/Partition.h"
#include "picture/FileData.h"
#include "picture/PictureFile.h"
#include "picture/PictureFolder.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <cmath>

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

std::string TFormZuvendel::PickRandomPicture() {
    return pickRandomPicture(ProgramFolder(), random_);
}

void TFormZuvendel::LoadPicture(std::string FileName) {
    // 1–2. Ask for a file when there is none; stop silently when none comes.
    if (!isExistingFile(FileName)) {
        std::optional<std::string> chosen = OpenDialog->choose(this, ProgramFolder());
        if (!chosen)
            return;
        FileName = *chosen;
    }
    if (!isExistingFile(FileName))
        return;

    // 3–4. Read the picture and make the control's copy before anything
    // changes, so that a failing load leaves the game under way untouched.
    Bitmap picture = loadPictureFile(FileName, platform_.screenBitsPerPixel());
    Bitmap shown = picture;
    FSource = std::move(picture);
    Image1->setPicture(std::move(shown));
    // 5. The stretch copy always samples the nearest pixel (COLORONCOLOR).

    // 6–9.
    FCellWidth = FSource.width() / FCols;
    FCellHeight = FSource.height() / FRows;
    FPlaying = false;
    ClearBlocks();
    ShowFocusFrame(); // no blocks, no frame
    FStartTick = 0;

    // 10–12. Fit the window, show the whole picture, wait a second.
    FitWindowToPicture(FSource.width(), FSource.height());
    AwaitFittedWindow();
    repaint();
    platform_.sleep(1000);

    // 13–14.
    mmRandomizeClick(this);
    DrawOutlines();
}

void TFormZuvendel::FitWindowToPicture(int pictureWidth, int pictureHeight) {
    // All in device pixels, the units of the picture and the screen.
    const QSize screen = platform_.screenSize();
    const QSize size = OuterSizeFor(pictureWidth, pictureHeight, screen);
    int x = (screen.width() - size.width()) / 2;
    int y = (screen.height() - size.height()) / 2;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    const qreal ratio = devicePixelRatioF();
    SetOuterBounds(QPoint(int(std::floor(x / ratio)), int(std::floor(y / ratio))), size);
}

QSize TFormZuvendel::OuterSizeFor(int pictureWidth, int pictureHeight, QSize screen) {
    layoutClient();
    // On a high-resolution screen the window's logical sizes are scaled up.
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](int logical) { return int(std::lround(logical * ratio)); };
    // What lies outside the client area: the frame and, with Qt, the menu bar.
    const QRect outer = frameGeometry();
    const int chromeWidth = device(outer.width() - client_->width());
    const int chromeHeight = device(outer.height() - client_->height());

    int w = pictureWidth + 2 * device(Image1->x()) + chromeWidth;
    if (w > screen.width())
        w = screen.width();
    int h = pictureHeight + 2 * device(Image1->y()) + device(Bar->height()) + chromeHeight;
    if (h > screen.height())
        h = screen.height();
    return QSize(w, h);
}

void TFormZuvendel::SetOuterBounds(QPoint topLeft, QSize deviceSize) {
    // Sizes round up, so the picture's last device pixels still show; then
    // Qt places the frame but sizes the inside.
    const qreal ratio = devicePixelRatioF();
    const auto logical = [ratio](int d) { return int(std::ceil(d / ratio)); };
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const int frameLeft = inner.left() - outer.left();
    const int frameTop = inner.top() - outer.top();
    const int frameWidth = outer.width() - inner.width();
    const int frameHeight = outer.height() - inner.height();
    lockedSize_ =
        QSize(logical(deviceSize.width()) - frameWidth, logical(deviceSize.height()) - frameHeight);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        lockClientSize(true);
    setGeometry(topLeft.x() + frameLeft, topLeft.y() + frameTop, lockedSize_.width(),
                lockedSize_.height());
    layoutClient();
}

void TFormZuvendel::AwaitFittedWindow() {
    platform_.awaitWindowSize(this);
    RevealWindow();
}

void TFormZuvendel::RevealWindow() {
    if (revealed_)
        return;
    revealed_ = true;
    setWindowOpacity(1.0);
}

void TFormZuvendel::FollowPixelRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == pixelRatio_)
        return;
    pixelRatio_ = ratio;
    // Before the first picture the layout's logical sizes scale by themselves.
    if (FSource.empty())
        return;
    // The picture stays pixel for pixel on the new screen: the control and
    // the window take its size there, in place, at most the screen's size.
    Image1->fitToPicture();
    const QScreen* s = screen();
    const QSize screenSize =
        s ? (QSizeF(s->geometry().size()) * ratio).toSize() : platform_.screenSize();
    SetOuterBounds(frameGeometry().topLeft(),
                   OuterSizeFor(FSource.width(), FSource.height(), screenSize));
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
