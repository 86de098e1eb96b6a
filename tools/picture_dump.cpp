// SPDX-License-Identifier: GPL-3.0-or-later
// picture-dump FILE
//
// Loads FILE exactly as the game does (at a 24-bit screen) and writes it to
// stdout as a binary PPM; on failure prints the error report's text to
// stderr and exits 1. A JPEG's rows go out as they are decoded, so a fatal
// error found after the first rows leaves those rows on stdout.
//
// Built twice from this file: picture-dump reads JPEG and .bmp files itself
// and hands every other name to picture-dump-qt beside it, which reads
// everything, Qt's formats too. Starting with Qt's libraries loaded costs a
// process some 10 ms, as long as a tenth of a 24-megapixel photo's
// decoding, and only the files that may need Qt's reader should pay it.
#include "board/Error.h"
#include "picture/OwnFormats.h"
#if defined(ZUV_DUMP_WITH_QT)
#include "picture/PictureFile.h"
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// 0xFFRRGGBB pixels to R, G, B bytes.
void toRgbPlain(const zuv::Rgb* in, unsigned char* out, int32_t count) {
    for (int32_t x = 0; x < count; ++x, out += 3) {
        out[0] = static_cast<unsigned char>(in[x] >> 16);
        out[1] = static_cast<unsigned char>(in[x] >> 8);
        out[2] = static_cast<unsigned char>(in[x]);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same with one byte shuffle per four pixels: a 24-megapixel photo's
// rows are then read about as fast as memory delivers them. Each store
// writes 16 bytes of which the next one overwrites the last 4, so the loop
// stops while a whole 16 bytes still fit in the row.
__attribute__((target("ssse3"))) void toRgbShuffled(const zuv::Rgb* in, unsigned char* out,
                                                    int32_t count) {
    // Little-endian pixel bytes are B, G, R, A: pick R, G, B of each.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 6 <= count; x += 4, out += 12) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(four, order));
    }
    toRgbPlain(in + x, out, count - x);
}
#endif

using RowConverter = void (*)(const zuv::Rgb*, unsigned char*, int32_t);

RowConverter rowConverter() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3"))
        return toRgbShuffled;
#endif
    return toRgbPlain;
}

// False for a character device such as /dev/null or a terminal, whose
// writes cost next to nothing: there a writer thread's wake-ups cost more
// than it saves (measured). A pipe or a file takes its time.
bool writesTakeTime(std::FILE* out) {
    struct stat info {};
    return ::fstat(::fileno(out), &info) != 0 || !S_ISCHR(info.st_mode);
}

// Writes one picture's PPM as its rows come: the header at begin(), each
// strip as R, G, B bytes when it is done. From kThreaded bytes of output on
// a writer thread converts and writes each strip while the decoder makes the
// next ones into the other slots of a ring. The two share only two counters
// of strips; each wakes the other only when that one may be waiting, since a
// wake-up through the kernel costs more than writing a strip.
class PpmWriter : public zuv::RowSink {
public:
    explicit PpmWriter(std::FILE* out) : out_(out) {}
    ~PpmWriter() override {
        // Leaving on an error: strips not yet written stay unwritten.
        stop(true);
    }
    PpmWriter(const PpmWriter&) = delete;
    PpmWriter& operator=(const PpmWriter&) = delete;

    void begin(int32_t width, int32_t height) override {
        width_ = width;
        std::fprintf(out_, "P6\n%d %d\n255\n", width, height);
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
        const uint32_t slots = bytes >= kThreaded && writesTakeTime(out_) ? kSlots : 1;
        for (uint32_t i = 0; i < slots; ++i)
            slots_.emplace_back(std::size_t(width) * kStripRows);
        counts_.assign(slots, 0);
        line_.resize(std::size_t(width) * 3 * kStripRows);
        if (slots > 1) {
            try {
                writer_ = std::thread([this] { writeInTurn(); });
            } catch (const std::system_error&) {
                slots_.resize(1); // no thread to be had: write each strip at once
                counts_.resize(1);
            }
        }
    }

    zuv::Rgb* rowsAt(int32_t, int32_t) override {
        if (!writer_.joinable())
            return slots_[0].data();
        const auto ring = uint32_t(slots_.size());
        for (uint32_t w = written_.load(std::memory_order_acquire); made_ - w >= ring;
             w = written_.load(std::memory_order_acquire)) {
            decoderWaits_.store(true, std::memory_order_seq_cst);
            if (made_ - written_.load(std::memory_order_seq_cst) >= ring)
                written_.wait(w, std::memory_order_acquire);
            decoderWaits_.store(false, std::memory_order_relaxed);
        }
        return slots_[made_ % ring].data();
    }

