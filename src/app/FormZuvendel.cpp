// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormZuvendel.h"

#include "Application.h"
#include "GameFiles.h"
#include "PictureControl.h"
#include "StatusBar.h"
#include "board/Error.h"
#include "board/Partition.h"
#include "picture/FileData.h"
#include "picture/PictureFile.h"
#include "picture/PictureFolder.h"
#include "play/Clock.h"
#include "play/StatusTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace zuv {

namespace {

constexpr int kClientWidth = 498;
constexpr int kClientHeight = 391;
constexpr int kBarHeight = 19;
// A press this soon after the window became active is the click that
// activated it: the window system delivers the two together.
constexpr uint32_t kActivationClickMs = 250;
const QColor kBackground(0, 127, 0); // 32512 as a Windows colour

// The client area below the menu bar: dark green, with the status bar along
// its bottom edge across the full width, over the picture control.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackground);
        setPalette(p);
        setAutoFillBackground(true);
    }
    QWidget* bar = nullptr;

    void placeBar() {
        if (bar)
            bar->setGeometry(0, height() - bar->height(), width(), bar->height());
    }
    // What the area says while it shows no picture.
    void setHint(const QString& text) {
        if (text == hint_)
            return;
        hint_ = text;
        update();
    }
    const QString& hint() const { return hint_; }
    std::function<void()> onResized;

protected:
    void resizeEvent(QResizeEvent*) override {
        placeBar();
        if (onResized)
            onResized();
    }
    void paintEvent(QPaintEvent*) override {
        if (hint_.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(Qt::white);
        const int barHeight = bar ? bar->height() : 0;
        painter.drawText(QRect(0, 0, width(), height() - barHeight).adjusted(8, 8, -8, -8),
                         Qt::AlignCenter | Qt::TextWordWrap, hint_);
    }

private:
    QString hint_;
};

// How to open a picture, for a window that has none.
const char* const kOpenHint = "Nincs kép betöltve.\n\n"
                              "F2: véletlen kép a program mappájából\n"
                              "F3: kép választása tallózással\n"
                              "vagy húzzon ide egy képfájlt";

} // namespace

TFormZuvendel::TFormZuvendel(Platform& platform, PictureChooser& chooser, QWidget* parent)
    : QMainWindow(parent), OpenDialog(&chooser), platform_(platform),
      gameFolder_(gameFilesFolder()) {
    setWindowTitle(QStringLiteral("Zuvendel kirakó"));
    // The player may resize and maximise the window (or take the whole
    // screen with F11): the view refits whatever size it gets. The font is
    // the application's, set once for this window, its menus and the
    // dialogs alike.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true); // pictures dropped from a file manager

    buildLayout();
    buildMenu();
    buildWindowActions();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { reportingErrors([&] { Timer1Timer(Timer1); }); });

    reportingErrors([this] { FormCreate(this); });
    RestoreChoices();
    ShowOpenHint();
    Timer1->start();
    pixelRatio_ = devicePixelRatioF();

    // Client area as laid out, centred on the screen (whose size comes in
    // device pixels).
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    layoutClient();
    // Never so narrow that the menu or a status panel is cut.
    client_->setMinimumSize(ClientMinimumWidth(), kBarHeight);
    const QSizeF screen = QSizeF(platform_.screenSize()) / devicePixelRatioF();
    move(int(screen.width() - width()) / 2, int(screen.height() - height()) / 2);
}

QFont TFormZuvendel::windowFont() {
    // Arial, or a face with the same metrics where it is not installed.
    QFont font(QStringLiteral("Arial"));
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setPixelSize(12);
    return font;
}

TFormZuvendel::~TFormZuvendel() {
    reportingErrors([this] { SaveGame(); }); // with its time at the close
    reportingErrors([this] { FormDestroy(this); });
}

