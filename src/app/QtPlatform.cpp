// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPlatform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace zuv {

uint32_t QtPlatform::tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void QtPlatform::sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// A question box that only its buttons answer: it has no Cancel, so Escape
// and the window's close button do nothing, as in the system's Yes/No box.
class AnswerOnlyBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
    void reject() override {}
};
} // namespace

QString withLineFeeds(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int QtPlatform::messageBox(QWidget* owner, const QString& text, const QString& caption,
                           unsigned flags) {
    const bool yesNo = (flags & 0x0F) == kMbYesNo;
    std::unique_ptr<QMessageBox> made =
        yesNo ? std::make_unique<AnswerOnlyBox>(owner) : std::make_unique<QMessageBox>(owner);
    QMessageBox& box = *made;
    box.setWindowTitle(caption);
    box.setText(withLineFeeds(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon((flags & kMbIconError)         ? QMessageBox::Critical
                : (flags & kMbIconInformation) ? QMessageBox::Information
                                               : QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
}

namespace {
// While the game waits for its window's size, a drop would start a load
// inside the load: it is refused, as while a dialog is open.
class RefuseDrops : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};
} // namespace

void QtPlatform::awaitWindowSize(QWidget* window) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Elsewhere the size is the window's once asked for (offscreen) or the
    // window's own choice (Wayland).
    if (!handle || !window->isVisible() || !x11 || !x11->connection())
        return;
    // A maximised or minimised window keeps the size the window manager gives it.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = xcb_window_t(handle->winId());
    const QSize wanted = (QSizeF(handle->size()) * handle->devicePixelRatio()).toSize();
    const auto hasSize = [&] {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        const bool there =
            reply && reply->width == wanted.width() && reply->height == wanted.height();
        std::free(reply);
        return there;
    };
    RefuseDrops filter;
    qApp->installEventFilter(&filter);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!hasSize() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The configure and expose events of the new size, so the window knows it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&filter);
}

uint32_t QtPlatform::utcMillisecondsOfDay() {
    return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

QSize QtPlatform::screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(1024, 768);
    // Qt gives the screen in logical pixels; the game measures in the
    // picture's units, which are device pixels.
    const QSizeF device = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    return QSize(int(std::lround(device.width())), int(std::lround(device.height())));
}

int QtPlatform::screenBitsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}

QRect deviceAvailableArea(const QScreen& screen) {
    const qreal ratio = screen.devicePixelRatio();
    const QRect a = screen.availableGeometry();
    return QRect(QPoint(int(std::lround(a.x() * ratio)), int(std::lround(a.y() * ratio))),
                 QSize(int(std::lround(a.width() * ratio)), int(std::lround(a.height() * ratio))));
}

QRect QtPlatform::availableArea(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(QPoint(0, 0), QSize(1024, 768));
    return deviceAvailableArea(*screen);
}

std::string QtPlatform::programFilePath() {
    // The link's bytes as they are: a folder name that is no UTF-8 would not
    // survive a trip through QString.
    std::string path(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            break;
        if (std::size_t(n) < path.size()) {
            path.resize(std::size_t(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
    const QString qt = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return QFile::encodeName(qt).toStdString();
}

void QtPlatform::showDialog(QDialog* dialog) {
    dialog->exec();
}

} // namespace zuv
