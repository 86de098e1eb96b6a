// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QFont>

namespace zuv {

// The real platform, on Qt and the C library.
class QtPlatform : public Platform {
public:
    uint32_t tickCount() override;
    void sleep(uint32_t milliseconds) override;
    int messageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned flags) override;
    uint32_t utcMillisecondsOfDay() override;
    QSize screenSize() override;
    int screenBitsPerPixel() override;
    QRect availableArea(const QScreen* screen) override;
    std::string programFilePath() override;
    void awaitWindowSize(QWidget* window) override;
    void showDialog(QDialog* dialog) override;
    QMargins frameMargins(QWidget* window) override;
    void dropQueuedInput() override;
};

// Delivers the events queued so far, dropping every mouse, key, wheel,
// touch and drop event among them.
void discardQueuedInput();

// The least width of a message box whose title is `caption`, so that a
// window manager's title bar shows it whole beside its buttons.
int messageBoxLeastWidth(const QString& caption, const QFont& font);

// A screen's available area in device pixels, as Qt reports it.
QRect deviceAvailableArea(const QScreen& screen);

// Qt's labels don't break lines at a bare carriage return; the game's
// messages use them as line breaks, so they are shown as line feeds.
QString withLineFeeds(QString text);

} // namespace zuv
