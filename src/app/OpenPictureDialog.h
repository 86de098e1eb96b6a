// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

namespace zuv {

// The open-picture dialog: Qt's own file dialog with the game's three
// filters, a fourth of every picture the game reads ("Minden kép"), and a
// preview pane beside the file list. It opens at the folder it is given, on
// "Minden kép" or the filter chosen last, and remembers the file chosen
// last; it accepts
// typed names of files that do not exist (the caller checks).
class OpenPictureDialog final : public PictureChooser {
public:
    std::optional<std::string> choose(QWidget* owner, const std::string& initialFolder) override;
    int filter() const override { return lastFilter_; }
    // An index past the filters changes nothing.
    void setFilter(int index) override;

    // "Minden kép": every picture the game reads, the filter it opens on
    // until the player chooses another.
    static constexpr int kAllPicturesFilter = 3;

    // The filters as Qt writes them, in the order of the game's filter text
    // "Képek (*.bmp;*.jpg)|*.bmp;*.jpg|Biképek (*.bmp)|*.bmp|JPG fájlok|*.jpg",
    // then "Minden kép" with the patterns of every format the game reads.
    static QStringList nameFilters();

private:
    int lastFilter_ = kAllPicturesFilter; // index into nameFilters()
    QString lastFile_;
};

} // namespace zuv
