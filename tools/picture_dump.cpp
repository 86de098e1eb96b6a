// picture-dump FILE
//
// Loads FILE exactly as the game does (at a 24-bit screen) and writes it to
// stdout as a binary PPM; on failure prints the error report's text to
// stderr and exits 1.
#include "board/Error.h"
#include "picture/PictureFile.h"

#include <cstdio>
#include <new>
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: picture-dump FILE\n", stderr);
        return 2;
    }
    try {
        const zuv::Bitmap picture = zuv::loadPictureFile(argv[1], 24);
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
