// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace zuv {

// What the game remembers of the player's choices from one run to the next:
// the level, and the folder and filter the open dialog showed last.
struct Choices {
    int level = 0;      // the largest block side; 0 when none was chosen
    std::string folder; // the file system's bytes; empty when none
    int filter = -1;    // index into the open dialog's filters; -1 when none
    friend bool operator==(const Choices&, const Choices&) = default;
};

// The choices in a QSettings file: zuvendel/zuvendel.conf in the XDG config
// folder ($XDG_CONFIG_HOME, else ~/.config). Qt writes it through a new file
// and a rename. A file that is damaged or not the game's is moved aside to
// NAME.damaged-YYYYMMDD-HHMMSS, with a note on standard error, and the game
// starts as on a player's first start.
class RememberedChoices {
public:
    explicit RememberedChoices(QString file = defaultFile());
    static QString defaultFile();

    const QString& file() const { return file_; }
    Choices read();
    // False, with a note on standard error, when it could not be written;
    // the game goes on.
    bool write(const Choices& choices);

private:
    QString file_;
};

} // namespace zuv
