#include "PictureControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zuv {

namespace {
constexpr int kMostPieces = 64;
} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Drawing on the canvas repaints only the rectangles it changed.
    canvas_.onChanged = [this](const Rect& r) {
        const QRect changed =
            QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(pictureOrigin());
        unpainted_ += changed;
        // Past a few dozen pieces (a board's outlines drawn while nothing
        // is painted) the bookkeeping would cost more than a larger paint.
        if (unpainted_.rectCount() > kMostPieces)
            unpainted_ = unpainted_.boundingRect();
        update(changed);
    };
}

void PictureControl::repaintChanges() {
    if (!unpainted_.isEmpty())
        QWidget::repaint(unpainted_);
}

void PictureControl::setPicture(Bitmap picture) {
    const QSize size(picture.width(), picture.height());
    canvas_.assign(std::move(picture));
    if (size.width() > 0 && size.height() > 0)
        resize(size);
    unpainted_ = QRegion(rect());
    update();
}

QPoint PictureControl::pictureOrigin() const {
    const Bitmap& b = canvas_.bitmap();
    return QPoint((width() - b.width()) / 2, (height() - b.height()) / 2);
}

void PictureControl::paintEvent(QPaintEvent* event) {
    // Qt paints every dirty part of the window at once, ours included.
    unpainted_ = QRegion();
    const Bitmap& b = canvas_.bitmap();
    if (b.empty())
        return;
    // Wraps the canvas's pixels without copying them.
    const QImage image(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(),
                       qsizetype(b.bytesPerLine()), QImage::Format_RGB32);
    const QPoint origin = pictureOrigin();
    const QRect target = event->rect() & QRect(origin, image.size());
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(target, image, target.translated(-origin));
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        const QPoint p = event->position().toPoint();
        onMouseDown(event->button(), event->modifiers(), p.x(), p.y());
    }
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

} // namespace zuv
