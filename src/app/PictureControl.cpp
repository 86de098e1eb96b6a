// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zuv {

namespace {
constexpr int kMostPieces = 64;
// Threads that reduce a whole picture at once (a load, F4, the peek).
constexpr int kViewThreads = 8;
// Stale rectangles of the reduced copy kept apart before they are merged.
constexpr std::size_t kMostStale = 256;

int toDevice(int logical, qreal ratio) {
    return int(std::lround(logical * ratio));
}

// The device pixels that a rectangle of logical pixels covers.
QRect toDeviceRect(const QRect& e, qreal ratio) {
    return QRect(QPoint(int(std::floor(e.left() * ratio)), int(std::floor(e.top() * ratio))),
                 QPoint(int(std::ceil((e.right() + 1) * ratio)) - 1,
                        int(std::ceil((e.bottom() + 1) * ratio)) - 1));
}
} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Drawing on the canvas repaints only the rectangles it changed.
    canvas_.onChanged = [this](const Rect& r) {
        if (reduced())
            markStale(reducedView_.viewRectOf(r));
        const QRect changed = controlRect(r);
        unpainted_ += changed;
        // Past a few dozen pieces (a board's outlines drawn while nothing
        // is painted) the bookkeeping would cost more than a larger paint.
        if (unpainted_.rectCount() > kMostPieces)
            unpainted_ = unpainted_.boundingRect();
        update(changed);
    };
    canvas_.onDrawn = [this](const Rect& r, bool line) { noteDrawn(r, line); };
}

void PictureControl::noteDrawn(const Rect& r, bool line) {
    const Bitmap& b = canvas_.bitmap();
    const std::size_t stride = std::size_t(b.width());
    if (!line) {
        // A new picture, or the whole of it drawn again, leaves no lines:
        // the mask is cleared only when the next line comes, and until then
        // the reduced view has none to read.
        if (noLines_)
            return;
        if (r.left <= 0 && r.top <= 0 && r.right >= b.width() && r.bottom >= b.height()) {
            noLines_ = true;
            return;
        }
    } else if (noLines_) {
        lines_.assign(b.pixelCount(), 0);
        noLines_ = false;
    }
    if (lines_.size() != b.pixelCount())
        lines_.assign(b.pixelCount(), 0);
    bool newLine = false;
    if (line && r.right - r.left == 1) {
        // A column: one byte a row, and a board's worth of them after every
        // pair.
        uint8_t* at = lines_.data() + std::size_t(r.top) * stride + std::size_t(r.left);
        uint8_t seen = 1;
        for (int32_t y = r.top; y < r.bottom; ++y, at += stride) {
            seen &= *at;
            *at = 1;
        }
        newLine = !seen;
    } else {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = lines_.data() + std::size_t(y) * stride;
            if (!line) {
                std::memset(row + r.left, 0, std::size_t(r.right - r.left));
                continue;
            }
            uint8_t* const begin = row + r.left;
            uint8_t* const end = row + r.right;
            newLine = newLine || std::find(begin, end, uint8_t(0)) != end;
            std::fill(begin, end, uint8_t(1));
        }
    }
    // A line over pixels that had its colour already changes no pixel, yet
    // in a reduction it turns averaged pixels into line pixels.
    if (newLine && reduced()) {
        markStale(reducedView_.viewRectOf(r));
        const QRect area = controlRect(r);
        unpainted_ += area;
        update(area);
    }
}

void PictureControl::markStale(const Rect& v) {
    // Rectangles as they come, not banded as a region would cut them: the
    // outlines along a pair's two blocks would otherwise run past the
    // pieces a region keeps and stand for everything between the blocks.
    const auto inside = [](const Rect& a, const Rect& b) {
        return b.left <= a.left && a.right <= b.right && b.top <= a.top && a.bottom <= b.bottom;
    };
    if (v.isEmpty())
        return;
    for (const Rect& s : reducedStale_)
        if (inside(v, s))
            return;
    std::erase_if(reducedStale_, [&](const Rect& s) { return inside(s, v); });
    reducedStale_.push_back(v);
    if (reducedStale_.size() > kMostStale) {
        Rect all = reducedStale_.front();
        for (const Rect& s : reducedStale_)
            all = Rect{std::min(all.left, s.left), std::min(all.top, s.top),
                       std::max(all.right, s.right), std::max(all.bottom, s.bottom)};
        reducedStale_ = {all};
    }
}

