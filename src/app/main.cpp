#include "app/Application.h"
#include "app/FormZuvendel.h"
#include "app/OpenPictureDialog.h"
#include "app/QtPlatform.h"

int main(int argc, char** argv) {
    zuv::QtPlatform platform;
    zuv::Application app(argc, argv, platform);
    app.installHungarianTranslations();

    zuv::OpenPictureDialog openDialog;
    zuv::TFormZuvendel FormZuvendel(platform, openDialog);
    FormZuvendel.show();
    return app.exec();
}
