// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QDialog;
class QScreen;
class QWidget;

namespace zuv {

// Message box flags and answers, with the values of the Windows message box
// whose behaviour the game keeps.
enum MessageBoxFlags : unsigned {
    kMbOk = 0x00,
    kMbYesNo = 0x04,
    kMbIconError = 0x10,
    kMbIconInformation = 0x40,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdYes = 6, kIdNo = 7 };

// Everything the game asks of the system: the clock, pauses, message boxes
// and the facts of the screen and the running program. The game calls these
// and nothing else, so tests substitute a fake and never wait.
class Platform {
public:
    virtual ~Platform() = default;

    // Milliseconds since some fixed moment, wrapping at 2^32.
    virtual uint32_t tickCount() = 0;
    // Blocks the user-interface thread: no input and no repainting meanwhile.
    virtual void sleep(uint32_t milliseconds) = 0;
    // A modal message box; returns one of MessageBoxAnswer.
    virtual int messageBox(QWidget* owner, const QString& text, const QString& caption,
                           unsigned flags) = 0;
    // The time of day in UTC, in milliseconds since midnight: 0 … 86 399 999.
    virtual uint32_t utcMillisecondsOfDay() = 0;
    // Width and height of the primary screen in device pixels (the units of
    // a picture's pixels, also on a high-resolution screen), and its colour
    // depth.
    virtual QSize screenSize() = 0;
    virtual int screenBitsPerPixel() = 0;
    // The part of a screen that windows may take, what its panels and docks
    // leave (the primary screen's for none), in device pixels: logical
    // position and size times the screen's pixel ratio.
    virtual QRect availableArea(const QScreen* screen) = 0;
    // The running program file's full, real path.
    virtual std::string programFilePath() = 0;
    // After the window was given a new size: waits, half a second at most,
    // until the window system has given it that size (a window manager may
    // take its time), handling only the window's own geometry and paint
    // events meanwhile; input waits for the event loop.
    virtual void awaitWindowSize(QWidget* window) = 0;
    // Shows one of the game's own dialogs (the best times, the rules, the
    // about box) modally, until the player closes it.
    virtual void showDialog(QDialog* dialog) = 0;
    // The frame the window system puts around the window (logical pixels),
    // also before the window is first shown, so the first picture can be
    // fitted while the window is still hidden; none where no one frames it.
    virtual QMargins frameMargins(QWidget* window) = 0;
    // Delivers what the window system has queued for the program, except
    // input: clicks and keys made while the board could not be seen (during
    // a pause) are dropped instead of being played afterwards.
    virtual void dropQueuedInput() = 0;
};

// The open-picture dialog.
class PictureChooser {
public:
    virtual ~PictureChooser() = default;
    // Shows the dialog modally, opened at `initialFolder`; the chosen file's
    // full name, or nothing when the user cancels or it cannot be shown.
    virtual std::optional<std::string> choose(QWidget* owner, const std::string& initialFolder) = 0;
    // The filter the dialog opens on, which the player's choice in it
    // replaces: an index into its filters.
    virtual int filter() const = 0;
    virtual void setFilter(int index) = 0;
};

} // namespace zuv
