#include "PictureControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace zuv {

namespace {
constexpr int kMostPieces = 64;

int toDevice(int logical, qreal ratio) {
    return int(std::lround(logical * ratio));
}
} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Drawing on the canvas repaints only the rectangles it changed.
    canvas_.onChanged = [this](const Rect& r) {
        const QRect changed = controlRect(r);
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
    canvas_.assign(std::move(picture));
    fitToPicture();
    unpainted_ = QRegion(rect());
    update();
}

void PictureControl::fitToPicture() {
    const Bitmap& b = canvas_.bitmap();
    if (b.width() <= 0 || b.height() <= 0)
        return;
    // Enough logical pixels for every device pixel of the picture.
    const qreal ratio = pixelRatio();
    resize(int(std::ceil(b.width() / ratio)), int(std::ceil(b.height() / ratio)));
}

void PictureControl::setFocusFrame(std::optional<Rect> block) {
    if (block == focusFrame_)
        return;
    if (focusFrame_)
        update(frameArea(*focusFrame_));
    focusFrame_ = block;
    if (focusFrame_)
        update(frameArea(*focusFrame_));
}

QPoint PictureControl::pictureOrigin() const {
    // Centred in whole logical pixels: the part of a device pixel that a
    // sized control has over (its size rounded up) is no margin, so a
    // control as large as its picture shows it at 0, 0 and its coordinates
    // stay the picture's.
    const qreal ratio = pixelRatio();
    const Bitmap& b = canvas_.bitmap();
    const auto logical = [ratio](int d) { return int(std::ceil(d / ratio)); };
    return QPoint(toDevice((width() - logical(b.width())) / 2, ratio),
                  toDevice((height() - logical(b.height())) / 2, ratio));
}

QRect PictureControl::controlRect(const Rect& r) const {
    const qreal ratio = pixelRatio();
    const QPoint o = pictureOrigin();
    const int left = int(std::floor((r.left + o.x()) / ratio));
    const int top = int(std::floor((r.top + o.y()) / ratio));
    const int right = int(std::ceil((r.right + o.x()) / ratio));
    const int bottom = int(std::ceil((r.bottom + o.y()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRect PictureControl::frameArea(const Rect& block) const {
    return controlRect(block).adjusted(-1, -1, 1, 1);
}

void PictureControl::paintEvent(QPaintEvent* event) {
    // Qt paints every dirty part of the window at once, ours included.
    unpainted_ = QRegion();
    const Bitmap& b = canvas_.bitmap();
    if (b.empty())
        return;
    const qreal ratio = pixelRatio();
    // Wraps the canvas's pixels without copying them.
    QImage image(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(),
                 qsizetype(b.bytesPerLine()), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const QPoint origin = pictureOrigin();

    // The dirty rectangle in device pixels, cut to the picture: that part
    // is drawn pixel for pixel.
    const QRect e = event->rect();
    const QRect device =
        QRect(QPoint(int(std::floor(e.left() * ratio)), int(std::floor(e.top() * ratio))),
              QPoint(int(std::ceil((e.right() + 1) * ratio)) - 1,
                     int(std::ceil((e.bottom() + 1) * ratio)) - 1)) &
        QRect(origin, image.size());
    QPainter painter(this);
    if (!device.isEmpty())
        painter.drawImage(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio),
                          image, QRectF(device.translated(-origin)));

    if (focusFrame_) {
        // Two rings just inside the block's outline, white outside and black
        // inside, so the frame shows on any picture; one logical pixel each.
        const Rect& f = *focusFrame_;
        const int ring = std::max(1, int(std::lround(ratio)));
        painter.save();
        painter.scale(1 / ratio, 1 / ratio); // device pixels from here on
        const QRect inside = QRect(QPoint(f.left + 1, f.top + 1), QPoint(f.right - 2, f.bottom - 2))
                                 .translated(origin);
        const QColor colours[] = {Qt::white, Qt::black};
        for (int i = 0; i < 2; ++i) {
            const QRect outer = inside.adjusted(i * ring, i * ring, -i * ring, -i * ring);
            if (outer.width() <= 0 || outer.height() <= 0)
                break;
            const QRegion ringArea =
                QRegion(outer) - QRegion(outer.adjusted(ring, ring, -ring, -ring));
            for (const QRect& part : ringArea)
                painter.fillRect(part, colours[i]);
        }
        painter.restore();
    }
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        // The device pixel under the pointer.
        const qreal ratio = pixelRatio();
        const QPointF p = event->position() * ratio;
        onMouseDown(event->button(), event->modifiers(), int(std::floor(p.x())),
                    int(std::floor(p.y())));
    }
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void PictureControl::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown && onKeyDown(*event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace zuv
