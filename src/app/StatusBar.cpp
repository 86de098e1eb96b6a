#include "StatusBar.h"

#include <QPainter>
#include <qdrawutil.h>

namespace zuv {

PanelCanvas::PanelCanvas(QPainter& painter, const QFont& font)
    : painter_(painter), font_(font), fontColour_(painter.pen().color()) {}

void PanelCanvas::textOut(int x, int y, const QString& text) {
    painter_.save();
    painter_.setFont(font_);
    const QFontMetrics metrics(font_);
    if (!brushClear_)
        painter_.fillRect(QRect(QPoint(x, y), metrics.size(Qt::TextSingleLine, text)),
                          painter_.brush());
    painter_.setPen(fontColour_);
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void StatusBar::setPanelText(int index, const QString& text) {
    StatusPanel& p = panel(index);
    if (p.text == text)
        return;
    p.text = text;
    update(panelExtent(index));
}

QRect StatusBar::panelExtent(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_[std::size_t(i)].width;
    const bool last = index == int(panels_.size()) - 1;
    const int right = last ? std::max(width(), left) : left + panels_[std::size_t(index)].width;
    return QRect(QPoint(left, 0), QPoint(right - 1, height() - 1));
}

QRect StatusBar::panelRect(int index) const {
    // Panels sit 2 pixels below the bar's top edge, with a 2-pixel gap between
    // neighbours.
    const QRect e = panelExtent(index);
    return QRect(QPoint(e.left(), e.top() + 2), QPoint(e.right() - 2, e.bottom()));
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < int(panels_.size()); ++i) {
        StatusPanel& p = panels_[std::size_t(i)];
        const QRect r = panelRect(i);
        if (!r.isValid())
            continue; // a bar narrower than its panels
        if (p.bevel == StatusPanel::Bevel::Lowered)
            qDrawShadePanel(&painter, r, palette(), true, 1);
        if (p.style == StatusPanel::Style::OwnerDraw) {
            if (onDrawPanel) {
                painter.save();
                painter.setBrush(palette().button());
                painter.setPen(palette().color(QPalette::WindowText));
                PanelCanvas canvas(painter, font());
                onDrawPanel(this, &p, r, canvas);
                painter.restore();
            }
            continue;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, p.text);
    }
}

} // namespace zuv
