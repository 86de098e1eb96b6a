// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "play/BestTimes.h"

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <optional>

class QTabWidget;
class QTableWidget;

namespace zuv {

// "Legjobb idők": the ten best wins of each level, one tab a level, opened
// on the tab of `side`; the win at `marked` in that tab's table, if any, is
// the one just made: it is marked, selected and has the focus.
class BestTimesDialog : public QDialog {
    Q_OBJECT
public:
    BestTimesDialog(const BestTimes& times, int32_t side, std::optional<size_t> marked,
                    QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The table of a level's tab; nullptr for a level with no wins yet.
    QTableWidget* table(int32_t side) const;

private:
    QTabWidget* tabs_ = nullptr;
};

} // namespace zuv
