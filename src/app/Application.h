#pragma once

#include <QApplication>
#include <exception>
#include <string>

namespace zuv {

class Platform;

// The program file's name without its extension, first letter upper case and
// the rest lower case: the caption of the error report.
QString applicationTitle(const std::string& programFilePath);

// The text the error report shows for the exception in flight.
QString errorMessageOf(std::exception_ptr error);

// The application object. Its event dispatch is the one place where errors
// raised in handlers end: each is shown in the error report, and the program
// goes on with the next event. No exception ever crosses Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv, Platform& platform);

    bool notify(QObject* receiver, QEvent* event) override;

    // The platform whose message box shows the error report.
    void setPlatform(Platform& platform) { platform_ = &platform; }

    // Shows the error report for the exception in flight.
    void reportError(std::exception_ptr error);

    // Loads Qt's own Hungarian texts so that standard dialogs speak Hungarian.
    void installHungarianTranslations();

private:
    Platform* platform_;
};

// Runs `handler`; an error raised in it goes to the error report of the
// running Application, if there is one, and is otherwise rethrown.
template <typename F> void reportingErrors(F&& handler);

} // namespace zuv

#include "Application.inl"
