// SPDX-License-Identifier: GPL-3.0-or-later
// The game's load of a 24-megapixel picture, a 4:2:0 JPEG or a 24-bit BMP,
// from the start of the load to the whole picture painted: the file read
// and decoded, the control's copy made, the window fitted and painted, the
// reduced view worked out. The second's wait that follows is left out, and
// so is the shuffle after it. Yardsticks: BM_JpegLib, the bare library
// decoding the same file as djpeg does, and, in bench/compare.sh, djpeg and
// ImageMagick as whole processes. It runs on whatever platform Qt is given:
// offscreen, or a real X server.
#include "BenchPictures.h"
#include "app/FormZuvendel.h"
#include "app/Platform.h"
#include "app/QtPlatform.h"

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

namespace zuv::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The real platform, but on a full-HD screen whatever the display, with the
// program in a folder that holds only the photo, and a pause that notes
// when it began instead of waiting.
class LoadPlatform : public Platform {
public:
    explicit LoadPlatform(std::string folder) : folder_(std::move(folder)) {}
    Clock::time_point paused;

    uint32_t tickCount() override { return real_.tickCount(); }
    void sleep(uint32_t) override { paused = Clock::now(); }
    int messageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned flags) override {
        return real_.messageBox(owner, text, caption, flags);
    }
    uint32_t utcMillisecondsOfDay() override { return real_.utcMillisecondsOfDay(); }
    QSize screenSize() override { return {1920, 1080}; }
    int screenBitsPerPixel() override { return 24; }
    QRect availableArea(const QScreen*) override { return {0, 0, 1920, 1080}; }
    std::string programFilePath() override { return folder_ + "/zuvendel"; }
    void awaitWindowSize(QWidget* window) override { real_.awaitWindowSize(window); }

private:
    QtPlatform real_;
    std::string folder_;
};

class NoChooser : public PictureChooser {
public:
    std::optional<std::string> choose(QWidget*, const std::string&) override { return {}; }
};

// The process's own folder for the benchmark's files, gone at its end.
const std::filesystem::path& benchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("zuv-game-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(benchFolder(), ignored);
        });
        return d;
    }();
    return dir;
}

// A folder holding only the 24-megapixel picture of that kind.
std::string photoFolder(FileKind kind) {
    const auto dir = benchFolder() / fileKindName(kind);
    std::filesystem::create_directories(dir);
    const char* name = kind == FileKind::Bmp24 ? "photo.bmp" : "photo.jpg";
    std::filesystem::copy_file(pictureFile(kind, 24), dir / name,
                               std::filesystem::copy_options::overwrite_existing);
    return dir.string();
}

// One window for every repetition, as a player's: each load follows the
// last one's, whose pictures it frees once its own are made.
struct Game {
    explicit Game(FileKind kind) : platform(photoFolder(kind)) {
        form.show();
        QApplication::setActiveWindow(&form); // the first activation loads once
        QCoreApplication::processEvents();
    }
    LoadPlatform platform;
    NoChooser chooser;
    TFormZuvendel form{platform, chooser};
};

void BM_GameLoad(benchmark::State& state, FileKind kind) {
    // Never destroyed: they would outlive the application.
    static std::map<FileKind, Game*> games;
    Game*& game = games[kind];
    if (!game)
        game = new Game(kind);
    LoadPlatform& platform = game->platform;
    TFormZuvendel& form = game->form;
    for (auto _ : state) {
        if (state.range(0) > 0)
            std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        const Clock::time_point start = Clock::now();
        form.mmNewRandomClick(&form);
        state.SetIterationTime(std::chrono::duration<double>(platform.paused - start).count());
        QCoreApplication::processEvents();
    }
}

} // namespace

// Back to back, and each load after 3 s of idling (untimed), one a repetition.
BENCHMARK_CAPTURE(BM_GameLoad, jpeg420, FileKind::Jpeg420)
    ->ArgName("idle")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameLoad, jpeg420, FileKind::Jpeg420)
    ->ArgName("idle")
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameLoad, bmp24, FileKind::Bmp24)
    ->ArgName("idle")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameLoad, bmp24, FileKind::Bmp24)
    ->ArgName("idle")
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace zuv::bench
