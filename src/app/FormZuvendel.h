// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"
#include "RememberedChoices.h"
#include "board/Bitmap.h"
#include "board/Block.h"
#include "board/Board.h"
#include "board/Random.h"
#include "picture/PictureCopies.h"
#include "play/BlockCursor.h"
#include "play/FileSystem.h"
#include "play/Game.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMenuBar;
class QTimer;

namespace zuv {

class PanelCanvas;
class PictureControl;
class StatusBar;
struct StatusPanel;

// The game's one window: its components, the working picture and every
// handler of the game. The handlers forward the rules to the game model and
// keep the pauses, repaints, message boxes and the timer.
class TFormZuvendel : public QMainWindow {
    Q_OBJECT
public:
    TFormZuvendel(Platform& platform, PictureChooser& chooser, QWidget* parent = nullptr);
    ~TFormZuvendel() override;

    // Arial, 12 pixels high, with faces of the same metrics to fall back on:
    // the application's font (main sets it), so the window, its menus and
    // the dialogs share one typeface.
    static QFont windowFont();

    // Shows the window with its first picture: a random one from the program
    // folder is read and fitted while the window is still hidden, so the
    // first frame the player sees is the fitted window with its picture; the
    // one-second look starts once the window is on the screen, whether or not
    // it has the focus. With no picture there, the window opens the dialog.
    void Start();
    // From now on the game in progress and its undo list are kept in
    // `folder`, and the ones the last run kept there are taken up: the first
    // undo after this run's first game brings back the board at the close.
    void KeepGameIn(const std::string& folder);

    // Window events.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormActivate(QObject* Sender);

    // Menu commands.
    void mmLevelClick(QObject* Sender);
    void mmCloseClick(QObject* Sender);
    void mmNewRandomClick(QObject* Sender);
    void mmNewBrowseClick(QObject* Sender);
    void mmRandomizeClick(QObject* Sender);
    void mmHelpClick(QObject* Sender);
    // "Legjobb idők…": the best times, on the tab of the level chosen.
    void mmBestTimesClick(QObject* Sender);
    // The "Súgó" menu: "Játékszabályok" and "Névjegy".
    void mmRulesClick(QObject* Sender);
    void mmAboutClick(QObject* Sender);
    // Undo and redo through swaps, level changes and new games.
    void mmUndoClick(QObject* Sender);
    void mmRedoClick(QObject* Sender);

    // Play and status.
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Timer1Timer(QObject* Sender);
    void BarDrawPanel(StatusBar* StatusBar, StatusPanel* Panel, const QRect& Rect,
                      PanelCanvas& Canvas);

    // Keyboard play: the arrow keys move the focus frame from block to
    // block, Space and Enter pick the focused block as a click at its centre
    // does. Key is set to 0 when the key was used.
    void Image1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift, bool AutoRepeat);
    // A picture dropped on the window loads as one chosen in the dialog; a
    // folder or a name of no existing file changes nothing.
    void FormDropPicture(QObject* Sender, const std::string& FileName);

    // Components, in the order of the layout.
    PictureControl* Image1 = nullptr;
    PictureChooser* OpenDialog = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mmFile = nullptr;
    QAction* mmClose = nullptr;
    QMenu* mmOpen = nullptr;
    QAction* mmRandomize = nullptr;
    StatusBar* Bar = nullptr;
    QTimer* Timer1 = nullptr;
    QAction* mmHelp = nullptr;
    QMenu* mmLevel = nullptr;
    QAction* mmLevel0 = nullptr;
    QAction* mmLevel1 = nullptr;
    QAction* mmLevel2 = nullptr;
    QAction* mmLevel3 = nullptr;
    QAction* mmLevel4 = nullptr;
    QAction* mmNewRandom = nullptr;
    QAction* mmNewBrowse = nullptr;
    QAction* mmBestTimes = nullptr;
    QMenu* mmHelpMenu = nullptr;
    QAction* mmRules = nullptr;
    QAction* mmAbout = nullptr;
    QAction* mmUndo = nullptr;
    QAction* mmRedo = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class FormZuvendelProbe; // tests read the game state

