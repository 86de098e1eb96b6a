// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/FormZuvendel.h"

namespace zuv {

// Reads and drives the window's private game state for the tests.
class FormZuvendelProbe {
public:
    explicit FormZuvendelProbe(TFormZuvendel& f) : f(f) {}

    BlockList& blocks() { return f.FBlocks; }
    Bitmap& source() { return f.FSource; }
    int32_t& cols() { return f.FCols; }
    int32_t& rows() { return f.FRows; }
    int32_t& cellWidth() { return f.FCellWidth; }
    int32_t& cellHeight() { return f.FCellHeight; }
    int32_t& firstPick() { return f.FFirstPick; }
    int32_t& secondPick() { return f.FSecondPick; }
    int32_t& clickPhase() { return f.FClickPhase; }
    Arrangement& arrangement() { return f.FArrangement; }
    bool& playing() { return f.FPlaying; }
    int32_t& swapCount() { return f.FSwapCount; }
    uint32_t& startTick() { return f.FStartTick; }
    int32_t& maxBlockSide() { return f.FMaxBlockSide; }
    Random& random() { return f.random_; }
    BlockCursor& keyCursor() { return f.keyCursor_; }

    void loadPicture(const std::string& name) { f.LoadPicture(name); }
    std::string pickRandomPicture() { return f.PickRandomPicture(); }
    bool isSolved() { return f.IsSolved(); }

private:
    TFormZuvendel& f;
};

} // namespace zuv
