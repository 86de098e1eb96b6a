// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturePreview.h"

#include "picture/Preview.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zuv {

namespace {
const char kNoPreview[] = "Nincs előnézet";
}

PicturePreview::PicturePreview(QWidget* parent) : PicturePreview(decodePreview, parent) {}

PicturePreview::PicturePreview(Decoder decoder, QWidget* parent, int budgetMs)
    : QFrame(parent), decoder_(std::move(decoder)), budget_(new QTimer(this)) {
    budget_->setSingleShot(true);
    budget_->setInterval(budgetMs);
    connect(budget_, &QTimer::timeout, this, [this] {
        abandonPending(); // too slow: nothing to show for it
        present({});
        emit settled();
    });
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    const int frame = 2 * frameWidth();
    setFixedSize(kBox.width() + frame, kBox.height() + fontMetrics().height() + 4 + frame);
    present({});
}

void PicturePreview::present(const Shown& shown) {
    picture_ = shown.picture;
    if (picture_.isNull())
        caption_ = QString::fromUtf8(kNoPreview);
    else // "×" and "képpont" (pixel), the numbers grouped as Hungarian writes them
        caption_ =
            QStringLiteral("%1 × %2 képpont")
                .arg(QLocale().toString(shown.size.width), QLocale().toString(shown.size.height));
    update();
}

QRect PicturePreview::boxRect() const {
    return QRect(contentsRect().topLeft(), kBox);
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

QThreadPool& PicturePreview::readingPool() {
    // Never destroyed: a pool's destructor would wait for a read under way,
    // holding up the program's end by as long as the read takes (the end
    // goes through finishReading instead).
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

void PicturePreview::finishReading(int status, int boundMs) {
    QThreadPool& pool = readingPool();
    pool.clear(); // what never began never will
    if (pool.waitForDone(boundMs))
        return; // and no thread is left
    std::fflush(nullptr);
    std::_Exit(status);
}

void PicturePreview::abandonPending() {
    ++request_; // whatever answer is on its way is stale now
    budget_->stop();
    if (pending_) {
        // A read not yet begun never begins; one under way runs out alone.
        pending_->cancel();
        pending_->disconnect(this);
        pending_->deleteLater();
        pending_ = nullptr;
    }
}

void PicturePreview::showFile(const QString& path) {
    if (path == file_ && request_ != 0)
        return; // already shown or on its way
    file_ = path;
    abandonPending();
    const uint64_t request = request_;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        present({});
        emit settled();
        return;
    }
    picture_ = QImage();
    caption_.clear();
    update();

    // The task owns copies of all it uses: it may outlive the pane when the
    // dialog closes while a big file is being read.
    auto read = [decoder = decoder_, name = QFile::encodeName(path).toStdString()]() {
        try {
            Shown shown;
            shown.picture = toImage(decoder(name, kBox.width(), kBox.height(), &shown.size));
            return shown;
        } catch (...) {
            return Shown(); // not a picture: no preview, no error report
        }
    };
    auto* watcher = new QFutureWatcher<Shown>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != request_)
            return; // the selection has moved on
        budget_->stop();
        pending_ = nullptr;
        // Only a cancelled read has no result, and only stale reads are
        // cancelled; the check keeps result() from ever meeting an empty one.
        present(watcher->future().resultCount() > 0 ? watcher->result() : Shown());
        emit settled();
    });
    watcher->setFuture(QtConcurrent::run(&readingPool(), std::move(read)));
    pending_ = watcher;
    budget_->start();
}

void PicturePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect box = boxRect() & contentsRect();
    if (picture_.isNull()) {
        // "Nincs előnézet" in the middle of the empty box, dimmed.
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, caption_);
        return;
    }
    // The reader has fitted it into the box already; scale only if the pane
    // came out smaller than that.
    QSize size = picture_.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(box.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
    const QRect line(box.left(), box.bottom() + 1, box.width(),
                     contentsRect().bottom() - box.bottom());
    painter.drawText(line, Qt::AlignCenter, caption_);
}

} // namespace zuv
