#pragma once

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
// On a high-resolution screen one picture pixel is one device pixel, so the
// picture stays crisp: the control is as large as the picture's device
// pixels, and the coordinates it reports are device pixels of the control,
// which are the picture's pixels once it has sized itself.
//
// It also shows the keyboard's focus frame around a block: drawn on the
// screen over the picture, never into the picture's pixels.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // Takes the picture (the control's own copy) and, when it has a positive
    // size, becomes exactly as large as it.
    void setPicture(Bitmap picture);
    // Becomes as large as its picture again, for a screen of another pixel
    // ratio; a control without a picture keeps its size.
    void fitToPicture();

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
    // The picture's top-left corner, in device pixels of the control.
    QPoint pictureOrigin() const;
    // The control's rectangle that covers a rectangle of the picture.
    QRect controlRect(const Rect& picture) const;
    QRect frameArea(const Rect& block) const;

    Canvas canvas_;
    QRegion unpainted_; // changed by drawing, in the control's coordinates
    std::optional<Rect> focusFrame_;
};

} // namespace zuv
