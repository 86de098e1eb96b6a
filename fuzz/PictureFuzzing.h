// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one fuzz input does, shared by the libFuzzer targets and by the test
// that replays the committed corpus in every build. The input is a whole
// picture file; it goes to the game's readers the way the game loads it and
// the way the open-picture dialog previews it. A picture, zuv::Error or
// std::bad_alloc are the only outcomes allowed: anything else leaves these
// functions as an exception (which libFuzzer reports as a crash), and a
// picture that breaks the readers' promises throws BrokenPromise.

#include "board/Bitmap.h"
#include "board/Error.h"
#include "picture/BmpHeader.h"
#include "picture/BmpReader.h"
#include "picture/HeifReader.h"
#include "picture/JpegDecoder.h"
#include "picture/Preview.h"
#include "picture/QtPictureReader.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace zuv::fuzz {

using Bytes = std::span<const uint8_t>;

// A reader returned something it must never return.
class BrokenPromise : public std::logic_error {
public:
    explicit BrokenPromise(const std::string& what) : std::logic_error(what) {}
};

struct Options {
    // Pictures within the pixel limit cost time and memory in proportion to
    // their size, however short the file; past this many pixels they are
    // left out, so that the fuzzer spends its time on variety. Pictures past
    // the limit always go in: refusing them is what the guard is for.
    // 0: no such cut.
    uint64_t maxPixels = 0;
    // Where the preview's copy of the input goes, without extension; empty:
    // no preview.
    std::string previewStem;
};

// The cut the fuzzers use unless ZUV_FUZZ_MAX_PIXELS says otherwise (0 for
// none): a quarter of a megapixel keeps every unit within a millisecond or
// so under the sanitizers.
inline uint64_t maxPixelsFromEnvironment() {
    const char* text = std::getenv("ZUV_FUZZ_MAX_PIXELS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : uint64_t(1) << 18;
}

// How a reader ended: the error's message, or nullopt for a picture.
using Outcome = std::optional<std::string>;

inline void checkPicture(const Bitmap& b, const char* reader) {
    const std::string who = reader;
    if (b.width() < 0 || b.height() < 0 || (b.width() == 0) != (b.height() == 0))
        throw BrokenPromise(who + ": size " + std::to_string(b.width()) + " x " +
                            std::to_string(b.height()));
    if (!fitsPixelLimit(b.width(), b.height()))
        throw BrokenPromise(who + ": picture past the pixel limit");
    for (std::size_t i = 0; i < b.pixelCount(); ++i)
        if ((b.data()[i] >> 24) != 0xFF)
            throw BrokenPromise(who + ": pixel " + std::to_string(i) + " is not opaque");
}

// Runs one reader; zuv::Error and std::bad_alloc are outcomes, every other
// exception passes on.
template <typename Read> Outcome outcomeOf(const char* reader, Read read) {
    try {
        checkPicture(read(), reader);
        return std::nullopt;
    } catch (const Error& e) {
        return std::string(e.what());
    } catch (const std::bad_alloc&) {
        return std::string(kOutOfMemory);
    }
}

// Whether two readers may differ on "Out of memory": decoding for an 8-bit
// screen needs more of it than for a colour one; the preview refuses exactly
// what the load refuses.
enum class Memory { MayDiffer, Agrees };

// Two readers of the same file must agree on whether it is a picture and
// on the reason when it is not.
inline void expectSameOutcome(const Outcome& a, const char* readerA, const Outcome& b,
                              const char* readerB, Memory memory = Memory::Agrees) {
    if (a == b)
        return;
    if (memory == Memory::MayDiffer && ((a && *a == kOutOfMemory) || (b && *b == kOutOfMemory)))
        return;
    auto text = [](const Outcome& o) { return o ? "\"" + *o + "\"" : std::string("a picture"); };
    throw BrokenPromise(std::string(readerA) + " gives " + text(a) + ", " + readerB + " " +
                        text(b));
}

// The preview box: from the last two bytes, so that mutations try every
// reduction; 200 × 200 (the dialog's) for a file too short to have them.
inline void previewBox(Bytes file, int& width, int& height) {
    width = height = 200;
    if (file.size() >= 2) {
        width = 1 + file[file.size() - 1] % 200;
        height = 1 + file[file.size() - 2] % 200;
    }
}

inline Outcome previewOutcome(Bytes file, const std::string& path) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    int width = 0;
    int height = 0;
    previewBox(file, width, height);
    const Outcome outcome = outcomeOf("preview", [&] {
        Bitmap preview = decodePreview(path, width, height);
        if (preview.width() > width || preview.height() > height)
            throw BrokenPromise("preview " + std::to_string(preview.width()) + " x " +
                                std::to_string(preview.height()) + " overflows its box " +
                                std::to_string(width) + " x " + std::to_string(height));
        return preview;
    });
    std::remove(path.c_str());
    return outcome;
}

// ---------------------------------------------------------------------------
// Windows bitmaps

// Uncompressed pixels must be in the file before anything is allocated for
// them, so only run-length pictures grow large from a short file.
inline bool bmpWorthReading(Bytes file, uint64_t maxPixels) {
    if (maxPixels == 0 || file.empty())
        return true;
    try {
        const BmpHeader h = readBmpHeader(file);
        const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
        return h.encoding == BmpEncoding::Plain || pixels <= maxPixels ||
               !fitsPixelLimit(h.width, h.height);
    } catch (const Error&) {
        return true; // the reader refuses it the same way, and fast
    }
}

