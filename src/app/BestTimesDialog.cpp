// SPDX-License-Identifier: GPL-3.0-or-later
#include "BestTimesDialog.h"

#include "play/Clock.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zuv {

namespace {

// Shows the wins of each level in kLevelSides as one page of a tab widget: a table, or a centred
// label where there are none. The constructor builds the tables through makeTable, gives the
// marked row only to the level asked for, and settles the focus once all pages and buttons exist.
// Pages are found again by an object name made from the level's side, so the constructor and
// table() must build that name alike.
constexpr const char* kMarkedSuffix = " (új)";

// Returns a table without a parent; the constructor's addTab gives it one. Rows keep the order of
// `wins`, since nothing is sorted here.
QTableWidget* makeTable(const std::vector<BestTime>& wins, std::optional<size_t> marked) {
    auto* table = new QTableWidget(int(wins.size()), 5);
    table->setHorizontalHeaderLabels({QStringLiteral("Helyezés"), QStringLiteral("Idő"),
                                      QStringLiteral("Cserék"), QStringLiteral("Dátum"),
                                      QStringLiteral("Kép")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    for (size_t row = 0; row < wins.size(); ++row) {
        const BestTime& win = wins[row];
        const bool isMarked = marked && *marked == row;
        // The rank is just the position plus one: a marked row 0 reads "1. (új)".
        QString rank = QString::number(row + 1) + QLatin1Char('.');
        if (isMarked)
            rank += QString::fromUtf8(kMarkedSuffix);
        // The order must match the header labels above, and the count must match the five columns.
        const QString cells[] = {
            rank,
            QString::fromStdString(clockText(win.seconds)),
            QString::number(win.swaps),
            QString::fromStdString(win.date),
            // Names are the file system's bytes, as in the error report.
            QFile::decodeName(QByteArray::fromStdString(win.picture)),
        };
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 1 || column == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (isMarked) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(int(row), column, item);
        }
    }
    // Done after filling, because the widths come from the cells, bold ones included.
    table->resizeColumnsToContents();
    // A mark past the end picks out no row and leaves nothing selected.
    if (marked && *marked < wins.size()) {
        table->selectRow(int(*marked));
        table->setCurrentCell(int(*marked), 0);
    } else {
        table->clearSelection();
    }
    return table;
}

} // namespace

BestTimesDialog::BestTimesDialog(const BestTimes& times, int32_t side, std::optional<size_t> marked,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Legjobb idők"));
    tabs_ = new QTabWidget(this);
    for (const int32_t level : kLevelSides) {
        const std::vector<BestTime>& wins = times.table(level);
        QWidget* page;
        if (wins.empty()) {
            auto* none = new QLabel(QStringLiteral("Ezen a szinten még nincs nyert játék."));
            none->setAlignment(Qt::AlignCenter);
            page = none;
        } else {
            // The mark is a row number within one level's table, so in another table it would pick
            // out an unrelated win.
            page = makeTable(wins, level == side ? marked : std::nullopt);
        }
        page->setObjectName(QStringLiteral("level%1").arg(level));
        tabs_->addTab(page, QString::fromUtf8(levelName(level)));
        // If `side` matches no level, the first tab stays current.
        if (level == side)
            tabs_->setCurrentWidget(page);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so pressing it emits rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    resize(520, 340);
    // The new win has the focus; without one, no cell looks picked out.
    auto* current = qobject_cast<QTableWidget*>(tabs_->currentWidget());
    // The cast gives null when the current page is the label, and the focus then goes to Close.
    if (current && marked)
        current->setFocus();
    else
        buttons->button(QDialogButtonBox::Close)->setFocus();
}

QTableWidget* BestTimesDialog::table(int32_t side) const {
    // The search is recursive, as the pages sit deeper inside the tab widget. A label page bears
    // the same kind of name, but the type asked for rules it out, which gives nullptr.
    return tabs_->findChild<QTableWidget*>(QStringLiteral("level%1").arg(side));
}

} // namespace zuv
