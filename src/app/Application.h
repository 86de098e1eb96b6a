// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <exception>
#include <string>
#include <utility>

namespace zuv {

class Platform;

// The program file's name without its extension, first letter upper case and
// the rest lower case: the caption of the error report.
QString applicationTitle(const std::string& programFilePath);

// The text the error report shows for the exception in flight.
QString errorMessageOf(std::exception_ptr error);

// An error met while reading a file, thrown with std::throw_with_nested
// around the error itself: the report shows that error's own text, and the
// file's name on a line of its own under it.
class ErrorInFile : public std::exception {
public:
    explicit ErrorInFile(std::string file) : file_(std::move(file)) {}
    const std::string& file() const { return file_; }
    const char* what() const noexcept override { return file_.c_str(); }

private:
    std::string file_;
};

// The application object and its error report. Every place where Qt calls
// into the game (menu commands, mouse presses, the timer, activation,
// owner-drawn panels) runs the handler through reportingErrors, so an error
// ends that handler, is shown in the report, and the program goes on with
// the next event: no exception ever unwinds through Qt's own code, which
// would leak or corrupt its event delivery. The event dispatch below catches
// whatever might still escape, as a last resort.
class Application : public QApplication {
public:
    Application(int& argc, char** argv, Platform& platform);

    bool notify(QObject* receiver, QEvent* event) override;

    // The platform whose message box shows the error report.
    void setPlatform(Platform& platform) { platform_ = &platform; }

    // Shows the error report for the exception in flight.
    void reportError(std::exception_ptr error);

    // Loads Qt's own Hungarian texts so that standard dialogs speak
    // Hungarian, whatever the system's language; false when Qt's Hungarian
    // translations are not installed (the dialogs then keep Qt's English).
    bool installHungarianTranslations();

private:
    Platform* platform_;
};

// Runs `handler`; an error raised in it goes to the error report of the
// running Application, if there is one, and is otherwise rethrown (a test
// that calls a handler directly sees the error itself).
template <typename F> void reportingErrors(F&& handler);

} // namespace zuv

#include "Application.inl"