// False when the file was left out (see Options::maxPixels).
inline bool fuzzBmp(Bytes file, const Options& options) {
    if (!bmpWorthReading(file, options.maxPixels))
        return false;
    const Outcome read = outcomeOf("readBmp", [&] { return readBmp(file); });
    if (!options.previewStem.empty())
        expectSameOutcome(read, "readBmp", previewOutcome(file, options.previewStem + ".bmp"),
                          "the preview");
    return true;
}

// ---------------------------------------------------------------------------
// JPEG

namespace detail {
struct HeaderTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
[[noreturn]] inline void leaveHeader(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<HeaderTrap*>(cinfo->err)->jump, 1);
}
inline void quiet(j_common_ptr, int) {}
inline void quietOutput(j_common_ptr) {}

// The size the file's frame header states, read by the library itself.
inline bool jpegSize(Bytes file, uint64_t& width, uint64_t& height) {
    jpeg_decompress_struct cinfo{};
    HeaderTrap trap{};
    cinfo.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = leaveHeader;
    trap.mgr.emit_message = quiet;
    trap.mgr.output_message = quietOutput;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    width = cinfo.image_width;
    height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}
} // namespace detail

inline bool jpegWorthReading(Bytes file, uint64_t maxPixels) {
    uint64_t width = 0;
    uint64_t height = 0;
    if (maxPixels == 0 || !detail::jpegSize(file, width, height))
        return true;
    return width * height <= maxPixels || !fitsPixelLimit(int64_t(width), int64_t(height));
}

// Decodes at full size for a colour screen and for an 8-bit one, and
// previews it; false when the file was left out.
inline bool fuzzJpeg(Bytes file, const Options& options) {
    if (!jpegWorthReading(file, options.maxPixels))
        return false;
    const Outcome full = outcomeOf("decodeJpeg/24", [&] { return decodeJpeg(file, 24); });
    const Outcome quantised = outcomeOf("decodeJpeg/8", [&] { return decodeJpeg(file, 8); });
    expectSameOutcome(full, "decodeJpeg at 24 bits", quantised, "at 8 bits", Memory::MayDiffer);
    if (!options.previewStem.empty())
        expectSameOutcome(full, "decodeJpeg", previewOutcome(file, options.previewStem + ".jpg"),
                          "the preview");
    return true;
}

// ---------------------------------------------------------------------------
// PNG, through Qt's reader

// The size the game measures the file by before decoding it as a PNG:
// Qt's reader takes a file of another format for what its content says
// (a GIF, say). False where no size is stated.
inline bool pngSize(Bytes file, uint64_t& width, uint64_t& height) {
    const PictureSize size = qtStatedSize(file, "png");
    width = uint64_t(size.width);
    height = uint64_t(size.height);
    return width * height != 0;
}

inline bool pngWorthReading(Bytes file, uint64_t maxPixels) {
    uint64_t width = 0;
    uint64_t height = 0;
    if (maxPixels == 0 || !pngSize(file, width, height))
        return true;
    return width * height <= maxPixels || !fitsPixelLimit(int64_t(width), int64_t(height));
}

// Reads it as a .png file, as the game loads and previews one; false when
// the file was left out.
inline bool fuzzPng(Bytes file, const Options& options) {
    if (!pngWorthReading(file, options.maxPixels))
        return false;
    // What Qt decodes can still be larger than any size found stated: past
    // the cut, such a picture is left out once it is decoded.
    struct LeftOut {};
    Outcome read;
    try {
        read = outcomeOf("readQtPicture", [&] {
            Bitmap picture = readQtPicture(file, "png");
            if (options.maxPixels != 0 && picture.pixelCount() > options.maxPixels)
                throw LeftOut{};
            return picture;
        });
    } catch (const LeftOut&) {
        return false;
    }
    if (!options.previewStem.empty())
        expectSameOutcome(read, "readQtPicture", previewOutcome(file, options.previewStem + ".png"),
                          "the preview");
    return true;
}

// ---------------------------------------------------------------------------
// HEIC and AVIF, through libheif

// libheif and its decoders are not instrumented: the coverage that steers
// this target is the game's own code around them, and the boxes' parsing
// reaches far on the seeds' structure alone.
inline bool heifWorthReading(Bytes file, uint64_t maxPixels) {
    const PictureSize size = heifStatedSize(file);
    const uint64_t pixels = uint64_t(size.width) * uint64_t(size.height);
    return maxPixels == 0 || pixels <= maxPixels || !fitsPixelLimit(size.width, size.height);
}

// Reads it as a .heic file, as the game loads and previews one; false when
// the file was left out.
inline bool fuzzHeif(Bytes file, const Options& options) {
    if (!heifWorthReading(file, options.maxPixels))
        return false;
    const Outcome read = outcomeOf("readHeif", [&] { return readHeif(file); });
    if (!options.previewStem.empty())
        expectSameOutcome(read, "readHeif", previewOutcome(file, options.previewStem + ".heic"),
                          "the preview");
    return true;
}

} // namespace zuv::fuzz