void PictureControl::repaintChanges() {
    if (!unpainted_.isEmpty())
        QWidget::repaint(unpainted_);
}

Bitmap PictureControl::setPicture(Bitmap picture) {
    view_ = QSize(picture.width(), picture.height());
    reducedStale_.clear();
    Bitmap previous = canvas_.assign(std::move(picture));
    fitToPicture();
    unpainted_ = QRegion(rect());
    update();
    return previous;
}

void PictureControl::setView(QSize deviceView, QSize atLeast) {
    const Bitmap& b = canvas_.bitmap();
    view_ = b.empty() ? QSize(b.width(), b.height()) : deviceView.expandedTo(QSize(1, 1));
    atLeast_ = atLeast;
    if (reduced()) {
        reducedView_.setSizes(b.width(), b.height(), view_.width(), view_.height());
        reducedStale_ = {Rect{0, 0, view_.width(), view_.height()}};
    } else {
        reducedStale_.clear();
    }
    fitToPicture();
    unpainted_ = QRegion(rect());
    update();
}

void PictureControl::setLeastSize(QSize atLeast) {
    if (atLeast == atLeast_)
        return;
    atLeast_ = atLeast;
    fitToPicture();
    unpainted_ = QRegion(rect());
    update();
}

bool PictureControl::reduced() const {
    const Bitmap& b = canvas_.bitmap();
    return !b.empty() && (view_.width() < b.width() || view_.height() < b.height());
}

void PictureControl::fitToPicture() {
    if (view_.width() <= 0 || view_.height() <= 0)
        return;
    // Enough logical pixels for every device pixel of the view.
    const qreal ratio = pixelRatio();
    resize(QSize(int(std::ceil(view_.width() / ratio)), int(std::ceil(view_.height() / ratio)))
               .expandedTo(atLeast_));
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
    return pictureOrigin(pixelRatio());
}

QPoint PictureControl::pictureOrigin(qreal ratio) const {
    // Centred in whole logical pixels: the part of a device pixel that a
    // sized control has over (its size rounded up) is no margin, so a
    // control as large as its view shows it at 0, 0.
    const auto logical = [ratio](int d) { return int(std::ceil(d / ratio)); };
    return QPoint(toDevice((width() - logical(view_.width())) / 2, ratio),
                  toDevice((height() - logical(view_.height())) / 2, ratio));
}

QPoint PictureControl::viewPosition(int x, int y) const {
    const Bitmap& b = canvas_.bitmap();
    if (b.empty())
        return QPoint(x, y); // as presses are reported then
    return pictureOrigin() + QPoint(int(int64_t(x) * view_.width() / b.width()),
                                    int(int64_t(y) * view_.height() / b.height()));
}

std::pair<int, int> PictureControl::shownBy(int d, int pictureSize, int viewSize) {
    const int64_t n = pictureSize, v = viewSize;
    if (v >= n) {
        const int p = int(d * n / v);
        return {p, p + 1};
    }
    // The pixels whose centres lie in view pixel d: (2p + 1)·v / 2n in
    // [d, d + 1).
    const auto from = [&](int64_t e) {
        // The least p with (2p + 1)·v ≥ 2·e·n.
        const int64_t num = 2 * e * n - v;
        return num <= 0 ? 0 : int((num + 2 * v - 1) / (2 * v));
    };
    return {from(d), from(d + 1)};
}

std::optional<QPoint> PictureControl::picturePixelAt(QPointF device) const {
    return picturePixelAt(device, pixelRatio());
}

