// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a picture file as the game does, beside what the libraries do
// on their own with the same file: Qt's QImageReader for a Windows bitmap,
// a bare libjpeg decode (rows into a strip, thrown away) for a JPEG.
//
// Fresh memory from the system costs a page fault and a cleared page every
// 4 KiB, a price that depends on how long ago the system got it back:
// BM_FreshPicture measures that alone, with a mapping of its own as a
// reader without a store of its own takes it; BM_PictureMemory measures a
// Bitmap's, from the heap.
// The cases with idle:3 wait 3 s (untimed) before each load, as a player
// does between pictures, where idle:0 load back to back.
#include "BenchPictures.h"
#include "picture/FileData.h"
#include "picture/PictureCopies.h"
#include "picture/PictureFile.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace zuv::bench {

namespace {

// Before a timed load in an idle:3 case: 3 s with nothing to do, untimed.
void idleBeforeLoad(benchmark::State& state, int64_t seconds) {
    if (seconds <= 0)
        return;
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    state.ResumeTiming();
}

// A picture's fresh memory: allocated, every pixel written once, freed.
void BM_FreshPicture(benchmark::State& state) {
    const PictureSize size = sizeFor(int(state.range(0)));
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * sizeof(Rgb);
    for (auto _ : state) {
        idleBeforeLoad(state, state.range(1));
        void* pixels =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels == MAP_FAILED) {
            state.SkipWithError("no memory");
            break;
        }
        std::memset(pixels, 0xFF, bytes);
        benchmark::DoNotOptimize(pixels);
        ::munmap(pixels, bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(size.width) * size.height);
}

void BM_PictureMemory(benchmark::State& state) {
    const PictureSize size = sizeFor(int(state.range(0)));
    for (auto _ : state) {
        idleBeforeLoad(state, state.range(1));
        Bitmap picture = Bitmap::uninitialised(size.width, size.height);
        std::memset(picture.data(), 0xFF, picture.pixelCount() * sizeof(Rgb));
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(size.width) * size.height);
}

void BM_BmpOurs(benchmark::State& state) {
    const int mp = int(state.range(0));
    const std::string& path = pictureFile(FileKind::Bmp24, mp);
    for (auto _ : state) {
        idleBeforeLoad(state, state.range(1));
        Bitmap picture = loadPictureFile(path);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(photo(mp).pixelCount()));
}

void BM_BmpQt(benchmark::State& state) {
    const int mp = int(state.range(0));
    const QString path = QString::fromStdString(pictureFile(FileKind::Bmp24, mp));
    // Qt refuses pictures above 256 MB by default; ours has no such limit.
    QImageReader::setAllocationLimit(0);
    for (auto _ : state) {
        idleBeforeLoad(state, state.range(1));
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError(reader.errorString().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(photo(mp).pixelCount()));
}

FileKind jpegKind(int64_t k) {
    static constexpr FileKind kinds[] = {FileKind::Jpeg420, FileKind::Jpeg444,
                                         FileKind::JpegProgressive, FileKind::JpegGray};
    return kinds[k];
}

void BM_JpegOurs(benchmark::State& state) {
    const FileKind kind = jpegKind(state.range(0));
    const int mp = int(state.range(1));
    const std::string& path = pictureFile(kind, mp);
    for (auto _ : state) {
        idleBeforeLoad(state, state.range(2));
        Bitmap picture = loadPictureFile(path);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetLabel(fileKindName(kind));
    state.SetItemsProcessed(state.iterations() * int64_t(photo(mp).pixelCount()));
}

// What the library costs by itself: the file read into memory and decoded
// with the game's settings into a strip of rows in the library's own
// layout, as djpeg does.
void BM_JpegLib(benchmark::State& state) {
    const FileKind kind = jpegKind(state.range(0));
    const int mp = int(state.range(1));
    const std::string& path = pictureFile(kind, mp);
    for (auto _ : state) {
        const std::vector<uint8_t> data = readWholeFile(path);
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.do_fancy_upsampling = TRUE;
        cinfo.do_block_smoothing = TRUE;
        if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
            cinfo.out_color_space = JCS_GRAYSCALE;
            cinfo.quantize_colors = TRUE;
            cinfo.desired_number_of_colors = 236;
        } else {
            cinfo.out_color_space = JCS_RGB;
        }
        jpeg_start_decompress(&cinfo);
        JSAMPARRAY strip =
            (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                       cinfo.output_width * cinfo.output_components, 16);
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, strip, 16);
        benchmark::DoNotOptimize(strip[0][0]);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    state.SetLabel(fileKindName(kind));
    state.SetItemsProcessed(state.iterations() * int64_t(photo(mp).pixelCount()));
}

// The 24-megapixel progressive photo with an EXIF block saying it is to be
// turned 90° clockwise, as a phone's portrait photo: written once beside it.
const std::string& turnedPhoto() {
    static const std::string path = [] {
        const std::vector<uint8_t> jpg = readWholeFile(pictureFile(FileKind::JpegProgressive, 24));
        // APP1: "Exif", a little-endian TIFF header and one directory entry,
        // the orientation (0x0112, a short) 6.
        const std::vector<uint8_t> app1 = {
            0xFF, 0xE1, 0,    34,   'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
            1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
        std::vector<uint8_t> turned(jpg.begin(), jpg.begin() + 2);
        turned.insert(turned.end(), app1.begin(), app1.end());
        turned.insert(turned.end(), jpg.begin() + 2, jpg.end());
        const std::string out =
            (std::filesystem::path(pictureFile(FileKind::JpegProgressive, 24)).parent_path() /
             "turned.jpg")
                .string();
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fwrite(turned.data(), 1, turned.size(), f);
        std::fclose(f);
        return out;
    }();
    return path;
}

// The game's load of that photo: both copies of the upright picture.
void BM_JpegTurnedLoad(benchmark::State& state) {
    const std::string& path = turnedPhoto();
    for (auto _ : state) {
        PictureCopies copies = loadPictureCopies(path);
        benchmark::DoNotOptimize(copies.source.data());
    }
    state.SetLabel("progressive, EXIF orientation 6");
}
BENCHMARK(BM_JpegTurnedLoad)->Unit(benchmark::kMillisecond);

void kindsAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "mp"});
    for (int kind = 0; kind < 4; ++kind)
        for (const PictureSize& s : kSizes)
            b->Args({kind, s.megapixels});
    b->Unit(benchmark::kMillisecond);
}

