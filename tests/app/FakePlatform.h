// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Platform.h"
#include "app/QtPlatform.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zuv::test {

// A platform that never waits: the clock moves only when a test (or a
// pause) moves it, message boxes answer from a queue, and every call is
// recorded.
class FakePlatform : public Platform {
public:
    struct Box {
        QString text, caption;
        unsigned flags;
        bool ownedByWindow;
    };

    uint32_t tick = 1000;
    std::vector<uint32_t> sleeps;
    std::function<void()> onSleep;      // runs during each pause
    std::function<void()> onMessageBox; // runs while a message box is up
    std::vector<Box> boxes;
    std::deque<int> answers; // kIdYes / kIdNo …; kIdOk when empty
    uint32_t timeOfDay = 12345678;
    QSize screen{1920, 1080};
    int bitsPerPixel = 24;
    // The primary screen's available area, device pixels; all of `screen`
    // when unset. Other screens have what Qt says of them.
    std::optional<QRect> available;
    std::string programPath = "/nonexistent/zuvendel";
    std::vector<QSize> sizeWaits; // the window's size at each wait for it
    // The game's own dialogs, by title, in the order shown; onDialog sees
    // each one while it would be up (it is never run: it closes at once).
    std::vector<QString> dialogs;
    std::function<void(QDialog*)> onDialog;
    QMargins frame;                     // the window system's frame, known before the window shows
    std::optional<QMargins> shownFrame; // once it shows; unset: what Qt reports
    int inputDrops = 0;                 // times queued input was dropped

    uint32_t tickCount() override { return tick; }
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep();
        tick += ms;
    }
    int messageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned flags) override {
        boxes.push_back({text, caption, flags, owner != nullptr});
        if (onMessageBox)
            onMessageBox();
        if (answers.empty())
            return kIdOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    uint32_t utcMillisecondsOfDay() override { return timeOfDay; }
    QSize screenSize() override { return screen; }
    int screenBitsPerPixel() override { return bitsPerPixel; }
    QRect availableArea(const QScreen* s) override {
        if (s && s != QGuiApplication::primaryScreen())
            return deviceAvailableArea(*s);
        return available.value_or(QRect(QPoint(0, 0), screen));
    }
    std::string programFilePath() override { return programPath; }
    void awaitWindowSize(QWidget* window) override;
    void showDialog(QDialog* dialog) override {
        dialogs.push_back(dialog->windowTitle());
        if (onDialog)
            onDialog(dialog);
    }
    QMargins frameMargins(QWidget* window) override {
        if (!window->isVisible())
            return frame;
        return shownFrame ? *shownFrame : QtPlatform().frameMargins(window);
    }
    // As the real platform does: the test's queued events are really dropped.
    void dropQueuedInput() override {
        ++inputDrops;
        discardQueuedInput();
    }
};

inline void FakePlatform::awaitWindowSize(QWidget* window) {
    sizeWaits.push_back(window->size());
}

// The open-picture dialog, answered from a queue; cancels when it runs dry.
class FakeChooser : public PictureChooser {
public:
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> openedAt;
    int shownFilter = 3; // "Minden kép", as the real dialog opens
    int filter() const override { return shownFilter; }
    void setFilter(int index) override { shownFilter = index; }

    std::optional<std::string> choose(QWidget*, const std::string& initialFolder) override {
        openedAt.push_back(initialFolder);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace zuv::test
