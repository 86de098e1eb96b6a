// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameFiles.h"

#include <QFile>
#include <QStandardPaths>
#include <cstdio>

namespace zuv {

std::string gameFilesFolder() {
    // The generic folder with a fixed name, so the folder is the same
    // whatever the program file is called (the tests' binaries included).
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QFile::encodeName(data + QStringLiteral("/zuvendel")).toStdString();
}

void noteGameFileProblem(const std::string& note) {
    if (!note.empty())
        std::fprintf(stderr, "zuvendel: %s\n", note.c_str());
}

} // namespace zuv
