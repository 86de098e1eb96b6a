// A game: the shuffle command, clicks, the win, the peek and the status bar.
#include "FormZuvendel.h"
#include "PictureControl.h"
#include "StatusBar.h"
#include "play/Clock.h"
#include "play/StatusTexts.h"

#include <QTimer>

namespace zuv {

namespace {
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
} // namespace

void TFormZuvendel::mmRandomizeClick(QObject*) {
    BuildBlocks(FCols, FRows, FMaxBlockSide, FCellWidth, FCellHeight, FBlocks);
    Image1->canvas().drawWhole(FSource);
    ResetArrangement();
    FPlaying = true;
    FSwapCount = 0;
    FClickPhase = 0; // a first pick made before is dropped
    ShuffleBlocks();
    FStartTick = 0;
    DrawOutlines();
    if (!Timer1->isActive())
        Timer1->start();
    Timer1Timer(this);
}

void TFormZuvendel::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                    int Y) {
    if (!FPlaying)
        return;
    if (FStartTick == 0)
        FStartTick = platform_.tickCount();

    if (FClickPhase == 0)
        FFirstPick = PickBlockAt(X, Y);
    else
        FSecondPick = PickBlockAt(X, Y);

    if (FClickPhase == 1) {
        Image1->repaintChanges(); // both red outlines show during the pause
        platform_.sleep(100);
        ++FSwapCount;
        SwapBlocks(FFirstPick, FSecondPick);
        DrawOutlines();
    }

    if (++FClickPhase > 1)
        FClickPhase = 0;

    if (IsSolved() && WinSequence())
        return;
    Timer1Timer(this);
}

bool TFormZuvendel::WinSequence() {
    Image1->canvas().drawWhole(FSource);
    FPlaying = false;
    Timer1->stop();
    const int32_t seconds = elapsedSeconds(platform_.tickCount(), FStartTick);
    const int answer = platform_.messageBox(this, text(winMessage(seconds, FSwapCount)),
                                            text(kWinCaption), kMbYesNo | kMbIconInformation);
    if (answer == kIdYes) {
        LoadPicture(PickRandomPicture());
        return true; // the new game has refreshed the status bar
    }
    close();
    return false;
}

void TFormZuvendel::mmHelpClick(QObject*) {
    if (!FPlaying)
        return;
    Image1->canvas().drawWhole(FSource);
    Image1->repaintChanges();
    platform_.sleep(1000);
    // DrawBlock(i) for every block in list order, made in one pass.
    board().DrawBlocks();
    DrawOutlines();
}

void TFormZuvendel::Timer1Timer(QObject*) {
    if (FStartTick == 0) {
        Bar->setPanelText(1, QString());
        Bar->setPanelText(2, QString());
        return;
    }
    const int32_t seconds = elapsedSeconds(platform_.tickCount(), FStartTick);
    Bar->setPanelText(1, text(timePanelText(seconds)));
    Bar->setPanelText(2, text(swapPanelText(FSwapCount)));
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

} // namespace zuv