std::optional<QPoint> PictureControl::picturePixelAt(QPointF device, qreal ratio) const {
    const Bitmap& b = canvas_.bitmap();
    // Without a picture the game still hit-tests its (empty) board.
    if (b.empty())
        return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
    const QPoint o = pictureOrigin(ratio);
    const int dx = int(std::floor(device.x())) - o.x(), dy = int(std::floor(device.y())) - o.y();
    if (dx < 0 || dy < 0 || dx >= view_.width() || dy >= view_.height())
        return std::nullopt; // the margin beside the picture is no part of it
    const auto [x0, x1] = shownBy(dx, b.width(), view_.width());
    const auto [y0, y1] = shownBy(dy, b.height(), view_.height());
    if (!noLines_ && lines_.size() == b.pixelCount()) {
        const std::size_t stride = std::size_t(b.width());
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = lines_.data() + std::size_t(y) * stride;
            for (int x = x0; x < x1; ++x)
                if (row[x])
                    return QPoint(x, y);
        }
    }
    return QPoint(x0 + (x1 - x0 - 1) / 2, y0 + (y1 - y0 - 1) / 2);
}

QPoint PictureControl::deviceCorner() const {
    // At a fractional ratio the control may start inside a device pixel of
    // the window; Qt's painter puts our pixels at the nearest whole one.
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * pixelRatio();
    return QPoint(qRound(corner.x()), qRound(corner.y()));
}

std::optional<QPoint> PictureControl::pressedPixel(QPointF inWindow) const {
    // A platform's press on device pixel n comes as n / ratio, which scaled
    // back may fall a hair short of n: the slack keeps it on its pixel.
    constexpr qreal kSlack = 1e-6;
    const qreal ratio = pixelRatio();
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    const QPointF device = inWindow * ratio;
    return picturePixelAt(QPointF(std::floor(device.x() + kSlack) - qRound(corner.x()),
                                  std::floor(device.y() + kSlack) - qRound(corner.y())),
                          ratio);
}

std::pair<int, int> PictureControl::lineSpan(int p, int pictureSize, int viewSize) const {
    if (viewSize >= pictureSize)
        return {int(int64_t(p) * viewSize / pictureSize),
                int(int64_t(p + 1) * viewSize / pictureSize)};
    // The view pixel that holds the centre of the picture's pixel.
    const int c = int((2 * int64_t(p) + 1) * viewSize / (2 * int64_t(pictureSize)));
    return {c, c + 1};
}

