#pragma once

#include "board/Canvas.h"

#include <QRegion>
#include <QWidget>
#include <functional>

namespace zuv {

// The picture control: shows the bitmap of its canvas, sizes itself to every
// picture of positive width and height it is given, centres the picture
// within its bounds, and reports mouse-button presses (double clicks
// included, as one more press) in its own coordinates, which are the
// picture's pixels once it has sized itself.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // Takes the picture (the control's own copy) and, when it has a positive
    // size, becomes exactly as large as it.
    void setPicture(Bitmap picture);

    // The control's immediate repaint: paints at once what drawing on the
    // canvas changed since the last paint, and nothing else (QWidget's own
    // repaint() would paint the whole control). The handlers call it where
    // the picture must be on screen before a pause.
    void repaintChanges();

    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint pictureOrigin() const;

    Canvas canvas_;
    QRegion unpainted_; // changed by drawing, in the control's coordinates
};

} // namespace zuv
