// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace zuv {

// Held while the application object is built. When Qt can open no display
// (no X server or Wayland compositor reachable, or none named), Qt ends the
// program with an abort and a hint to reinstall it; under this guard the
// program instead says plainly that it needs a graphical session and ends
// with status 1. Qt's own start-up warnings are held back meanwhile: the
// reason among them goes into that message, and the rest are passed on
// unchanged once the application stands.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // Puts Qt's message handling back as it was and passes the held
    // messages on. The destructor does it too.
    void release();

    // The text printed when no display could be opened; `reason` is Qt's
    // first warning about it, if any.
    static QString noDisplayMessage(const QString& reason);

private:
    struct Held {
        QtMsgType type;
        QString category;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_;
    std::vector<Held> held_;
    bool released_ = false;
};

} // namespace zuv
