#include "PicturePreview.h"

#include "picture/Preview.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <utility>

namespace zuv {

PicturePreview::PicturePreview(QWidget* parent) : PicturePreview(decodePreview, parent) {}

PicturePreview::PicturePreview(Decoder decoder, QWidget* parent)
    : QFrame(parent), decoder_(std::move(decoder)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    const int frame = 2 * frameWidth();
    setFixedSize(kBox.width() + frame, kBox.height() + frame);
}

QImage PicturePreview::toImage(const Bitmap& bitmap) {
    if (bitmap.empty())
        return QImage();
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    if (image.isNull())
        return QImage(); // Qt could not allocate it
    for (int32_t y = 0; y < bitmap.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.row(y), bitmap.bytesPerLine());
    return image;
}

void PicturePreview::showFile(const QString& path) {
    if (path == file_ && request_ != 0)
        return; // already shown or on its way
    file_ = path;
    const uint64_t request = ++request_;
    if (pending_)
        pending_->cancel(); // frees the pool of a read nobody waits for, unless it has begun
    picture_ = QImage();
    update();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        emit settled();
        return;
    }

    // The task owns copies of all it uses: it may outlive the pane when the
    // dialog closes while a big file is being read.
    auto read = [decoder = decoder_, name = QFile::encodeName(path).toStdString()]() {
        try {
            return toImage(decoder(name, kBox.width(), kBox.height()));
        } catch (...) {
            return QImage(); // not a picture: the pane stays empty, no error report
        }
    };
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != request_)
            return; // the selection has moved on
        // Only a cancelled read has no result, and only stale reads are
        // cancelled; the check keeps result() from ever meeting an empty one.
        picture_ = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
        update();
        emit settled();
    });
    watcher->setFuture(QtConcurrent::run(std::move(read)));
    pending_ = watcher;
}

void PicturePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    // The reader has fitted it into the box already; scale only if the pane
    // came out smaller than that.
    const QRect area = contentsRect();
    QSize size = picture_.size();
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}

} // namespace zuv
