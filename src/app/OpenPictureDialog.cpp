#include "OpenPictureDialog.h"

#include <QFileDialog>

namespace zuv {

QStringList OpenPictureDialog::nameFilters() {
    // Qt reads the patterns from the last parentheses and, with the details
    // hidden, shows the description before them as it stands.
    return {QStringLiteral("Képek (*.bmp;*.jpg) (*.bmp *.jpg)"),
            QStringLiteral("Biképek (*.bmp) (*.bmp)"), QStringLiteral("JPG fájlok (*.jpg)")};
}

std::optional<std::string> OpenPictureDialog::choose(QWidget* owner,
                                                     const std::string& initialFolder) {
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters());
    dialog.setDirectory(QString::fromStdString(initialFolder));
    if (!lastFilter_.isEmpty())
        dialog.selectNameFilter(lastFilter_);
    if (!lastFile_.isEmpty())
        dialog.selectFile(lastFile_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastFilter_ = dialog.selectedNameFilter();
    lastFile_ = dialog.selectedFiles().front();
    return lastFile_.toStdString();
}

} // namespace zuv
