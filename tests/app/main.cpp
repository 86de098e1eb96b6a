// The widget tests run inside the game's own Application, under the
// offscreen platform, with Qt's Hungarian texts loaded as in the game.
#include "FakePlatform.h"
#include "app/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    zuv::test::FakePlatform platform;
    zuv::Application app(argc, argv, platform);
    app.installHungarianTranslations();
    return RUN_ALL_TESTS();
}
