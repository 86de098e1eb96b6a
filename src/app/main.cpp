// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/DisplayGuard.h"
#include "app/FormZuvendel.h"
#include "app/GameFiles.h"
#include "app/OpenPictureDialog.h"
#include "app/PicturePreview.h"
#include "app/QtPlatform.h"

#include <QIcon>

int main(int argc, char** argv) {
    zuv::QtPlatform platform;
    // Without a display to show the window on, the game says so and ends
    // with status 1 while Qt builds the application.
    zuv::DisplayGuard displayGuard;
    zuv::Application app(argc, argv, platform);
    displayGuard.release();
    app.installHungarianTranslations();
    QApplication::setFont(zuv::TFormZuvendel::windowFont());
    // The desktop's menu entry and icon belong to this window.
    QGuiApplication::setDesktopFileName(QStringLiteral("zuvendel"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/zuvendel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    const int status = [&] {
        zuv::OpenPictureDialog openDialog;
        zuv::TFormZuvendel FormZuvendel(platform, openDialog);
        FormZuvendel.KeepGameIn(zuv::gameFilesFolder());
        FormZuvendel.Start();
        return app.exec();
    }(); // the window gone, its game kept
    // A preview still being read would outlive the statics it reads with.
    zuv::PicturePreview::finishReading(status, zuv::PicturePreview::kEndBoundMs);
    return status;
}
