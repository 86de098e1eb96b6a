// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size as the player makes it: dragged, maximised or full
// screen, the view refits the client area; the game stays in picture pixels.
#include "Application.h"
#include "FormZuvendel.h"
#include "PictureControl.h"
#include "StatusBar.h"

#include <QAction>
#include <QKeySequence>
#include <cmath>

namespace zuv {

void TFormZuvendel::buildWindowActions() {
    // F11, and whatever the platform calls its full-screen key.
    QList<QKeySequence> keys{QKeySequence(Qt::Key_F11)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::FullScreen))
        if (!keys.contains(k))
            keys.append(k);
    fullScreen_ = new QAction(this);
    fullScreen_->setShortcuts(keys);
    leaveFullScreen_ = new QAction(this);
    leaveFullScreen_->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape is the window's only while it fills the screen.
    leaveFullScreen_->setEnabled(false);
    for (QAction* a : {fullScreen_, leaveFullScreen_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setAutoRepeat(false);
        addAction(a);
    }
    connect(fullScreen_, &QAction::triggered, this,
            [this] { reportingErrors([this] { ToggleFullScreen(); }); });
    connect(leaveFullScreen_, &QAction::triggered, this, [this] {
        if (isFullScreen())
            reportingErrors([this] { ToggleFullScreen(); });
    });
}

void TFormZuvendel::ToggleFullScreen() {
    if (!isFullScreen()) {
        maximisedBeforeFullScreen_ = isMaximized();
        showFullScreen();
    } else if (maximisedBeforeFullScreen_) {
        showMaximized();
    } else {
        showNormal();
    }
}

bool TFormZuvendel::Zoomed() const {
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void TFormZuvendel::FollowWindowState() {
    leaveFullScreen_->setEnabled(isFullScreen());
    QueueRefit();
}

void TFormZuvendel::QueueRefit() {
    // A drag of the border passes through many sizes before the event loop
    // comes round again: the view is worked out for the last of them only.
    if (refitQueued_)
        return;
    refitQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { reportingErrors([this] { RefitView(); }); }, Qt::QueuedConnection);
}

void TFormZuvendel::RefitView() {
    refitQueued_ = false;
    const QSize room(client_->width(), std::max(0, client_->height() - Bar->height()));
    // Only a view that a load chose follows the window (a picture put in
    // place by other means keeps the view it came with).
    if (FSource.empty() || room.isEmpty() || fittedView_.isEmpty())
        return;
    // The size the load fitted the window to keeps the load's view.
    QSize view = fittedView_;
    if (room != fittedRoom_) {
        const qreal ratio = devicePixelRatioF();
        view = ViewFor(
            FSource.width(), FSource.height(),
            QSize(int(std::floor(room.width() * ratio)), int(std::floor(room.height() * ratio))));
    }
    if (view == Image1->viewSize())
        Image1->setLeastSize(room); // only centred anew
    else
        Image1->setView(view, room);
}

} // namespace zuv
