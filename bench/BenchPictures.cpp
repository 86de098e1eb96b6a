// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace zuv::bench {

namespace {

// The temporary folder of this process, removed at exit.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's in this string with the name it chose, so the buffer has
        // to be writable and path_ is taken from it only after the call has succeeded.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zuv-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor at exit would end the process by std::terminate.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TempFolder& tempFolder() {
    // Made on the first call and destroyed at normal exit. A run that finds all its pictures in
    // ZUV_BENCH_PICTURES never creates the folder.
    static TempFolder folder;
    return folder;
}

uint8_t clampByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

Bitmap makePhoto(int32_t width, int32_t height) {
    Bitmap b = Bitmap::uninitialised(width, height);
    // Slow waves in each channel, a few sharper stripes, and noise of a few
    // levels, which is what keeps a photo's JPEG from being tiny.
    std::vector<int> waveX(static_cast<std::size_t>(width)), stripes(waveX.size());
    // Worked out once a column, so that the pixel loop calls no sine. The angle runs from 0 to
    // just under 6 radians, nearly one full wave at whatever width. Stripes are 37 columns wide,
    // one band in five: columns 0 to 36, then 185 to 221.
    for (int32_t x = 0; x < width; ++x) {
        waveX[std::size_t(x)] = int(60 * std::sin(x * 6.0 / width));
        stripes[std::size_t(x)] = (x / 37) % 5 == 0 ? 30 : 0;
    }
    // The fixed start and the wrapping unsigned arithmetic give the same noise in each run. The
    // seed carries on from pixel to pixel, so changing the order of the loops changes the picture.
    uint32_t seed = 12345;
    for (int32_t y = 0; y < height; ++y) {
        const int waveY = int(50 * std::cos(y * 5.0 / height));
        // Rises from 40 in the top row to 159 in the bottom one; the product comes before the
        // division, or the integer quotient y / height would be 0 in every row.
        const int base = 40 + 120 * y / height;
        Rgb* row = b.row(y);
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the noise is -8 to 7.
            const int noise = int(seed >> 28) - 8;
            const int wx = waveX[std::size_t(x)];
            const int s = stripes[std::size_t(x)];
            // The sums can leave the byte range: red in the top row gets down to about 40 - 59 - 8
            // = -27, which clampByte makes 0. Without it the cast would wrap to a bright value.
            row[x] = rgb(clampByte(base + wx + noise + s), clampByte(base + waveY - wx / 2 + noise),
                         clampByte(200 - base / 2 + waveY / 2 + (noise >> 1)));
        }
    }
    return b;
}

struct FileCloser {
    // unique_ptr does not call its deleter on a null pointer, so fclose is not reached when fopen
    // failed.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForWriting(const std::string& path) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        throw std::runtime_error("cannot write " + path);
    return f;
}

