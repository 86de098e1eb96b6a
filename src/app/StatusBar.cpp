// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <qdrawutil.h>

namespace zuv {

// The status bar to a screen reader: a status bar whose children are its
// panels, each a static text named by what it shows, so that the elapsed
// time and the swap count are read out and their changes announced.
class PanelAccessible : public QAccessibleInterface {
public:
    PanelAccessible(StatusBar* bar, int index) : bar_(bar), index_(index) {}

    // The QPointer turns null when the bar is destroyed, and the panel list may have become
    // shorter since this object was made.
    bool isValid() const override { return bar_ && index_ < int(bar_->panels().size()); }
    // A panel is no QObject, so window() and parent() go through the bar, and events about a panel
    // must be built from its interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? bar_->panelAccessibleText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // Screen readers expect screen coordinates, while panelExtent() gives the bar's own.
        const QRect r = bar_->panelExtent(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

private:
    QPointer<StatusBar> bar_;
    int index_;
};

class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    int childCount() const override { return int(bar()->panels().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made in panel order up to the one asked for, so that an id's place in the
        // list is its panel's index: asking first for child 2 registers 0, 1 and 2. Later calls
        // return the same objects, which lets indexOfChild() compare pointers.
        auto& ids = bar()->accessibleIds_;
        while (int(ids.size()) <= index)
            ids.push_back(QAccessible::registerAccessibleInterface(
                new PanelAccessible(bar(), int(ids.size()))));
        return QAccessible::accessibleInterface(ids[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

private:
    StatusBar* bar() const { return static_cast<StatusBar*>(widget()); }
};

namespace {
QAccessibleInterface* statusBarAccessible(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<StatusBar*>(object))
        return new StatusBarAccessible(bar);
    return nullptr;
}
} // namespace

// The text colour starts as the painter's pen, so the pen has to be set before the canvas is made.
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
    // drawText() at a point takes the baseline, so the ascent is added to the top: with y 4 and an
    // ascent of 11, the baseline lies at 15.
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    // A static local runs its initialiser once, so the factory is installed a single time however
    // many bars are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusBarAccessible);
        return true;
    }();
    (void)factoryInstalled;
    // paintEvent() paints no background itself; this fill is what removes a panel's old text
    // before the new one is drawn.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

// The registered interfaces sit in Qt's accessibility cache, not among the bar's children, so they
// have to be deleted by id.
StatusBar::~StatusBar() {
    for (unsigned id : accessibleIds_)
        QAccessible::deleteAccessibleInterface(id);
}

void StatusBar::setPanelText(int index, const QString& text) {
    StatusPanel& p = panel(index);
    if (p.text == text)
        return;
    p.text = text;
    update(panelExtent(index));
    // A panel beyond the end of the list was never asked for by a screen reader and has no
    // interface to announce.
    if (QAccessible::isActive() && std::size_t(index) < accessibleIds_.size()) {
        QAccessibleEvent changed(
            QAccessible::accessibleInterface(accessibleIds_[std::size_t(index)]),
            QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString StatusBar::panelAccessibleText(int index) const {
    const StatusPanel& p = panels_.at(std::size_t(index));
    // Text of nothing but spaces counts as none, so the accessible name is announced instead.
    const QString shown = p.text.trimmed();
    return shown.isEmpty() ? p.accessibleName : shown;
}

// The panel's full share of the bar, border and gap included. With widths 50, 80 and 50 in a bar
// 300 wide, the last panel covers x 130 to 299. In a bar 100 wide, its right end is held at its
// left edge, which gives an empty rectangle instead of a negative width.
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
    // A first panel 50 wide covers x 0 to 49, so its rectangle ends at 47 and leaves 48 and 49 as
    // the gap.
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
            // Without a handler an owner-drawn panel shows its bevel alone.
            if (onDrawPanel) {
                // Keeps the brush and pen set for the handler from reaching the panels painted
                // after it.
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
        // The inset keeps the text off the one-pixel bevel.
        painter.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, p.text);
    }
}

} // namespace zuv