// Every size back to back; the photo's size also after idling, one load a
// repetition, since each takes 3 s of waiting.
void sizesWarm(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mp", "idle"});
    for (const PictureSize& s : kSizes)
        b->Args({s.megapixels, 0});
    b->Unit(benchmark::kMillisecond);
}
void afterIdle(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mp", "idle"});
    b->Args({24, 3});
    b->Iterations(1);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FreshPicture)->Apply(sizesWarm);
BENCHMARK(BM_FreshPicture)->Apply(afterIdle);
BENCHMARK(BM_PictureMemory)->Apply(sizesWarm);
BENCHMARK(BM_PictureMemory)->Apply(afterIdle);
BENCHMARK(BM_BmpOurs)->Apply(sizesWarm);
BENCHMARK(BM_BmpOurs)->Apply(afterIdle);
BENCHMARK(BM_BmpQt)->Apply(sizesWarm);
BENCHMARK(BM_BmpQt)->Apply(afterIdle);
// Every kind and size back to back; the 4:2:0 photo also after idling.
void kindsAndSizesWarm(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "mp", "idle"});
    for (int kind = 0; kind < 4; ++kind)
        for (const PictureSize& s : kSizes)
            b->Args({kind, s.megapixels, 0});
    b->Unit(benchmark::kMillisecond);
}
void jpegAfterIdle(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "mp", "idle"});
    b->Args({0, 24, 3});
    b->Iterations(1);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_JpegOurs)->Apply(kindsAndSizesWarm);
BENCHMARK(BM_JpegOurs)->Apply(jpegAfterIdle);
BENCHMARK(BM_JpegLib)->Apply(kindsAndSizes);

} // namespace

} // namespace zuv::bench