void TFormZuvendel::buildLayout() {
    auto* client = new ClientArea(this);
    client_ = client;
    setCentralWidget(client_);

    Image1 = new PictureControl(client_);
    Image1->setGeometry(0, 0, 265, 247);
    game_ = std::make_unique<Game>(FSource, Image1->canvas(), random_);
    Image1->setAccessibleName(QStringLiteral("Kirakó"));
    Image1->setAccessibleDescription(
        QStringLiteral("A nyílbillentyűk blokkról blokkra lépnek, a Szóköz vagy az Enter "
                       "kiválasztja a blokkot."));
    Image1->onMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                 int y) {
        // The click that brought the window to the front only did that.
        const bool activating =
            activatedAt_ && platform_.tickCount() - *activatedAt_ < kActivationClickMs;
        activatedAt_.reset();
        if (activating)
            return;
        // The mouse takes over from the keyboard: its frame goes.
        keyCursor_.hide();
        ShowFocusFrame();
        reportingErrors([&] { Image1MouseDown(Image1, button, shift, x, y); });
    };
    // The picture has the keyboard focus, for play without a mouse.
    Image1->setFocusPolicy(Qt::StrongFocus);
    Image1->onKeyDown = [this](const QKeyEvent& e) {
        int key = e.key();
        reportingErrors([&] { Image1KeyDown(Image1, key, e.modifiers(), e.isAutoRepeat()); });
        return key == 0;
    };
    setFocusProxy(Image1);

    Bar = new StatusBar(client_);
    Bar->setAccessibleName(QStringLiteral("Állapotsor"));
    Bar->resize(kClientWidth, kBarHeight);
    using Bevel = StatusPanel::Bevel;
    using Style = StatusPanel::Style;
    Bar->panels() = {
        {.width = 60,
         .bevel = Bevel::None,
         .style = Style::OwnerDraw,
         .text = {},
         .accessibleName = QString::fromUtf8(kBrandLabel)},
        {.width = 100,
         .bevel = Bevel::Lowered,
         .style = Style::Text,
         .text = {},
         .accessibleName = QStringLiteral("Eltelt idő")},
        {.width = 50,
         .bevel = Bevel::Lowered,
         .style = Style::Text,
         .text = {},
         .accessibleName = QStringLiteral("Cserék száma")},
    };
    Bar->onDrawPanel = [this](StatusBar* bar, StatusPanel* panel, const QRect& rect,
                              PanelCanvas& canvas) {
        reportingErrors([&] { BarDrawPanel(bar, panel, rect, canvas); });
    };
    Bar->raise(); // the status bar covers the picture where they overlap
    client->bar = Bar;
    client->onResized = [this] { QueueRefit(); };
}

void TFormZuvendel::buildMenu() {
    MainMenu1 = menuBar();
    mmFile = MainMenu1->addMenu(QStringLiteral("&Fájl"));
    mmOpen = mmFile->addMenu(QStringLiteral("Kép &választás"));
    mmNewRandom = mmOpen->addAction(QStringLiteral("Automatikus"));
    mmNewBrowse = mmOpen->addAction(QStringLiteral("Tallózva"));
    mmLevel = mmFile->addMenu(QStringLiteral("Nehézségi fok"));

    levelGroup_ = new QActionGroup(this);
    levelGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    const std::pair<QAction**, std::pair<const char*, int>> levels[] = {
        {&mmLevel0, {"Kezdő", 18}}, {&mmLevel1, {"Középhaladó", 10}}, {&mmLevel2, {"Haladó", 8}},
        {&mmLevel3, {"Profi", 4}},  {&mmLevel4, {"Mágus", 1}},
    };
    for (const auto& [item, captionAndTag] : levels) {
        QAction* a = mmLevel->addAction(QString::fromUtf8(captionAndTag.first));
        a->setData(captionAndTag.second); // the tag: the largest block side
        a->setCheckable(true);
        levelGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] {
            reportingErrors([&] { mmLevelClick(a); });
            RememberChoices();
        });
        *item = a;
    }

    mmRandomize = mmFile->addAction(QStringLiteral("K&everés"));
    mmUndo = mmFile->addAction(QStringLiteral("Visszavonás"));
    mmUndo->setShortcut(QKeySequence::Undo);
    mmRedo = mmFile->addAction(QStringLiteral("Újra"));
    mmRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* item : {mmUndo, mmRedo}) {
        item->setShortcutContext(Qt::WindowShortcut);
        item->setEnabled(false);
        addAction(item);
    }
    mmHelp = mmFile->addAction(QStringLiteral("Segítség"));
    mmBestTimes = mmFile->addAction(QStringLiteral("Legjobb idők…"));
    mmClose = mmFile->addAction(QStringLiteral("&Kilépés"));
    mmHelpMenu = MainMenu1->addMenu(QStringLiteral("&Súgó"));
    mmRules = mmHelpMenu->addAction(QStringLiteral("&Játékszabályok"));
    mmAbout = mmHelpMenu->addAction(QStringLiteral("&Névjegy"));

    const std::pair<QAction*, QKeySequence> shortcuts[] = {
        {mmNewRandom, QKeySequence(Qt::Key_F2)},
        {mmNewBrowse, QKeySequence(Qt::Key_F3)},
        {mmRandomize, QKeySequence(Qt::Key_F4)},
        {mmHelp, QKeySequence(Qt::Key_F1)},
        {mmBestTimes, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {mmClose, QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    for (const auto& [item, key] : shortcuts) {
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        // A held key acts once: every repeat would queue another pause.
        item->setAutoRepeat(false);
        addAction(item); // the shortcut acts without the menu being opened
    }

    connect(mmNewRandom, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmNewRandomClick(mmNewRandom); }); });
    connect(mmNewBrowse, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmNewBrowseClick(mmNewBrowse); }); });
    connect(mmRandomize, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmRandomizeClick(mmRandomize); }); });
    connect(mmHelp, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmHelpClick(mmHelp); }); });
    connect(mmBestTimes, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmBestTimesClick(mmBestTimes); }); });
    connect(mmUndo, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmUndoClick(mmUndo); }); });
    connect(mmRedo, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmRedoClick(mmRedo); }); });
    connect(mmClose, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmCloseClick(mmClose); }); });
    connect(mmRules, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmRulesClick(mmRules); }); });
    connect(mmAbout, &QAction::triggered, this,
            [this] { reportingErrors([&] { mmAboutClick(mmAbout); }); });
}

