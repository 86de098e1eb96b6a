// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedChoices.h"

#include "GameFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <optional>

namespace zuv {

namespace {

// Written by write() and demanded by choicesIn(): a file with another number, or with none, counts
// as not the game's.
constexpr int kVersion = 1;
// The only levels accepted from the file. 0, meaning none chosen, is not among them, because
// write() leaves the key out in that case.
constexpr std::array kLevels = {18, 10, 8, 4, 1};
constexpr int kFilters = 4;

const QString kVersionKey = QStringLiteral("version");
const QString kLevelKey = QStringLiteral("level");
const QString kFolderKey = QStringLiteral("dialog/folder");
const QString kFilterKey = QStringLiteral("dialog/filter");

// Goes through the text form, since an INI file gives plain values back as strings. A missing key
// turns into an empty string, so it yields nullopt just as "8x" does.
std::optional<int> wholeNumber(const QVariant& value) {
    bool ok = false;
    const int n = value.toString().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The choices the file holds, or why it is not the game's.
std::optional<Choices> choicesIn(QSettings& settings, QString& problem) {
    if (settings.status() != QSettings::NoError) {
        problem = QStringLiteral("not a settings file");
        return std::nullopt;
    }
    // An empty optional never equals a number, so a missing or unreadable version is refused here
    // too.
    if (wholeNumber(settings.value(kVersionKey)) != kVersion) {
        problem = QStringLiteral("not of this version of the game");
        return std::nullopt;
    }
    Choices c;
    // An absent key keeps the default from Choices; a key that is present but wrong rejects the
    // whole file.
    if (settings.contains(kLevelKey)) {
        const std::optional<int> level = wholeNumber(settings.value(kLevelKey));
        if (!level || std::find(kLevels.begin(), kLevels.end(), *level) == kLevels.end()) {
            problem = QStringLiteral("no such level");
            return std::nullopt;
        }
        c.level = *level;
    }
    if (settings.contains(kFilterKey)) {
        const std::optional<int> filter = wholeNumber(settings.value(kFilterKey));
        // Valid filters run from 0 to 3; the -1 for none is never written, so it is refused when
        // found.
        if (!filter || *filter < 0 || *filter >= kFilters) {
            problem = QStringLiteral("no such filter");
            return std::nullopt;
        }
        c.filter = *filter;
    }
    if (settings.contains(kFolderKey)) {
        const QVariant folder = settings.value(kFolderKey);
        // write() stores the folder as a QByteArray, which QSettings marks as such in the file. A
        // plain string comes back as a QString and is refused.
        if (folder.typeId() != QMetaType::QByteArray) {
            problem = QStringLiteral("a folder that is no folder name");
            return std::nullopt;
        }
        c.folder = folder.toByteArray().toStdString();
    }
    return c;
}

QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

RememberedChoices::RememberedChoices(QString file) : file_(std::move(file)) {}

QString RememberedChoices::defaultFile() {
    // A fixed folder and name, whatever the program file is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zuvendel/zuvendel.conf");
}

Choices RememberedChoices::read() {
    // No file is the ordinary first start, so the defaults are returned without a note.
    if (!QFileInfo(file_).isFile())
        return {};
    QString problem;
    std::optional<Choices> choices;
    {
        // The inner block ends this object before the file is renamed below.
        QSettings settings(file_, QSettings::IniFormat);
        choices = choicesIn(settings, problem);
    }
    if (choices)
        return *choices;
    const QString aside = file_ + QStringLiteral(".damaged-") + stamp();
    // QFile::rename does not overwrite, so when the target name is taken the file stays put and
    // the note says so.
    const bool moved = QFile::rename(file_, aside);
    noteGameFileProblem(
        QFile::encodeName(file_).toStdString() + ": " + problem.toStdString() +
        (moved ? "; kept as " + QFile::encodeName(aside).toStdString() : "; left where it is") +
        " and ignored");
    return {};
}

bool RememberedChoices::write(const Choices& choices) {
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSettings settings(file_, QSettings::IniFormat);
    // Choices at their defaults are skipped below, so without this their earlier values would
    // survive in the file.
    settings.clear();
    settings.setValue(kVersionKey, kVersion);
    if (choices.level != 0)
        settings.setValue(kLevelKey, choices.level);
    if (!choices.folder.empty())
        settings.setValue(kFolderKey, QByteArray::fromStdString(choices.folder));
    if (choices.filter >= 0)
        settings.setValue(kFilterKey, choices.filter);
    // Writes now instead of in the destructor, so that status() can report a failed write.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    noteGameFileProblem(QFile::encodeName(file_).toStdString() +
                        ": the settings could not be written");
    return false;
}

} // namespace zuv
