// SPDX-License-Identifier: GPL-3.0-or-later
// The board operations of the window, on its own game state.
#include "FormZuvendel.h"
#include "PictureControl.h"
#include "board/Partition.h"

namespace zuv {

// Forwards the window's board operations: building, clearing, resetting and the solved test go to
// free functions that are handed the window's data, while picking, drawing, swapping and shuffling
// go to what board() returns. No rule is decided here.
void TFormZuvendel::BuildBlocks(int32_t Cols, int32_t Rows, int32_t MaxSide, int32_t CellWidth,
                                int32_t CellHeight, BlockList& Blocks) {
    zuv::BuildBlocks(Cols, Rows, MaxSide, CellWidth, CellHeight, Blocks, random_);
}

void TFormZuvendel::ClearBlocks() {
    zuv::ClearBlocks(FBlocks);
}

int32_t TFormZuvendel::PickBlockAt(int32_t X, int32_t Y) {
    return board().PickBlockAt(X, Y);
}

void TFormZuvendel::DrawOutlines() {
    board().DrawOutlines();
}

void TFormZuvendel::DrawBlock(int32_t I) {
    board().DrawBlock(I);
}

void TFormZuvendel::SwapBlocks(int32_t A, int32_t B) {
    board().SwapBlocks(A, B);
}

void TFormZuvendel::ShuffleRound() {
    board().ShuffleRound();
}

void TFormZuvendel::ShuffleBlocks() {
    board().ShuffleBlocksOverPicture();
}

void TFormZuvendel::ResetArrangement() {
    // The zuv:: is needed: class scope is searched first, so the bare name would find this member,
    // which takes no arguments, and not compile.
    zuv::ResetArrangement(FArrangement, FBlocks);
}

bool TFormZuvendel::IsSolved() {
    return zuv::IsSolved(FArrangement, FBlocks, FSource);
}

} // namespace zuv
