// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/FormZuvendel.h"

namespace zuv {

// Reads and drives the window's private game state for the tests.
class FormZuvendelProbe {
public:
    // Hands tests references into a window's private state, so an assignment through them changes
    // the running game directly and runs none of the window's own code. The probe holds just a
    // reference, so it is cheap to make for each use but must not outlive its window. Accessors
    // that go through game_ need it to be set, and what they return must not be kept once that
    // object is replaced.
    explicit FormZuvendelProbe(TFormZuvendel& f) : f(f) {}

    BlockList& blocks() { return f.game_->FBlocks; }
    Bitmap& source() { return f.FSource; }
    int32_t& cols() { return f.game_->FCols; }
    int32_t& rows() { return f.game_->FRows; }
    int32_t& cellWidth() { return f.game_->FCellWidth; }
    int32_t& cellHeight() { return f.game_->FCellHeight; }
    int32_t& firstPick() { return f.game_->FFirstPick; }
    int32_t& secondPick() { return f.game_->FSecondPick; }
    int32_t& clickPhase() { return f.game_->FClickPhase; }
    Arrangement& arrangement() { return f.game_->FArrangement; }
    bool& playing() { return f.game_->FPlaying; }
    int32_t& swapCount() { return f.game_->FSwapCount; }
    uint32_t& startTick() { return f.game_->FStartTick; }
    int32_t& maxBlockSide() { return f.game_->FMaxBlockSide; }
    Random& random() { return f.random_; }
    BlockCursor& keyCursor() { return f.keyCursor_; }
    std::string& gameFolder() { return f.gameFolder_; }
    std::string& pictureFile() { return f.game_->FPicture.file; }

    // From here on the window's own methods run, with whatever else they change.
    void loadPicture(const std::string& name) { f.LoadPicture(name); }
    QString openHint() { return f.OpenHint(); }
    std::string pickRandomPicture() { return f.PickRandomPicture(); }
    bool isSolved() { return f.game_->IsSolved(); }
    Game& game() { return *f.game_; }

private:
    TFormZuvendel& f;
};

} // namespace zuv
