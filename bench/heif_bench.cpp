// SPDX-License-Identifier: GPL-3.0-or-later
// A phone's 12 MP HEIC loaded as the game does (read, checked, decoded by
// libheif, made the game's pixels), beside heif-convert of the same file:
// libheif's own command, decoding it and writing its planes as they come
// (.y4m, no colour conversion), a whole process per run.
#include "BenchPictures.h"
#include "picture/PictureFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <libheif/heif.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zuv::bench {

namespace {

constexpr int32_t kWidth = 4032, kHeight = 3024; // a phone's 12 MP, 4:3

struct HeifFolder {
    // The process id keeps runs at the same time apart. As a member initialiser it is ready before
    // the constructor's body creates the folder.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zuv-bench-heif-" + std::to_string(::getpid()));
    HeifFolder() { std::filesystem::create_directories(path); }
    ~HeifFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
const HeifFolder& folder() {
    static const HeifFolder made;
    return made;
}

bool ok(const heif_error& e) {
    return e.code == heif_error_Ok;
}

// The middle of the 24 MP photo, coded by x265 at quality 80 (about 3 MB,
// as a phone's); or ZUV_BENCH_PICTURES/heic-12.heic where there is one.
std::string heicFile() {
    // The lambda runs once a process, so the costly encoding is shared by both benchmarks. A
    // failure is kept as well: the empty path is returned from then on without another try.
    static const std::string path = []() -> std::string {
        if (const char* given = std::getenv("ZUV_BENCH_PICTURES")) {
            const auto file = std::filesystem::path(given) / "heic-12.heic";
            if (std::filesystem::is_regular_file(file))
                return file.string();
        }
        const Bitmap& source = photo(24);
        // Centres the crop: in the 6000 x 4000 photo it starts at column 984 and row 488. The
        // photo must be at least as large as the crop, or these turn negative.
        const int32_t left = (source.width() - kWidth) / 2, top = (source.height() - kHeight) / 2;
        heif_image* image = nullptr;
        heif_context* context = heif_context_alloc();
        heif_encoder* encoder = nullptr;
        const std::string out = (folder().path / "heic-12.heic").string();
        // Each step runs only if the one before succeeded, and image stays null if it was never
        // created.
        bool made = ok(heif_image_create(kWidth, kHeight, heif_colorspace_RGB,
                                         heif_chroma_interleaved_RGB, &image)) &&
                    ok(heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8));
        if (made) {
            // libheif chooses the stride, which may exceed the 12096 bytes of a row's pixels, so
            // rows are addressed by it and not packed.
            int stride = 0;
            uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
            for (int32_t y = 0; y < kHeight; ++y) {
                const Rgb* in = source.row(top + y) + left;
                uint8_t* o = plane + std::size_t(y) * std::size_t(stride);
                for (int32_t x = 0; x < kWidth; ++x, o += 3) {
                    o[0] = uint8_t(in[x] >> 16);
                    o[1] = uint8_t(in[x] >> 8);
                    o[2] = uint8_t(in[x]);
                }
            }
        }
        // The encoder must be obtained before it can be configured, and the context needs its
        // encoded image before it is written. The two nulls ask for default options and for no
        // image handle, so there is none to release.
        made = made &&
               ok(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder)) &&
               ok(heif_encoder_set_lossy_quality(encoder, 80)) &&
               ok(heif_encoder_set_parameter_string(encoder, "preset", "fast")) &&
               ok(heif_context_encode_image(context, image, encoder, nullptr, nullptr)) &&
               ok(heif_context_write_to_file(context, out.c_str()));
        // Reached after success and failure alike; the tests release just what was obtained.
        if (encoder)
            heif_encoder_release(encoder);
        if (image)
            heif_image_release(image);
        heif_context_free(context);
        return made ? out : std::string();
    }();
    return path;
}

void BM_HeifOurs(benchmark::State& state) {
    // Fetched ahead of the loop, so that making the photo and encoding it are not timed.
    const std::string file = heicFile();
    if (file.empty()) {
        state.SkipWithError("no HEIC file");
        return;
    }
    for (auto _ : state) {
        // The bitmap is destroyed within the iteration, so freeing its memory is part of the
        // measured time.
        Bitmap picture = loadPictureFile(file);
        benchmark::DoNotOptimize(picture.data());
    }
    // Counts pixels, 12,192,768 an iteration. The number comes from the constants and not from the
    // file, so a supplied heic-12.heic has to be 4032 x 3024 for the rate to hold.
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_HeifConvert(benchmark::State& state) {
    const std::string file = heicFile();
    const std::string out = (folder().path / "out.y4m").string();
    const std::string command = "heif-convert '" + file + "' '" + out + "' >/dev/null 2>&1";
    // An untimed run first, to find out whether the command works at all. The test for an empty
    // path comes before it, so no command is started without an input.
    if (file.empty() || std::system(command.c_str()) != 0) {
        state.SkipWithError("heif-convert failed (libheif-examples installed?)");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("heif-convert failed");
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

} // namespace

BENCHMARK(BM_HeifOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time, because the decoding happens in a child process, whose work the benchmark's own CPU
// clock does not count.
BENCHMARK(BM_HeifConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace zuv::bench
