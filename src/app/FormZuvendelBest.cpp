// SPDX-License-Identifier: GPL-3.0-or-later
// Best times: a win entered into its level's table, and the table shown.
#include "BestTimesDialog.h"
#include "FormZuvendel.h"
#include "GameFiles.h"
#include "play/BestTimes.h"

namespace zuv {

// Both paths open the best-times file in the game folder, pass on its note and show the table; a
// win is recorded first and shows it only when it earned a place.
void TFormZuvendel::RecordWin(int32_t seconds) {
    if (!winCounts(game_->FSwapCount, game_->FStartTick) || seconds < 0)
        return;
    BestTimesFile file(files_, gameFolder_);
    const BestTimesFile::Result result =
        file.record(game_->FCutLevel, seconds, game_->FSwapCount, game_->FPicture.file);
    // Comes before the place check, so a file problem is noted even when no table opens.
    noteGameFileProblem(result.note);
    if (!result.place)
        return;
    BestTimesDialog dialog(result.times, game_->FCutLevel, result.place, this);
    platform_.showDialog(&dialog);
}

void TFormZuvendel::mmBestTimesClick(QObject*) {
    BestTimesFile file(files_, gameFolder_);
    const BestTimesFile::Result result = file.load();
    noteGameFileProblem(result.note);
    // The tab follows the level chosen, not FCutLevel as after a win, and no place is marked.
    BestTimesDialog dialog(result.times, game_->FMaxBlockSide, std::nullopt, this);
    platform_.showDialog(&dialog);
}

} // namespace zuv
