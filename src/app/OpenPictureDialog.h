#pragma once

#include "Platform.h"

#include <QString>

namespace zuv {

// The open-picture dialog: Qt's own file dialog with the game's three
// filters. It remembers the filter and file chosen last and accepts typed
// names of files that do not exist (the caller checks).
class OpenPictureDialog final : public PictureChooser {
public:
    std::optional<std::string> choose(QWidget* owner, const std::string& initialFolder) override;

    // The filters as Qt writes them, in the order of the game's filter text
    // "Képek (*.bmp;*.jpg)|*.bmp;*.jpg|Biképek (*.bmp)|*.bmp|JPG fájlok|*.jpg".
    static QStringList nameFilters();

private:
    QString lastFilter_;
    QString lastFile_;
};

} // namespace zuv
