// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPlatform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>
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

int messageBoxLeastWidth(const QString& caption, const QFont& font) {
    // The window manager's title font is unknown: a bold face half again
    // as large, and room for its icon and buttons beside the title.
    QFont title = font;
    title.setBold(true);
    if (title.pixelSize() > 0)
        title.setPixelSize(title.pixelSize() * 3 / 2);
    else
        title.setPointSizeF(title.pointSizeF() * 1.5);
    const QFontMetrics metrics(title);
    return metrics.horizontalAdvance(caption) + 8 * metrics.height();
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
    // A short text would make a box too narrow for its title ("Zu… del"):
    // QMessageBox keeps its own size, so a spacer across it holds it open.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxLeastWidth(caption, box.font()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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

// A drag or a drop: one while the game waits would start a load inside
// whatever it waits for.
bool isDragOrDrop(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// Whatever reaches the program as input: mouse, keys, wheel, touch, tablet,
// context menu, and drags and drops.
bool isInput(QEvent::Type type) {
    static constexpr QEvent::Type kInput[] = {
        QEvent::MouseButtonPress,
        QEvent::MouseButtonRelease,
        QEvent::MouseButtonDblClick,
        QEvent::MouseMove,
        QEvent::NonClientAreaMouseButtonPress,
        QEvent::NonClientAreaMouseButtonRelease,
        QEvent::NonClientAreaMouseButtonDblClick,
        QEvent::KeyPress,
        QEvent::KeyRelease,
        QEvent::ShortcutOverride,
        QEvent::Shortcut,
        QEvent::Wheel,
        QEvent::TouchBegin,
        QEvent::TouchUpdate,
        QEvent::TouchEnd,
        QEvent::TouchCancel,
        QEvent::TabletPress,
        QEvent::TabletRelease,
        QEvent::ContextMenu,
    };
    return std::find(std::begin(kInput), std::end(kInput), type) != std::end(kInput) ||
           isDragOrDrop(type);
}

// While it lives, the application's events that `dropped` names go nowhere.
class InputDropper : public QObject {
public:
    explicit InputDropper(bool (*dropped)(QEvent::Type)) : dropped_(dropped) {
        qApp->installEventFilter(this);
    }
    ~InputDropper() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return dropped_(e->type()); }

private:
    bool (*dropped_)(QEvent::Type);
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
    // Mouse and keys wait in the queue (they are excluded below); a drop
    // is refused, as while a dialog is open.
    const InputDropper refuseDrops(isDragOrDrop);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!hasSize() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The configure and expose events of the new size, so the window knows it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Up to `count` 32-bit values of a window's property of the given type.
std::vector<uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                 xcb_atom_t type, uint32_t count) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The frame an X11 window manager will put around a window that is not yet
// mapped: asked for with _NET_REQUEST_FRAME_EXTENTS, where the window manager
// offers it, and waited for a fifth of a second at most.
std::optional<QMargins> requestedFrame(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    const std::vector<uint32_t> supported =
        property32(connection, root, internAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (request == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end())
        return QMargins(); // no window manager, or one that can't say
    const auto id = xcb_window_t(window->winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        const std::vector<uint32_t> e = property32(connection, id, extents, XCB_ATOM_CARDINAL, 4);
        if (e.size() == 4) {
            // Left, right, top, bottom, in device pixels.
            const qreal ratio = window->windowHandle()->devicePixelRatio();
            const auto logical = [ratio](uint32_t d) { return int(std::lround(d / ratio)); };
            return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
        }
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

QMargins QtPlatform::frameMargins(QWidget* window) {
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    if (std::optional<QMargins> x11 = requestedFrame(window))
        return *x11;
    // Elsewhere what the platform knows before the window shows, if anything.
    window->winId();
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

void discardQueuedInput() {
    const InputDropper dropper(isInput);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::dropQueuedInput() {
    discardQueuedInput();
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
