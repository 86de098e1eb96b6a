// SPDX-License-Identifier: GPL-3.0-or-later
// The game's load of a 24-megapixel picture, a 4:2:0 JPEG or a 24-bit BMP,
// from the start of the load to the whole picture painted: the file read
// and decoded, the control's copy made, the window fitted and painted, the
// reduced view worked out. The second's wait that follows is left out, and
// so is the shuffle after it. Yardsticks: BM_JpegLib, the bare library
// decoding the same file as djpeg does, and, in bench/compare.sh, djpeg and
// ImageMagick as whole processes. Then what a player feels of a game on that
// JPEG: the shuffle (F4), the peek (F1) and a pair of clicks, each through
// its paint, with the game's own pauses left out. It runs on whatever
// platform Qt is given: offscreen, or a real X server.
#include "BenchPictures.h"
#include "app/FormZuvendel.h"
#include "app/PictureControl.h"
#include "app/Platform.h"
#include "app/QtPlatform.h"

#include <QAction>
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
// program in a folder that holds only the photo, a pause that notes when it
// began instead of waiting, a fixed time of day (so every build gets the same
// partitions) and a win answered Yes without a box.
class LoadPlatform : public Platform {
public:
    explicit LoadPlatform(std::string folder) : folder_(std::move(folder)) {}
    Clock::time_point paused;

    uint32_t tickCount() override { return real_.tickCount(); }
    void sleep(uint32_t) override { paused = Clock::now(); }
    int messageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned flags) override {
        if (flags & kMbYesNo)
            return kIdYes;
        return real_.messageBox(owner, text, caption, flags);
    }
    uint32_t utcMillisecondsOfDay() override { return 43200000; }
    QSize screenSize() override { return {1920, 1080}; }
    int screenBitsPerPixel() override { return 24; }
    QRect availableArea(const QScreen*) override { return {0, 0, 1920, 1080}; }
    std::string programFilePath() override { return folder_ + "/zuvendel"; }
    void awaitWindowSize(QWidget* window) override { real_.awaitWindowSize(window); }
    void showDialog(QDialog*) override {}
    QMargins frameMargins(QWidget* window) override { return real_.frameMargins(window); }
    void dropQueuedInput() override { real_.dropQueuedInput(); }

private:
    QtPlatform real_;
    std::string folder_;
};

class NoChooser : public PictureChooser {
public:
    std::optional<std::string> choose(QWidget*, const std::string&) override { return {}; }
    int filter() const override { return 0; }
    void setFilter(int) override {}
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
        form.Start(); // the start-up load, once
        awaitLook();
    }
    // The start-up picture's look, and the shuffle after it, may wait for
    // the window's first exposure: waited for here, so that every build's
    // games start from the same draws and get the same partitions.
    void awaitLook() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (platform.paused == Clock::time_point() && Clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
    }
    LoadPlatform platform;
    NoChooser chooser;
    TFormZuvendel form{platform, chooser};
};

// One game a kind of picture, never destroyed: it would outlive the
// application.
Game& gameOn(FileKind kind) {
    static std::map<FileKind, Game*> games;
    Game*& game = games[kind];
    if (!game)
        game = new Game(kind);
    return *game;
}

void BM_GameLoad(benchmark::State& state, FileKind kind) {
    Game& game = gameOn(kind);
    LoadPlatform& platform = game.platform;
    TFormZuvendel& form = game.form;
    for (auto _ : state) {
        if (state.range(0) > 0)
            std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        const Clock::time_point start = Clock::now();
        form.mmNewRandomClick(&form);
        state.SetIterationTime(std::chrono::duration<double>(platform.paused - start).count());
        QCoreApplication::processEvents();
    }
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game on the 24-megapixel JPEG at the level of that largest block side.
TFormZuvendel& jpegGameAtSide(int64_t side) {
    TFormZuvendel& form = gameOn(FileKind::Jpeg420).form;
    QAction* const levels[] = {form.mmLevel0, form.mmLevel1, form.mmLevel2, form.mmLevel3,
                               form.mmLevel4};
    for (QAction* level : levels)
        if (level->data().toInt() == side)
            form.mmLevelClick(level);
    return form;
}

// F4: a new partition, the whole picture, the 55 swaps, the outlines, painted.
void BM_GameShuffle(benchmark::State& state) {
    TFormZuvendel& form = jpegGameAtSide(state.range(0));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        form.mmRandomizeClick(&form);
        QCoreApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
    }
}

// F1: the whole picture painted, then (after the second's pause, not timed)
// every block and the outlines again, painted.
void BM_GamePeek(benchmark::State& state) {
    TFormZuvendel& form = jpegGameAtSide(state.range(0));
    form.mmRandomizeClick(&form);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        form.mmHelpClick(&form);
        QCoreApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
    }
}

// A pair of clicks, a quarter of the picture's width in from either side:
// each red outline painted, then (after the pause, not timed) the swap, the
// outlines and the solved test, painted. Each pair swaps back the last one.
void BM_GamePair(benchmark::State& state) {
    TFormZuvendel& form = jpegGameAtSide(state.range(0));
    form.mmRandomizeClick(&form);
    QCoreApplication::processEvents();
    const Bitmap& shown = form.Image1->canvas().bitmap();
    const int x1 = shown.width() / 4, x2 = shown.width() * 3 / 4, y = shown.height() / 2;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        form.Image1MouseDown(&form, Qt::LeftButton, {}, x1, y);
        QCoreApplication::processEvents();
        form.Image1MouseDown(&form, Qt::LeftButton, {}, x2, y);
        QCoreApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
    }
}

void sides(benchmark::internal::Benchmark* b) {
    b->ArgName("side")->Arg(18)->Arg(10)->Arg(1);
    // As many in every build, so that each gets the same partitions.
    b->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_GameShuffle)->Apply(sides);
BENCHMARK(BM_GamePeek)->Apply(sides);
BENCHMARK(BM_GamePair)->Apply(sides);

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