    // Picture choice and loading.
    std::string PickRandomPicture();
    void LoadPicture(std::string FileName);
    // LoadPicture's steps up to the window's fit: false when nothing changed.
    bool TakePicture(std::string FileName);
    // LoadPicture's steps from the repaint on: the whole picture for a
    // second, with the input made meanwhile dropped, then a new game.
    void ShowAndShuffle();
    // The window's frame as the window system draws it, also while hidden.
    QMargins FrameMargins();
    // The open dialog's folder: the one the player chose from last, while it
    // is there, else the program folder.
    std::string DialogFolder();
    // The level and the dialog's folder and filter, from the last run and
    // for the next.
    void RestoreChoices();
    void RememberChoices();
    // Says in the picture area how to open a picture while there is none.
    void ShowOpenHint();
    QString OpenHint() const;
    std::string ProgramFolder();
    void FitWindowToPicture(int pictureWidth, int pictureHeight);
    // Fits the window again where its frame is not the one it was fitted
    // with (a frame the window system makes known only with the window);
    // true when it did.
    bool RefitToFrame();
    // Picks the view of a picture for a screen's available area (device
    // pixels) and gives it to the picture control; returns its device size.
    QSize ChooseView(int pictureWidth, int pictureHeight, QSize area);
    // The window's outer size, in device pixels, that shows a view of that
    // size above the status bar, at most the screen's size.
    QSize OuterSizeFor(int viewWidth, int viewHeight, QSize screen);
    // What lies outside the client area (the frame and the menu bar), in
    // device pixels, from what Qt reports for the frame.
    QSize ChromeSize();
    // The narrowest client area (logical) that shows the menu bar and all
    // three status panels whole.
    int ClientMinimumWidth();
    // The view of a picture by the load's rule for room of that many device
    // pixels: whole device pixels per picture pixel as far as they fit and
    // the density allows, else the largest reduction, aspect kept.
    QSize ViewFor(int pictureWidth, int pictureHeight, QSize room);
    // Puts the window's outer top-left corner at a point (logical pixels)
    // and gives it an outer size in device pixels.
    void SetOuterBounds(QPoint topLeft, QSize deviceSize);
    // The window's size as the player makes it (FormZuvendelWindow.cpp):
    // the view refits the client area above the status bar, once for any
    // number of sizes the window passed through meanwhile.
    void buildWindowActions();
    void QueueRefit();
    void RefitView();
    void ToggleFullScreen();
    void FollowWindowState();
    bool Zoomed() const; // maximised or full screen
    // On a screen of another pixel ratio the picture keeps one picture pixel
    // per device pixel; the window follows its new logical size.
    void FollowPixelRatio();

    // Enters a win that counts into its level's best times and, when it
    // enters, shows the table with it marked.
    void RecordWin(int32_t seconds);
    // Reads the picture of a game to go back to, fitting the window to it;
    // false, after telling the player, when the file is gone or changed.
    bool ShowPictureOf(const PictureId& picture);
    // After an undo or redo: the level's item, the timer and the bar.
    void ShowRestoredGame();
    // The undo and redo items are enabled only when there is a step to take;
    // the game is kept as it now stands.
    void UpdateHistoryItems();
    void SaveGame();
    bool WinSequence();    // true when a new game has started
    void ShowFocusFrame(); // where the keyboard cursor is, if it is shown
    void buildLayout();
    void buildMenu();
    void layoutClient();

    Platform& platform_;
    RememberedChoices rememberedChoices_;
    Choices remembered_;
    QActionGroup* levelGroup_ = nullptr;
    QWidget* client_ = nullptr;
    bool firstLookPending_ = false; // the start-up picture waits for the window to show
    QMargins fittedFrame_;          // the frame the window was last fitted with
    // A press that only brings the window to the front is no press on the
    // board: the activation's tick, while its click may still come.
    std::optional<uint32_t> activatedAt_;
    QSize fittedView_; // the view the window was last fitted to…
    QSize fittedRoom_; // …and the room above the status bar it had then
    bool refitQueued_ = false;
    bool maximisedBeforeFullScreen_ = false;
    QAction* fullScreen_ = nullptr;
    QAction* leaveFullScreen_ = nullptr;
    qreal pixelRatio_ = 1; // of the screen the window was last on
    QRect screenArea_;     // the available area the window was last fitted to
    Random random_;
    BlockCursor keyCursor_;
    PosixFileSystem files_;
    std::string gameFolder_;                    // where the best times are kept
    std::optional<std::string> keptGameFolder_; // where the game is kept, if it is

    // The picture at full size, never drawn on; the game's rules and state.
    Bitmap FSource;
    // The pictures a load replaced, freed once the new one has had its look:
    // giving a photo's memory back takes the kernel a while.
    PictureCopies replaced_;
    std::unique_ptr<Game> game_;
};

} // namespace zuv
