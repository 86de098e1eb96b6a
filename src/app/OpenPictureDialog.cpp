// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenPictureDialog.h"

#include "OpenDialogLayout.h"
#include "PicturePreview.h"
#include "picture/PictureFormat.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QList>
#include <utility>

namespace zuv {

namespace {

// The game's filter text "Képek (*.bmp;*.jpg)|*.bmp;*.jpg|Biképek (*.bmp)|*.bmp|JPG fájlok|*.jpg"
// as description and patterns.
struct PictureFilter {
    const char* description;
    const char* patterns;
};
constexpr PictureFilter kFilters[] = {
    {"Képek (*.bmp;*.jpg)", "*.bmp *.jpg"},
    {"Biképek (*.bmp)", "*.bmp"},
    {"JPG fájlok", "*.jpg"},
};

// After the game's three, one of every picture it reads.
const char* const kAllPictures = "Minden kép";

QString allPicturePatterns() {
    QStringList patterns;
    for (const std::string& extension : pictureExtensions())
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    return patterns.join(QLatin1Char(' '));
}

// The filters as description and patterns, in the order of the list.
QList<std::pair<QString, QString>> filterList() {
    QList<std::pair<QString, QString>> filters;
    for (const PictureFilter& f : kFilters)
        filters.append({QString::fromUtf8(f.description), QString::fromLatin1(f.patterns)});
    filters.append({QString::fromUtf8(kAllPictures), allPicturePatterns()});
    return filters;
}

// Which of the filters Qt names: it gives the filter as written or, with the
// details hidden, as shown, depending on its version.
int filterIndexOf(const QString& name) {
    const QStringList written = OpenPictureDialog::nameFilters();
    const auto filters = filterList();
    for (int i = 0; i < written.size(); ++i)
        if (name == written[i] || name == filters[i].first)
            return i;
    return -1;
}

// Puts the preview pane to the right of the file list and lets it follow the
// selection. Qt's own dialog keeps the list in row 1 of its grid, three
// columns wide; should a later Qt lay it out differently the pane goes below.
void addPreview(QFileDialog& dialog) {
    auto* preview = new PicturePreview(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
    else if (dialog.layout())
        dialog.layout()->addWidget(preview);

    // The list and the detail view share one selection model; in this
    // (single-file) mode it holds at most one row, which is the file to show.
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!selection) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
        return;
    }
    QObject::connect(
        selection, &QItemSelectionModel::selectionChanged, preview, [selection, preview] {
            const QModelIndexList rows = selection->selectedRows();
            preview->showFile(rows.size() == 1
                                  ? rows.front().data(QFileSystemModel::FilePathRole).toString()
                                  : QString());
        });
}

// Fills in the file chosen last. The dialog stays at the folder it was asked
// to open; a file from another folder is written out in full, so that taking
// it as it stands gives that same file again.
void restoreFile(QFileDialog& dialog, const QString& file) {
    if (file.isEmpty())
        return;
    if (QFileInfo(file).absolutePath() == dialog.directory().absolutePath()) {
        dialog.selectFile(file);
        return;
    }
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(file);
}

} // namespace

QStringList OpenPictureDialog::nameFilters() {
    // Qt reads the patterns from the last parentheses and, with the details
    // hidden, shows the description before them as it stands.
    QStringList filters;
    for (const auto& [description, patterns] : filterList())
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    return filters;
}

void OpenPictureDialog::setFilter(int index) {
    if (index >= 0 && index < int(nameFilters().size()))
        lastFilter_ = index;
}

std::optional<std::string> OpenPictureDialog::choose(QWidget* owner,
                                                     const std::string& initialFolder) {
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The game reads X.JPG as readily as x.jpg, so the filters ignore case
    // on every file system.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(nameFilters());
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialFolder)));
    useLocaleSizes(dialog); // before the preview follows the list's selection
    addPreview(dialog);
    fitDialogLayout(dialog);
    dialog.selectNameFilter(nameFilters()[lastFilter_]);
    restoreFile(dialog, lastFile_);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    setFilter(filterIndexOf(dialog.selectedNameFilter()));
    lastFile_ = dialog.selectedFiles().front();
    return QFile::encodeName(lastFile_).toStdString();
}

} // namespace zuv
