#include "QtPlatform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <chrono>
#include <cmath>
#include <thread>
#include <time.h>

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

QString withLineFeeds(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int QtPlatform::messageBox(QWidget* owner, const QString& text, const QString& caption,
                           unsigned flags) {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(withLineFeeds(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon((flags & kMbIconError)         ? QMessageBox::Critical
                : (flags & kMbIconInformation) ? QMessageBox::Information
                                               : QMessageBox::NoIcon);
    if ((flags & 0x0F) == kMbYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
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
    const QString path = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return path.toStdString();
}

} // namespace zuv
