// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests run inside the game's own Application, under the
// offscreen platform, with Qt's Hungarian texts loaded as in the game. The
// desktop tests build this with ZUV_FOREIGN_DESKTOP, for a screen and a
// system language unlike the layout's.
#include "FakePlatform.h"
#include "app/Application.h"
#include "app/FormZuvendel.h"
#include "app/ReducedView.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ZUV_FOREIGN_DESKTOP
    // A German desktop at twice the pixel density of the layout, with a
    // second screen to its right at twice that again.
    // Each test runs in a process of its own, side by side with the others:
    // the file is written under a name of this process's and then renamed,
    // so no process ever reads a half-written one.
    const std::filesystem::path screens = std::filesystem::path(ZUV_TEST_TMP) / "screens.json";
    const std::filesystem::path written = screens.string() + "." + std::to_string(getpid());
    std::filesystem::create_directories(screens.parent_path());
    std::ofstream(written)
        << R"({"screens": [)"
        << R"({"name": "main", "x": 0, "y": 0, "width": 1920, "height": 1080, "dpr": 1},)"
        << R"({"name": "sharp", "x": 1920, "y": 0, "width": 3840, "height": 2160, "dpr": 2}]})";
    std::filesystem::rename(written, screens);
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" + QByteArray::fromStdString(screens.string()));
    qputenv("QT_SCALE_FACTOR", "2");
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"})
        qputenv(name, "de_DE.UTF-8");
    qputenv("LANGUAGE", "de");
#endif
    // Whatever Qt keeps for the user (the file dialog's history, caches, the
    // runtime folder) goes into the build tree, never into the real home.
    const std::filesystem::path home = std::filesystem::path(ZUV_TEST_TMP) / "home";
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const auto dir = home / name;
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        qputenv(name, QByteArray::fromStdString(dir.string()));
    }

    // The reduced view's plain path, for a run of the view tests on it (the
    // SSE2 path is the default wherever it is built).
    if (qEnvironmentVariableIsSet("ZUV_TEST_PLAIN_VIEW"))
        zuv::ReducedView::setDefaultPath(zuv::ReducedView::Path::Plain);

    ::testing::InitGoogleTest(&argc, argv);
    zuv::test::FakePlatform platform;
    zuv::Application app(argc, argv, platform);
    if (!app.installHungarianTranslations()) {
        fprintf(stderr, "Qt's Hungarian translations are not installed\n");
        return 1;
    }
    QApplication::setFont(zuv::TFormZuvendel::windowFont());
    return RUN_ALL_TESTS();
}