QRect PictureControl::controlRect(const Rect& r) const {
    const qreal ratio = pixelRatio();
    const QPoint o = pictureOrigin();
    const Bitmap& b = canvas_.bitmap();
    const int64_t vw = b.empty() ? 1 : view_.width(), pw = b.empty() ? 1 : b.width();
    const int64_t vh = b.empty() ? 1 : view_.height(), ph = b.empty() ? 1 : b.height();
    const int64_t vl = r.left * vw / pw, vt = r.top * vh / ph;
    const int64_t vr = (r.right * vw + pw - 1) / pw, vb = (r.bottom * vh + ph - 1) / ph;
    const int left = int(std::floor((vl + o.x()) / ratio));
    const int top = int(std::floor((vt + o.y()) / ratio));
    const int right = int(std::ceil((vr + o.x()) / ratio));
    const int bottom = int(std::ceil((vb + o.y()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

QRect PictureControl::frameArea(const Rect& block) const {
    return controlRect(block).adjusted(-1, -1, 1, 1);
}

void PictureControl::paintReduced(QPainter& painter, const QRegion& dirty, const QPoint& origin) {
    // The reduced copy catches up with the canvas first, where it is stale.
    const Bitmap& b = canvas_.bitmap();
    if (!noLines_ && lines_.size() != b.pixelCount())
        lines_.assign(b.pixelCount(), 0);
    const int threads = std::min(kViewThreads, QThread::idealThreadCount());
    reducedView_.refresh(b, noLines_ ? nullptr : lines_.data(), reducedStale_, threads);
    reducedStale_.clear();
    const Bitmap& v = reducedView_.bitmap();
    QImage image(reinterpret_cast<const uchar*>(v.data()), v.width(), v.height(),
                 qsizetype(v.bytesPerLine()), QImage::Format_RGB32);
    for (const QRect& d : dirty) {
        const QRect part = d & QRect(origin, image.size());
        if (!part.isEmpty())
            painter.drawImage(part, image, part.translated(-origin));
    }
}

void PictureControl::paintEvent(QPaintEvent* event) {
    // Qt paints every dirty part of the window at once, ours included.
    unpainted_ = QRegion();
    const Bitmap& b = canvas_.bitmap();
    if (b.empty())
        return;
    const qreal ratio = pixelRatio();
    const QPoint origin = pictureOrigin();

    // The dirty rectangle in device pixels.
    const QRect dirty = toDeviceRect(event->rect(), ratio);
    QPainter painter(this);
    painter.save();
    painter.scale(1 / ratio, 1 / ratio); // device pixels from here on
    // Wraps the canvas's pixels without copying them.
    const QImage image(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(),
                       qsizetype(b.bytesPerLine()), QImage::Format_RGB32);
    if (reduced()) {
        // Only the pieces that changed: a pair's two blocks lie far apart.
        QRegion pieces;
        for (const QRect& r : event->region())
            pieces += toDeviceRect(r, ratio);
        paintReduced(painter, pieces, origin);
    } else if (view_ == image.size()) {
        // Cut to the picture, that part is drawn pixel for pixel.
        const QRect device = dirty & QRect(origin, image.size());
        if (!device.isEmpty())
            painter.drawImage(device, image, device.translated(-origin));
    } else {
        // Each picture pixel a square of device pixels, nearest pixel: the
        // whole picture pixels under the dirty part.
        const QRect device = dirty & QRect(origin, view_);
        if (!device.isEmpty()) {
            const int kx = view_.width() / b.width(), ky = view_.height() / b.height();
            const QPoint from = device.topLeft() - origin, to = device.bottomRight() - origin;
            const QRect source(QPoint(from.x() / kx, from.y() / ky),
                               QPoint(to.x() / kx, to.y() / ky));
            painter.drawImage(QRect(origin + QPoint(source.left() * kx, source.top() * ky),
                                    QSize(source.width() * kx, source.height() * ky)),
                              image, source);
        }
    }

    if (focusFrame_) {
        // Two rings just inside the block's outline, white outside and black
        // inside, so the frame shows on any picture; one logical pixel each.
        const Rect& f = *focusFrame_;
        const int ring = std::max(1, int(std::lround(ratio)));
        const int vw = view_.width(), vh = view_.height();
        const QRect inside = QRect(QPoint(lineSpan(f.left, b.width(), vw).second,
                                          lineSpan(f.top, b.height(), vh).second),
                                   QPoint(lineSpan(f.right - 1, b.width(), vw).first - 1,
                                          lineSpan(f.bottom - 1, b.height(), vh).first - 1))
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
    }
    painter.restore();
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        // The picture pixel under the pointer's device pixel.
        if (const auto p = pressedPixel(placeInWindow(*event)))
            onMouseDown(event->button(), event->modifiers(), p->x(), p->y());
    }
}

QPointF PictureControl::placeInWindow(const QMouseEvent& event) const {
    // Qt rounds a press's place in the control to whole logical pixels (a
    // device pixel off at a fractional ratio) and keeps its place in the
    // window exact; an event made by hand may carry the control's place as
    // both.
    const QPointF rounded = event.position() + QPointF(mapTo(window(), QPoint(0, 0)));
    const QPointF exact = event.scenePosition();
    if (std::abs(exact.x() - rounded.x()) < 1 && std::abs(exact.y() - rounded.y()) < 1)
        return exact;
    return rounded;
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