void writeJpeg(const std::string& path, const Bitmap& picture, FileKind kind) {
    File out = openForWriting(path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one prints its message and exits the process, so library errors do
    // not come back here as exceptions.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.get());
    const bool gray = kind == FileKind::JpegGray;
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    // Both input fields must be set before jpeg_set_defaults, which picks the file's colour space
    // and components from them.
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // For colour the defaults sample luma 2x2 against chroma 1x1, which is 4:2:0, so Jpeg420 needs
    // no branch and JpegProgressive keeps it. Luma at 1x1 makes all components equal, 4:4:4. Set
    // earlier, this would be overwritten by the defaults.
    if (kind == FileKind::Jpeg444)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (kind == FileKind::JpegProgressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Room for three samples a pixel; a gray picture uses only the first third.
    std::vector<JSAMPLE> line(std::size_t(picture.width()) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const Rgb* in = picture.row(int32_t(cinfo.next_scanline));
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint8_t r = uint8_t(in[x] >> 16), g = uint8_t(in[x] >> 8), b = uint8_t(in[x]);
            // The weights add up to 256, so the shift keeps the full range: white gives 255 * 256
            // >> 8 = 255.
            if (gray)
                line[std::size_t(x)] = JSAMPLE((r * 77 + g * 150 + b * 29) >> 8);
            else {
                line[std::size_t(x) * 3] = r;
                line[std::size_t(x) * 3 + 1] = g;
                line[std::size_t(x) * 3 + 2] = b;
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes the last buffered data to the stream, so it must come before out closes the file on
    // return.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// Low byte first, as BMP wants, whatever the byte order of the machine: put32 of 54 appends 54, 0,
// 0, 0.
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// A plain BITMAPINFOHEADER file of 24 bits, rows bottom-up, as most
// programs write one.
void writeBmp(const std::string& path, const Bitmap& picture) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3
    // gives 16.
    const uint32_t stride = (uint32_t(picture.width()) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(picture.height());
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    // The headers take 14 + 40 = 54 bytes, which is also the offset of the pixels written two
    // fields on.
    put32(head, 54 + pixelBytes);
    put32(head, 0);
    put32(head, 54);
    put32(head, 40);
    put32(head, uint32_t(picture.width()));
    // A positive height declares the rows bottom-up, so it has to agree with the downward loop
    // below.
    put32(head, uint32_t(picture.height()));
    put16(head, 1);
    put16(head, 24);
    put32(head, 0);
    put32(head, pixelBytes);
    put32(head, 2835);
    put32(head, 2835);
    put32(head, 0);
    put32(head, 0);
    File out = openForWriting(path);
    std::fwrite(head.data(), 1, head.size(), out.get());
    // The pixel loop does not reach the padding at the end, which therefore stays zero in every
    // row.
    std::vector<uint8_t> line(stride, 0);
    for (int32_t y = picture.height() - 1; y >= 0; --y) {
        const Rgb* in = picture.row(y);
        for (int32_t x = 0; x < picture.width(); ++x) {
            // BMP stores blue first; Rgb holds blue in its lowest byte.
            line[std::size_t(x) * 3] = uint8_t(in[x]);
            line[std::size_t(x) * 3 + 1] = uint8_t(in[x] >> 8);
            line[std::size_t(x) * 3 + 2] = uint8_t(in[x] >> 16);
        }
        std::fwrite(line.data(), 1, line.size(), out.get());
    }
    // Flushed by hand because FileCloser drops the result of fclose, and a failure to write the
    // buffered rest would go unnoticed.
    if (std::fflush(out.get()) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

PictureSize sizeFor(int megapixels) {
    for (const PictureSize& s : kSizes)
        if (s.megapixels == megapixels)
            return s;
    throw std::invalid_argument("no picture size of " + std::to_string(megapixels) + " MP");
}

const Bitmap& photo(int megapixels) {
    // Map nodes do not move when others are added, so references handed out earlier stay valid
    // until exit.
    static std::map<int, Bitmap> made;
    auto it = made.find(megapixels);
    if (it == made.end()) {
        // An unknown size throws here, before anything is stored.
        const PictureSize s = sizeFor(megapixels);
        it = made.emplace(megapixels, makePhoto(s.width, s.height)).first;
    }
    return it->second;
}

const char* fileKindName(FileKind kind) {
    // These names become file names in pictureFile, so a changed one no longer matches pictures
    // already in ZUV_BENCH_PICTURES.
    switch (kind) {
    case FileKind::Jpeg420:
        return "jpeg420";
    case FileKind::Jpeg444:
        return "jpeg444";
    case FileKind::JpegProgressive:
        return "jpegprog";
    case FileKind::JpegGray:
        return "jpeggray";
    case FileKind::Bmp24:
        return "bmp24";
    }
    return "?";
}

const std::string& pictureFile(FileKind kind, int megapixels) {
    // The environment and the disk are consulted only until a pair of kind and size has its path;
    // later calls return the stored string.
    static std::map<std::pair<FileKind, int>, std::string> made;
    const auto key = std::make_pair(kind, megapixels);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    const bool bmp = kind == FileKind::Bmp24;
    const std::string name = std::string(fileKindName(kind)) + "-" + std::to_string(megapixels) +
                             (bmp ? ".bmp" : ".jpg");
    // bench/compare.sh hands over the pictures it made, so that both kinds
    // of measurement see the same files.
    if (const char* given = std::getenv("ZUV_BENCH_PICTURES")) {
        const std::filesystem::path path = std::filesystem::path(given) / name;
        // A file missing from the given folder falls through to being made, so the folder may hold
        // just some of them.
        if (std::filesystem::is_regular_file(path))
            return made.emplace(key, path.string()).first->second;
    }
    const std::string path = (tempFolder().path() / name).string();
    if (bmp)
        writeBmp(path, photo(megapixels));
    else
        writeJpeg(path, photo(megapixels), kind);
    // Stored only after the writer has returned; if it throws, the next call tries again.
    return made.emplace(key, path).first->second;
}

Bitmap touchedBitmap(int32_t width, int32_t height) {
    return Bitmap::filled(width, height, kWhite);
}

std::pair<int32_t, int32_t> twoLargestBlocks(const std::vector<Block>& blocks) {
    std::vector<int32_t> order(blocks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    // Stable, so of equal areas the lower index comes first: areas 4, 9, 9 give 1 and 2. The
    // product is widened to 64 bits before it can overflow.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        const Block &bx = blocks[std::size_t(x)], &by = blocks[std::size_t(y)];
        return int64_t(bx.width()) * bx.height() > int64_t(by.width()) * by.height();
    });
    // at() throws std::out_of_range when there are fewer than two blocks.
    return {order.at(0), order.at(1)};
}

} // namespace zuv::bench