void TFormZuvendel::layoutClient() {
    // A hidden window lays out its children only when asked.
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    static_cast<ClientArea*>(client_)->placeBar();
}

bool TFormZuvendel::event(QEvent* e) {
    // Sent to the window and then to its children when it moves to another
    // screen (Qt 6.4 has no event of its own for a new pixel ratio).
    if (e->type() == QEvent::ScreenChangeInternal) {
        const bool handled = QMainWindow::event(e);
        reportingErrors([this] { FollowPixelRatio(); });
        return handled;
    }
    if (e->type() == QEvent::WindowActivate)
        activatedAt_ = platform_.tickCount();
    return QMainWindow::event(e);
}

bool TFormZuvendel::eventFilter(QObject* watched, QEvent* e) {
    // The start-up picture's look begins once the window is on the screen,
    // after the paint of that first exposure.
    if (firstLookPending_ && watched == windowHandle() && e->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        firstLookPending_ = false;
        QTimer::singleShot(0, this, [this] {
            reportingErrors([this] {
                // A frame the window manager put on only as it mapped the
                // window: late, but the look shows the window on the screen.
                if (RefitToFrame())
                    platform_.awaitWindowSize(this);
                ShowAndShuffle();
            });
        });
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFormZuvendel::Start() {
    const std::string file = PickRandomPicture();
    std::exception_ptr failed;
    bool taken = false;
    if (isExistingFile(file)) {
        try {
            taken = TakePicture(file);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    if (taken) {
        winId(); // the window handle whose exposure starts the look
        windowHandle()->installEventFilter(this);
        firstLookPending_ = true;
    }
    show();
    if (taken) {
        // Under Wayland the frame is Qt's own, made as the window shows but
        // before its first paint: fitted with it now, nothing shows the
        // frameless fit.
        reportingErrors([this] { RefitToFrame(); });
        return;
    }
    // The report of a picture that failed, or the dialog when none was found,
    // over the window.
    QTimer::singleShot(0, this, [this, failed] {
        if (auto* app = dynamic_cast<Application*>(QCoreApplication::instance()); failed && app)
            app->reportError(failed);
        else if (!failed)
            reportingErrors([this] { LoadPicture(std::string()); });
    });
}

void TFormZuvendel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange)
        FollowWindowState();
    QMainWindow::changeEvent(e);
}

// ---- Main window and game state ------------------------------------------

void TFormZuvendel::FormCreate(QObject*) {
    FSource = Bitmap();
    game_->Reset();
    random_.setSeed(platform_.utcMillisecondsOfDay());
    mmLevelClick(mmLevel1);
}

void TFormZuvendel::FormDestroy(QObject*) {
    FSource = Bitmap();
    ClearBlocks(game_->FBlocks);
    game_->FBlocks = BlockList();
}

void TFormZuvendel::mmLevelClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item)
        throw Error("Invalid class typecast");
    game_->ChangeLevel(item->data().toInt());
    item->setChecked(true);
    UpdateHistoryItems();
}

void TFormZuvendel::RestoreChoices() {
    remembered_ = rememberedChoices_.read();
    // The level of an earlier run is no change of this one's: nothing to undo.
    for (QAction* item : levelGroup_->actions())
        if (item->data().toInt() == remembered_.level) {
            game_->FMaxBlockSide = remembered_.level;
            item->setChecked(true);
        }
    if (remembered_.filter >= 0)
        OpenDialog->setFilter(remembered_.filter);
}

void TFormZuvendel::RememberChoices() {
    remembered_.level = game_->FMaxBlockSide;
    remembered_.filter = OpenDialog->filter();
    rememberedChoices_.write(remembered_);
}

void TFormZuvendel::ShowOpenHint() {
    static_cast<ClientArea*>(client_)->setHint(FSource.empty() ? QString::fromUtf8(kOpenHint)
                                                               : QString());
}

QString TFormZuvendel::OpenHint() const {
    return static_cast<const ClientArea*>(client_)->hint();
}

void TFormZuvendel::mmCloseClick(QObject*) {
    close();
}

} // namespace zuv
