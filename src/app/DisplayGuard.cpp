// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayGuard.h"

#include <cstdio>
#include <cstdlib>

namespace zuv {

namespace {

// Qt's start-up runs on this one thread, so one guard at a time, unlocked.
DisplayGuard* active = nullptr;
QtMessageHandler outside = nullptr; // the handler in place before the guard

// Qt's fatal message when it could start none of the platforms it tried.
bool isNoPlatform(QtMsgType type, const QString& text) {
    return type == QtFatalMsg && text.contains(QLatin1String("platform plugin"));
}

} // namespace

DisplayGuard::DisplayGuard() {
    active = this;
    previous_ = qInstallMessageHandler(&DisplayGuard::handle);
    outside = previous_;
}

DisplayGuard::~DisplayGuard() {
    release();
}

void DisplayGuard::release() {
    if (released_)
        return;
    released_ = true;
    qInstallMessageHandler(previous_);
    active = nullptr;
    for (const Held& m : held_) {
        const QByteArray category = m.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        previous_(m.type, context, m.text);
    }
    held_.clear();
}

QString DisplayGuard::noDisplayMessage(const QString& reason) {
    QString message = QStringLiteral(
        "Zuvendel kirakó needs a graphical session (X11 or Wayland) and could not open a "
        "window on one");
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message + QLatin1Char('\n');
}

void DisplayGuard::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayGuard* guard = active;
    if (!guard) // a message from another thread, caught up in the release
        return outside(type, context, text);
    if (isNoPlatform(type, text)) {
        // The first warning names what failed ("could not connect to
        // display :1"); Qt's own closing text would only mislead.
        QString reason;
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            reason = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
        for (const Held& m : guard->held_)
            if (reason.isEmpty() && m.type == QtWarningMsg)
                reason = m.text;
        std::fputs(noDisplayMessage(reason).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // Qt is half built: end here without running its destructors.
        std::_Exit(1);
    }
    if (type == QtFatalMsg)
        return guard->previous_(type, context, text);
    guard->held_.push_back(
        {type, QString::fromUtf8(context.category ? context.category : ""), text});
}

} // namespace zuv
