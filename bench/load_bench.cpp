// Loading a picture file as the game does, beside what the libraries do
// on their own with the same file: Qt's QImageReader for a Windows bitmap,
// a bare libjpeg decode (rows into a strip, thrown away) for a JPEG.
#include "BenchPictures.h"
#include "picture/FileData.h"
#include "picture/PictureFile.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <vector>

namespace zuv::bench {

namespace {

void BM_BmpOurs(benchmark::State& state) {
    const int mp = int(state.range(0));
    const std::string& path = pictureFile(FileKind::Bmp24, mp);
    for (auto _ : state) {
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

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("mp");
    for (const PictureSize& s : kSizes)
        b->Arg(s.megapixels);
    b->Unit(benchmark::kMillisecond);
}

void kindsAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "mp"});
    for (int kind = 0; kind < 4; ++kind)
        for (const PictureSize& s : kSizes)
            b->Args({kind, s.megapixels});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BmpOurs)->Apply(sizes);
BENCHMARK(BM_BmpQt)->Apply(sizes);
BENCHMARK(BM_JpegOurs)->Apply(kindsAndSizes);
BENCHMARK(BM_JpegLib)->Apply(kindsAndSizes);

} // namespace

} // namespace zuv::bench
