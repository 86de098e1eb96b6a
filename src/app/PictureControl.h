// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReducedView.h"
#include "board/Canvas.h"

#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

namespace zuv {

// The picture control: shows the bitmap of its canvas, sizes itself to every
// picture of positive width and height it is given, centres the picture
// within its bounds, and reports mouse-button presses (double clicks
// included, as one more press) in picture pixels.
//
// It shows the picture in a view of its own size in device pixels: the
// picture itself pixel for pixel (the size a new picture starts at), a whole
// multiple of it with each picture pixel a square of device pixels, or a
// reduction, kept as a reduced copy that follows the canvas's changes. The
// pen lines stay crisp and at least a device pixel wide at every scale.
// Presses reach the game as the picture pixel under them, so the game never
// sees the view's scale.
//
// It also shows the keyboard's focus frame around a block: drawn on the
// screen over the picture, never into the picture's pixels.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // Takes the picture (the control's own copy), shows it pixel for pixel
    // and, when it has a positive size, becomes exactly as large as it.
    // Gives back the picture it showed.
    Bitmap setPicture(Bitmap picture);
    // Shows the picture in a view of that many device pixels: a whole
    // multiple of the picture's size, or at most its size (a reduction); the
    // control becomes as large as the view, and at least `atLeast` (logical
    // pixels), with the view centred in it.
    void setView(QSize deviceView, QSize atLeast = QSize());
    // Becomes at least `atLeast` (logical pixels) large, the view centred
    // in it as it is.
    void setLeastSize(QSize atLeast);
    // The view's size in device pixels (the picture's before any setView).
    QSize viewSize() const { return view_; }
    // Becomes as large as its view again, for a screen of another pixel
    // ratio; a control without a picture keeps its size.
    void fitToPicture();
    // Where picture pixel (x, y)'s view pixels start, in device pixels of the
    // control.
    QPoint viewPosition(int x, int y) const;
    // The picture pixel that a press at a device position of the control
    // reaches, none outside the view. Where a reduction shows several
    // picture pixels in one device pixel, it is one that the device pixel
    // shows: a pen line's pixel where the device pixel shows that line, so a
    // press lands in the block whose outline it lies inside, and on a line
    // as on that line's pixel.
    std::optional<QPoint> picturePixelAt(QPointF device) const;
    // The picture pixel that a press at a logical position of the window
    // reaches: the one the window's device pixel there shows.
    std::optional<QPoint> pressedPixel(QPointF inWindow) const;
    // Where the control's device pixel (0, 0) lies among the window's.
    QPoint deviceCorner() const;

    // The control's immediate repaint: paints at once what drawing on the
    // canvas changed since the last paint, and nothing else (QWidget's own
    // repaint() would paint the whole control). The handlers call it where
    // the picture must be on screen before a pause.
    void repaintChanges();

    // The focus frame around the picture rectangle (a block: right and
    // bottom outside), or none.
    void setFocusFrame(std::optional<Rect> block);
    std::optional<Rect> focusFrame() const { return focusFrame_; }

    // Device pixels per logical pixel of the screen the control is on.
    qreal pixelRatio() const { return devicePixelRatioF(); }

    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> onMouseDown;
    // Keys the control has the focus for; true when the key was used.
    std::function<bool(const QKeyEvent&)> onKeyDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool reduced() const;
    // Where a press lies in the window, in logical pixels.
    QPointF placeInWindow(const QMouseEvent& event) const;
    // Device columns (rows) [first, second) of the view that show a pen line
    // on picture column (row) p.
    std::pair<int, int> lineSpan(int p, int pictureSize, int viewSize) const;
    // The picture columns (rows) [first, second) whose pixels view column
    // (row) d shows.
    static std::pair<int, int> shownBy(int d, int pictureSize, int viewSize);
    void noteDrawn(const Rect& r, bool line);
    void markStale(const Rect& viewRect);
    void paintReduced(QPainter& painter, const QRegion& dirty, const QPoint& origin);
    // The picture's top-left corner, in device pixels of the control.
    QPoint pictureOrigin() const;
    QPoint pictureOrigin(qreal ratio) const;
    std::optional<QPoint> picturePixelAt(QPointF device, qreal ratio) const;
    // The control's rectangle that covers a rectangle of the picture.
    QRect controlRect(const Rect& picture) const;
    QRect frameArea(const Rect& block) const;

    Canvas canvas_;
    QRegion unpainted_; // changed by drawing, in the control's coordinates
    std::optional<Rect> focusFrame_;
    QSize view_;                 // in device pixels
    QSize atLeast_;              // the control's least size, logical
    std::vector<uint8_t> lines_; // per canvas pixel: non-zero on a pen line
    bool noLines_ = true;        // no pixel is, whatever lines_ holds
    ReducedView reducedView_;
    std::vector<Rect> reducedStale_; // view pixels to work out again, device pixels of the view
};

} // namespace zuv
