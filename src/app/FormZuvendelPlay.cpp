// SPDX-License-Identifier: GPL-3.0-or-later
// A game: the shuffle command, clicks, the win, the peek and the status bar.
#include "FormZuvendel.h"
#include "GameFiles.h"
#include "PictureControl.h"
#include "StatusBar.h"
#include "play/Clock.h"
#include "play/KeptGame.h"
#include "play/StatusTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QTimer>

namespace zuv {

namespace {
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
} // namespace

void TFormZuvendel::mmRandomizeClick(QObject*) {
    game_->Shuffle(platform_.tickCount());
    UpdateHistoryItems();
    if (!Timer1->isActive())
        Timer1->start();
    Timer1Timer(this);
    ShowFocusFrame(); // on the new blocks
}

void TFormZuvendel::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                    int Y) {
    const bool accepted = game_->Press(X, Y, platform_.tickCount(), [this] {
        Image1->repaintChanges(); // both red outlines show during the pause
        platform_.sleep(100);
    });
    if (!accepted)
        return;
    if (game_->FClickPhase == 0) // a pair ended in a swap
        UpdateHistoryItems();
    if (game_->IsSolved() && WinSequence())
        return;
    Timer1Timer(this);
}

bool TFormZuvendel::WinSequence() {
    game_->Win();
    UpdateHistoryItems();
    Timer1->stop();
    Timer1Timer(this); // the bar shows what the box reports
    const int32_t seconds = elapsedSeconds(platform_.tickCount(), game_->FStartTick);
    RecordWin(seconds);
    const int answer = platform_.messageBox(this, text(winMessage(seconds, game_->FSwapCount)),
                                            text(kWinCaption), kMbYesNo | kMbIconInformation);
    if (answer == kIdYes) {
        LoadPicture(PickRandomPicture());
        return true; // the new game has refreshed the status bar
    }
    close();
    return false;
}

void TFormZuvendel::mmHelpClick(QObject*) {
    if (!game_->PeekStart())
        return;
    // The keyboard's frame would mark a block over the whole picture.
    Image1->setFocusFrame(std::nullopt);
    Image1->repaintChanges();
    platform_.sleep(1000);
    // Clicks and keys made during the peek, a second F1 among them, were
    // aimed at a board the player could not see.
    platform_.dropQueuedInput();
    game_->PeekEnd();
    ShowFocusFrame();
}

void TFormZuvendel::mmUndoClick(QObject*) {
    const auto show = [this](const PictureId& picture) { return ShowPictureOf(picture); };
    if (game_->Undo(platform_.tickCount(), show))
        ShowRestoredGame();
}

void TFormZuvendel::mmRedoClick(QObject*) {
    const auto show = [this](const PictureId& picture) { return ShowPictureOf(picture); };
    if (game_->Redo(platform_.tickCount(), show))
        ShowRestoredGame();
}

void TFormZuvendel::ShowRestoredGame() {
    for (QAction* item : levelGroup_->actions())
        if (item->data().toInt() == game_->FMaxBlockSide)
            item->setChecked(true);
    if (game_->FMaxBlockSide != remembered_.level)
        RememberChoices();
    if (game_->FPlaying && !Timer1->isActive())
        Timer1->start();
    Timer1Timer(this);
    ShowFocusFrame();
    UpdateHistoryItems();
}

void TFormZuvendel::UpdateHistoryItems() {
    mmUndo->setEnabled(game_->FHistory.canUndo());
    mmRedo->setEnabled(game_->FHistory.canRedo());
    SaveGame();
}

void TFormZuvendel::KeepGameIn(const std::string& folder) {
    keptGameFolder_ = folder;
    std::string note;
    const std::optional<KeptGame> kept = KeptGameFile(files_, folder).load(note);
    noteGameFileProblem(note);
    if (kept)
        game_->FHistory.assign(kept->undoList());
    mmUndo->setEnabled(game_->FHistory.canUndo());
    mmRedo->setEnabled(game_->FHistory.canRedo());
}

void TFormZuvendel::SaveGame() {
    if (!keptGameFolder_)
        return;
    KeptGame kept{game_->FHistory.undoSteps(), std::nullopt};
    if (game_->FPlaying)
        kept.current = game_->Snapshot(platform_.tickCount());
    std::string note;
    if (!KeptGameFile(files_, *keptGameFolder_).save(kept, note))
        noteGameFileProblem(note);
}

void TFormZuvendel::Timer1Timer(QObject*) {
    if (game_->FStartTick == 0) {
        Bar->setPanelText(1, QString());
        Bar->setPanelText(2, QString());
        return;
    }
    const int32_t seconds = elapsedSeconds(platform_.tickCount(), game_->FStartTick);
    Bar->setPanelText(1, text(timePanelText(seconds)));
    Bar->setPanelText(2, text(swapPanelText(game_->FSwapCount)));
}

void TFormZuvendel::BarDrawPanel(StatusBar* StatusBar, StatusPanel* Panel, const QRect& Rect,
                                 PanelCanvas& Canvas) {
    if (Panel != &StatusBar->panel(0))
        return;
    Canvas.setFontBold(true);
    Canvas.setFontItalic(true);
    Canvas.setFontColour(Qt::white);
    Canvas.setFontPointSize(10);
    Canvas.setBrushClear();
    Canvas.textOut(Rect.left() + 2, Rect.top() - 3, text(kBrandLabel));
    Canvas.setFontColour(Qt::black);
    Canvas.textOut(Rect.left() + 3, Rect.top() - 2, text(kBrandLabel));
}

void TFormZuvendel::Image1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift,
                                  bool AutoRepeat) {
    // Keys with Ctrl, Alt or Meta are someone else's.
    if (Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    BlockCursor::Direction direction{};
    switch (Key) {
    case Qt::Key_Left:
        direction = BlockCursor::Direction::Left;
        break;
    case Qt::Key_Right:
        direction = BlockCursor::Direction::Right;
        break;
    case Qt::Key_Up:
        direction = BlockCursor::Direction::Up;
        break;
    case Qt::Key_Down:
        direction = BlockCursor::Direction::Down;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        Key = 0;
        // A held key picks once, as a held mouse button does; nothing is
        // picked before the player has seen where the frame is.
        const int32_t i = keyCursor_.block(game_->FBlocks, game_->FCellWidth, game_->FCellHeight);
        if (AutoRepeat || !keyCursor_.visible() || i == kNoBlock)
            return;
        const auto [x, y] = BlockCursor::pickPoint(game_->FBlocks, i);
        Image1MouseDown(Image1, Qt::LeftButton, Shift, x, y);
        return;
    }
    default:
        return;
    }
    Key = 0;
    // The first arrow shows the frame where the cursor is; later ones move it.
    if (keyCursor_.visible())
        keyCursor_.move(game_->FBlocks, game_->FCellWidth, game_->FCellHeight, direction);
    keyCursor_.show();
    ShowFocusFrame();
}

void TFormZuvendel::ShowFocusFrame() {
    const int32_t i = keyCursor_.visible()
                          ? keyCursor_.block(game_->FBlocks, game_->FCellWidth, game_->FCellHeight)
                          : kNoBlock;
    if (i == kNoBlock) {
        Image1->setFocusFrame(std::nullopt);
        return;
    }
    const Block& b = game_->FBlocks[std::size_t(i)];
    Image1->setFocusFrame(rectOf(b));
}

} // namespace zuv