    void rowsDone(int32_t, int32_t count) override {
        if (!writer_.joinable()) {
            writeStrip(slots_[0].data(), count);
            return;
        }
        const auto ring = uint32_t(slots_.size());
        counts_[made_ % ring] = count;
        ++made_;
        published_.store(made_, std::memory_order_seq_cst);
        if (made_ % (ring / 2) == 0 && writerWaits_.load(std::memory_order_seq_cst))
            published_.notify_one();
    }

    // Waits until every strip is written; the stream's own state tells
    // whether writing failed.
    void finish() { stop(false); }

private:
    static constexpr int32_t kStripRows = zuv::kMaxStripRows;
    static constexpr uint32_t kSlots = 8;
    static constexpr std::size_t kThreaded = std::size_t(2) << 20;
    // In published_ beside the count of strips: no more will come.
    static constexpr uint32_t kStopped = 0x80000000u;

    void writeStrip(const zuv::Rgb* pixels, int32_t rows) {
        unsigned char* out = line_.data();
        for (int32_t r = 0; r < rows; ++r, out += std::size_t(width_) * 3)
            convert_(pixels + std::size_t(r) * std::size_t(width_), out, width_);
        std::fwrite(line_.data(), 1, std::size_t(width_) * 3 * std::size_t(rows), out_);
    }

    void writeInTurn() {
        const auto ring = uint32_t(slots_.size());
        uint32_t done = 0;
        for (;;) {
            const uint32_t seen = published_.load(std::memory_order_acquire);
            if (seen & kStopped && (abandon_.load() || (seen & ~kStopped) == done))
                return;
            if ((seen & ~kStopped) == done) {
                writerWaits_.store(true, std::memory_order_seq_cst);
                if (published_.load(std::memory_order_seq_cst) == seen)
                    published_.wait(seen, std::memory_order_acquire);
                writerWaits_.store(false, std::memory_order_relaxed);
                continue;
            }
            writeStrip(slots_[done % ring].data(), counts_[done % ring]);
            ++done;
            written_.store(done, std::memory_order_seq_cst);
            if (decoderWaits_.load(std::memory_order_seq_cst))
                written_.notify_one();
        }
    }

    void stop(bool abandon) {
        if (!writer_.joinable())
            return;
        abandon_.store(abandon);
        published_.fetch_or(kStopped, std::memory_order_seq_cst);
        published_.notify_one();
        writer_.join();
    }

    std::FILE* out_;
    const RowConverter convert_ = rowConverter();
    int32_t width_ = 0;
    std::vector<std::vector<zuv::Rgb>> slots_;
    std::vector<int32_t> counts_;     // rows in each slot
    std::vector<unsigned char> line_; // a strip's bytes, for the writing thread only
    uint32_t made_ = 0;               // strips done, the decoder's own count
    std::atomic<uint32_t> published_{0}, written_{0};
    std::atomic<bool> writerWaits_{false}, decoderWaits_{false}, abandon_{false};
    std::thread writer_;
};

#if defined(ZUV_DUMP_WITH_QT)
zuv::Bitmap loadWhole(const std::string& path) {
    return zuv::loadPictureFile(path, 24);
}
#else
zuv::Bitmap loadWhole(const std::string& path) {
    return zuv::loadOwnFormatFile(path, 24);
}

// Runs picture-dump-qt, from this program's folder, in this process's place.
int runWithQt(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string helper = (self.parent_path() / "picture-dump-qt").string();
    if (!error)
        ::execv(helper.c_str(), argv);
    std::fprintf(stderr, "picture-dump: can't run %s: %s\n", helper.c_str(),
                 error ? error.message().c_str() : std::strerror(errno));
    return 1;
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: picture-dump FILE\n", stderr);
        return 2;
    }
#if !defined(ZUV_DUMP_WITH_QT)
    if (!zuv::isOwnFormatName(argv[1]))
        return runWithQt(argv);
#endif
    try {
        {
            PpmWriter ppm(stdout);
            if (zuv::loadJpegFileRows(argv[1], ppm, 24)) {
                ppm.finish();
                return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
            }
        }
        const zuv::Bitmap picture = loadWhole(argv[1]);
        std::printf("P6\n%d %d\n255\n", picture.width(), picture.height());
        const RowConverter convert = rowConverter();
        std::vector<unsigned char> line(std::size_t(picture.width()) * 3);
        for (int32_t y = 0; y < picture.height(); ++y) {
            convert(picture.row(y), line.data(), picture.width());
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", zuv::errorReportText(zuv::kOutOfMemory).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", zuv::errorReportText(e.what()).c_str());
    }
    return 1;
}
