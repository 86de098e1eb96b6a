// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "Platform.h"
#include "board/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <new>

namespace zuv {

// Turns exceptions that reach event delivery into message boxes, and switches Qt to Hungarian. An
// exception caught in notify goes to reportError, which takes the body text from errorMessageOf
// and the caption from the program's path, then hands both to the platform's message box. The
// platform is held by pointer and not owned, so it must outlive its use here.
QString applicationTitle(const std::string& programFilePath) {
    // Only the last extension is dropped: "KIRAKO.v2.exe" becomes "Kirako.v2".
    const QString name =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(programFilePath))).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString errorMessageOf(std::exception_ptr error) {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const ErrorInFile& e) {
        // std::throw_with_nested throws an object that is also a std::nested_exception; an
        // ErrorInFile thrown plainly fails this cast and gets the fixed text. Nested files
        // recurse, so the innermost error comes first and the outermost file name last.
        const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
        const QString first = nested && nested->nested_ptr() ? errorMessageOf(nested->nested_ptr())
                                                             : QStringLiteral("Unknown error.");
        return first + QLatin1Char('\n') + QFile::decodeName(QByteArray::fromStdString(e.file()));
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, its base, which would otherwise catch it.
        message = kOutOfMemory;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // File names in messages are the file system's bytes.
    return QFile::decodeName(QByteArray::fromStdString(errorReportText(message)));
}

Application::Application(int& argc, char** argv, Platform& platform)
    : QApplication(argc, argv), platform_(&platform) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception());
        // The receiver's own result is lost with the exception, so the event counts as handled.
        return true;
    }
}

void Application::reportError(std::exception_ptr error) {
    // Showing the report must not raise another error into the event loop.
    try {
        platform_->messageBox(activeWindow(), errorMessageOf(error),
                              applicationTitle(platform_->programFilePath()), kMbOk | kMbIconError);
    } catch (...) {
    }
}

bool Application::installHungarianTranslations() {
    // Hungarian whatever the system's language: Qt's own texts, and the
    // numbers and dates its dialogs show.
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    // Set before the load, so it holds even when this returns false.
    QLocale::setDefault(hungarian);
    auto* translator = new QTranslator(this);
    if (!translator->load(hungarian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

} // namespace zuv
