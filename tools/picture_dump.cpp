// SPDX-License-Identifier: GPL-3.0-or-later
// picture-dump FILE
//
// Loads FILE exactly as the game does (at a 24-bit screen) and writes it to
// stdout as a binary PPM; on failure prints the error report's text to
// stderr and exits 1, having written nothing.
#include "board/Error.h"
#include "picture/PictureFile.h"

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: picture-dump FILE\n", stderr);
        return 2;
    }
    try {
        const zuv::Bitmap picture = zuv::loadPictureFile(argv[1], 24);
        std::printf("P6\n%d %d\n255\n", picture.width(), picture.height());
        std::vector<unsigned char> line(std::size_t(picture.width()) * 3);
        for (int32_t y = 0; y < picture.height(); ++y) {
            const zuv::Rgb* in = picture.row(y);
            for (int32_t x = 0; x < picture.width(); ++x) {
                line[std::size_t(x) * 3] = static_cast<unsigned char>(in[x] >> 16);
                line[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(in[x] >> 8);
                line[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(in[x]);
            }
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", zuv::errorReportText(zuv::kOutOfMemory).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", zuv::errorReportText(e.what()).c_str());
    }
    return 1;
}
