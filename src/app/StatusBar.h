// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

namespace zuv {

struct StatusPanel {
    enum class Bevel { None, Lowered };
    enum class Style { Text, OwnerDraw };

    int width = 50;
    Bevel bevel = Bevel::Lowered;
    Style style = Style::Text;
    QString text;
    // What a screen reader calls the panel while it shows no text.
    QString accessibleName;
};

// The drawing surface handed to an owner-drawn panel: the bar's font and a
// solid button-face brush, prepared anew for every call.
class PanelCanvas {
public:
    PanelCanvas(QPainter& painter, const QFont& font);

    void setFontBold(bool on) { font_.setBold(on); }
    void setFontItalic(bool on) { font_.setItalic(on); }
    void setFontPointSize(int points) { font_.setPointSize(points); }
    void setFontColour(QColor c) { fontColour_ = c; }
    void setBrushClear() { brushClear_ = true; }
    const QFont& font() const { return font_; }
    // Draws text with the top-left corner of its cell at (x, y); with a clear
    // brush no background is painted behind it.
    void textOut(int x, int y, const QString& text);

private:
    QPainter& painter_;
    QFont font_;
    QColor fontColour_;
    bool brushClear_ = false;
};

// A status bar in panel mode: panels laid out from the left, the last one
// reaching the right end of the bar at every width; owner-drawn panels are
// painted by the onDrawPanel handler.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    std::vector<StatusPanel>& panels() { return panels_; }
    StatusPanel& panel(int index) { return panels_.at(std::size_t(index)); }
    // Repaints the panel only when its text changes.
    void setPanelText(int index, const QString& text);
    // The panel's rectangle in the bar's coordinates, inside its border.
    QRect panelRect(int index) const;
    // What a screen reader announces for the panel: its text, or its
    // accessible name while it has none.
    QString panelAccessibleText(int index) const;

    std::function<void(StatusBar*, StatusPanel*, const QRect&, PanelCanvas&)> onDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect panelExtent(int index) const;

    friend class PanelAccessible;
    friend class StatusBarAccessible;
    std::vector<StatusPanel> panels_;
    mutable std::vector<unsigned> accessibleIds_; // one per panel, made when asked for
};

} // namespace zuv
