// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenDialogLayout.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace zuv {

namespace {

constexpr QSize kDialogSize{900, 560};
// QFileSystemModel's columns: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Qt's file list writes sizes and dates in the system's locale; this one
// asks the application's. Folders keep Qt's own (empty) size.
class LocaleSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void useLocaleSizes(QFileDialog& dialog) {
    dialog.setProxyModel(new LocaleSizes(&dialog));
}

namespace {

// Size, type and date as wide as what the view shows of them (at least
// their headings, and the size column at least the widest size), the name
// column the rest of the width.
void fitColumns(QTreeView& view) {
    QHeaderView* header = view.header();
    if (header->count() <= kDateColumn)
        return;
    const QFontMetrics metrics(view.font());
    // Four digits and two decimals: the widest size the list writes.
    const int widestSize =
        metrics.horizontalAdvance(QLocale().formattedDataSize(1023 * 1024 + 1023)) +
        2 * metrics.averageCharWidth();
    int others = 0;
    for (int column = kSizeColumn; column <= kDateColumn; ++column) {
        // QTreeView hides the function that QAbstractItemView offers.
        const int shown = static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
        int wanted = std::max(shown, header->sectionSizeHint(column));
        if (column == kSizeColumn)
            wanted = std::max(wanted, widestSize);
        header->resizeSection(column, wanted);
        others += wanted;
    }
    header->resizeSection(
        0, std::max(12 * metrics.averageCharWidth(), view.viewport()->width() - others));
}

// Fits the columns whenever what the list shows changes (the folder is read
// and its files' details come in the background), until the player sizes a
// column by hand; the side bar once the dialog is up.
class LayoutFitter : public QObject {
public:
    LayoutFitter(QFileDialog& dialog, QTreeView* details, QFileSystemModel* files)
        : QObject(&dialog), dialog_(dialog), details_(details) {
        // Qt itself resizes sections too (the last one stretches): only a
        // press on the header tells of the player's hand.
        if (details_)
            details_->header()->viewport()->installEventFilter(this);
        if (files) {
            connect(files, &QFileSystemModel::directoryLoaded, this, &LayoutFitter::schedule);
            connect(files, &QAbstractItemModel::rowsInserted, this, &LayoutFitter::schedule);
            connect(files, &QAbstractItemModel::dataChanged, this, &LayoutFitter::schedule);
            connect(files, &QAbstractItemModel::layoutChanged, this, &LayoutFitter::schedule);
        }
        QTimer::singleShot(0, this, [this] {
            fitSidebar();
            fitColumnsNow();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            byHand_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    // Many changes come in a burst: one fit once they are handled.
    void schedule() {
        if (scheduled_ || byHand_ || !details_)
            return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            fitColumnsNow();
        });
    }
    void fitColumnsNow() {
        if (byHand_ || !details_)
            return;
        fitColumns(*details_);
    }
    void fitSidebar() {
        auto* sidebar = dialog_.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        auto* splitter = dialog_.findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!sidebar || !splitter || splitter->count() != 2)
            return;
        // Its longest entry ("Számítógép") whole, with the list's frame.
        const QFontMetrics metrics(sidebar->font());
        const int wanted =
            sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + metrics.averageCharWidth();
        QList<int> sizes = splitter->sizes();
        if (sizes[0] < wanted) {
            sizes[1] = std::max(0, sizes[0] + sizes[1] - wanted);
            sizes[0] = wanted;
            splitter->setSizes(sizes);
        }
    }

    QFileDialog& dialog_;
    QPointer<QTreeView> details_;
    bool byHand_ = false;    // the player has sized a column
    bool scheduled_ = false; // a fit is on its way
};

} // namespace

void fitDialogLayout(QFileDialog& dialog) {
    QSize size = kDialogSize;
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);

    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto* proxy = dialog.proxyModel();
    QAbstractItemModel* model = proxy ? proxy->sourceModel() : details ? details->model() : nullptr;
    new LayoutFitter(dialog, details, qobject_cast<QFileSystemModel*>(model));
}

} // namespace zuv
