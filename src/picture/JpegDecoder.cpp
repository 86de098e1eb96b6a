// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegDecoder.h"

#include "ExifOrientation.h"
#include "Orientation.h"
#include "board/Error.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// jerror.h after it: the message codes.
#include <jerror.h>

namespace zuv {

namespace {

// Colours the library can't take from the file come out with this many
// entries in the colour map, as on a 256-colour display that keeps 20 system
// colours for itself.
constexpr int kQuantisedColours = 236;

// Rows handed to one jpeg_read_scanlines call: enough to take whole
// upsampled row groups at once without a large array on the stack.
constexpr int kRowsPerRead = kMaxStripRows;

// A progressive or multi-scan file may hold any number of scans, and each
// one costs a pass over the blocks of the whole picture however few bytes it
// takes. Real files have a dozen or so; past this many the rest of the file
// counts as missing, as if it had been cut off there.
constexpr int kMaxScans = 100;

// The library writes B, G, R, 0xFF: exactly an Rgb (0xFFRRGGBB) on a
// little-endian machine. The "A" spaces promise the 0xFF; the "X" ones don't.
constexpr J_COLOR_SPACE kRgbInMemory =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// A fatal library error jumps back to the phase function that armed `jump`,
// never through C++ frames. The library's manager comes first so that the
// pointer the library hands back is also a pointer to the whole trap.
struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool ranOut; // the data ended where the library wanted more
};

[[noreturn]] void jumpToTrap(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}
// Warnings are ignored but for noting the end of the data, which tells the
// check of a file's first bytes that the rest of the file is needed.
void noteWarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorTrap*>(cinfo->err)->ranOut = true;
}
void ignoreOutput(j_common_ptr) {}

// Called between the library's steps while it takes in the whole file; the
// manager comes first, as in ErrorTrap.
struct ScanLimit {
    jpeg_progress_mgr mgr;
    bool cut;
};

void limitScans(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    if (!limit->cut && cinfo->input_scan_number > kMaxScans) {
        // The memory source then ends the data as for a truncated file.
        cinfo->src->bytes_in_buffer = 0;
        limit->cut = true;
    }
}

// The probe of the full-size load's buffers (see roomAtFullSize) stops the
// library with this code, which no message of its own has.
constexpr int kStoppedBeforeTheData = -1;

// Called once the library has claimed its buffers and before it takes in
// any picture data: stops it there, through the error trap.
void stopBeforeTheData(j_common_ptr cinfo) {
    cinfo->err->msg_code = kStoppedBeforeTheData;
    std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// Where the file's first EXIF block lies; empty when it has none.
using ExifBlock = std::span<const uint8_t>;

// Reads an APP1 segment in place of the library: notes the first one that
// holds an EXIF block, without copying it, as the memory source has the
// whole file in one piece, and skips over every one, as the library skips
// the segments it has no use for.
boolean noteExif(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    unsigned length = 0;
    for (int i = 0; i < 2; ++i) {
        // At the end of the data the source inserts an end-of-image marker.
        if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo))
            return FALSE;
        length = length << 8 | *src->next_input_byte++;
        --src->bytes_in_buffer;
    }
    if (length < 2)
        return TRUE; // as the library's own skipping takes it
    const std::size_t content = std::min<std::size_t>(length - 2, src->bytes_in_buffer);
    static constexpr uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    auto* exif = static_cast<ExifBlock*>(cinfo->client_data);
    if (exif->empty() && content >= sizeof kExif &&
        std::memcmp(src->next_input_byte, kExif, sizeof kExif) == 0)
        *exif = ExifBlock(src->next_input_byte, content);
    (*src->skip_input_data)(cinfo, long(length) - 2);
    return TRUE;
}

// What the caller wants: the screen depth (8 or less quantises every file)
// and, for a quick look, the box the picture will be fitted into.
struct Request {
    int screenBitsPerPixel = 24;
    bool reduce = false;
    int boxWidth = 0;
    int boxHeight = 0;
    PictureSize* fullSize = nullptr; // receives the size the picture is shown at
};

// Owns the decompressor so that jpeg_destroy_decompress runs on every way
// out, a thrown zuv::Error included. Destroying a zeroed, never created
// decompressor is harmless, so the destructor needs no flag.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorTrap trap{};
    ScanLimit scanLimit{};
    ExifBlock exif;

    Decompressor() {
        cinfo.err = jpeg_std_error(&trap.mgr);
        trap.mgr.error_exit = jumpToTrap;
        trap.mgr.emit_message = noteWarning;
        trap.mgr.output_message = ignoreOutput;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool quantised() const { return cinfo.quantize_colors != FALSE; }
    bool cmyk() const { return cinfo.out_color_space == JCS_CMYK; }
    int messageCode() const { return trap.mgr.msg_code; }
};

// The largest reduction after which the picture still reaches the box in
// one of its sides; 1 when even 1/2 falls short in both.
unsigned reductionFor(JDIMENSION width, JDIMENSION height, int boxWidth, int boxHeight) {
    for (unsigned d : {8u, 4u, 2u}) {
        const int64_t w = (int64_t(width) + d - 1) / d; // the library rounds up
        const int64_t h = (int64_t(height) + d - 1) / d;
        if (w >= boxWidth || h >= boxHeight)
            return d;
    }
    return 1;
}

// The three phase functions below call setjmp. A longjmp back into them must
// skip nothing with a destructor, so they hold only trivially destructible
// locals and call nothing that throws; their caller owns everything else.
// Each returns 0, or the library's message code after a fatal error.

// Creates the decompressor, parses the header and settles the output:
// afterwards cinfo.output_width and output_height are the picture's size.
int readHeader(Decompressor& d, const uint8_t* data, std::size_t size, const Request& request) {
    if (setjmp(d.trap.jump))
        return d.messageCode();
    jpeg_decompress_struct& cinfo = d.cinfo;
    jpeg_create_decompress(&cinfo); // clears all but the error manager
    d.scanLimit.mgr.progress_monitor = limitScans;
    cinfo.progress = &d.scanLimit.mgr;
    // An empty file is refused here with the library's own "empty input".
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // APP1 segments: where a camera states how the picture is turned.
    cinfo.client_data = &d.exif;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, noteExif);
    jpeg_read_header(&cinfo, TRUE);

    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (request.reduce)
        cinfo.scale_denom = reductionFor(cinfo.image_width, cinfo.image_height, request.boxWidth,
                                         request.boxHeight);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // The library turns YCCK into CMYK but neither into RGB: that is ours.
    const bool print = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (gray || request.screenBitsPerPixel <= 8) {
        // The quantiser works on the samples as they come out; everything
        // else about it (two passes for RGB, Floyd-Steinberg dithering)
        // stays the library's. CMYK entries become RGB in the palette.
        cinfo.out_color_space = gray ? JCS_GRAYSCALE : print ? JCS_CMYK : JCS_RGB;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = kQuantisedColours;
    } else {
        cinfo.out_color_space = print ? JCS_CMYK : kRgbInMemory;
    }
    jpeg_calc_output_dimensions(&cinfo);
    return 0;
}

// Starts decompression: the library sets up its buffers, takes in the whole
// of a progressive or multi-scan file and, when quantising, makes the colour
// map. Nothing of the picture's own size is allocated yet, so a file the
// library has no room for costs next to nothing.
int startPixels(Decompressor& d) {
    if (setjmp(d.trap.jump))
        return d.messageCode();
    jpeg_start_decompress(&d.cinfo);
    return 0;
}

// A CMYK sample as RGB, as Qt's and ImageMagick's readers make it: each
// channel the product of its ink's and black's absence. Adobe's files store
// the inks inverted, 255 for none.
Rgb fromCmyk(const JSAMPLE* cmyk, bool inverted) {
    const unsigned flip = inverted ? 0 : 255;
    const unsigned k = cmyk[3] ^ flip;
    return rgb(uint8_t((cmyk[0] ^ flip) * k / 255), uint8_t((cmyk[1] ^ flip) * k / 255),
               uint8_t((cmyk[2] ^ flip) * k / 255));
}

// The colour map as pixels; entries past the map's colours take its first.
// The map is complete once decompression has started, also after the
// two-pass quantiser's first pass over the picture.
void makePalette(const jpeg_decompress_struct& cinfo, Rgb (&palette)[256]) {
    const int components = cinfo.out_color_components;
    for (int i = 0; i < 256; ++i) {
        const int n = i < cinfo.actual_number_of_colors ? i : 0;
        JSAMPLE sample[4] = {};
        for (int c = 0; c < components; ++c)
            sample[c] = cinfo.colormap[c][n];
        palette[i] = components == 4   ? fromCmyk(sample, cinfo.saw_Adobe_marker != FALSE)
                     : components == 1 ? rgb(sample[0], sample[0], sample[0])
                                       : rgb(sample[0], sample[1], sample[2]);
    }
}

// One strip: up to `count` rows into `pixels`, through `palette` and the
// library's `indices` strip when quantised; `got` says how many came (0
// only where a suspending source stalls). CMYK samples take the four bytes
// of their pixel and are turned into it in place.
int readStrip(Decompressor& d, Rgb* pixels, JDIMENSION count, const Rgb* palette,
              JSAMPARRAY indices, JDIMENSION& got) {
    if (setjmp(d.trap.jump))
        return d.messageCode();
    jpeg_decompress_struct& cinfo = d.cinfo;
    const std::size_t width = cinfo.output_width;
    got = 0;
    if (!d.quantised()) {
        JSAMPROW rows[kRowsPerRead];
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(pixels + i * width);
        got = jpeg_read_scanlines(&cinfo, rows, count);
        if (d.cmyk()) {
            const bool inverted = cinfo.saw_Adobe_marker != FALSE;
            for (std::size_t i = 0; i < got * width; ++i)
                pixels[i] = fromCmyk(reinterpret_cast<const JSAMPLE*>(pixels + i), inverted);
        }
    } else {
        got = jpeg_read_scanlines(&cinfo, indices, count);
        for (JDIMENSION i = 0; i < got; ++i) {
            const JSAMPLE* in = indices[i];
            Rgb* out = pixels + i * width;
            for (std::size_t x = 0; x < width; ++x)
                out[x] = palette[in[x]];
        }
    }
    return 0;
}

// The strip of colour indices for readStrip, from the library's own pool,
// and the colour map, when the output is quantised.
int prepareStrips(Decompressor& d, Rgb (&palette)[256], JSAMPARRAY& indices) {
    if (setjmp(d.trap.jump))
        return d.messageCode();
    indices = nullptr;
    if (d.quantised()) {
        makePalette(d.cinfo, palette);
        indices = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo),
                                               JPOOL_IMAGE, d.cinfo.output_width, kRowsPerRead);
    }
    return 0;
}

int finishPixels(Decompressor& d) {
    if (setjmp(d.trap.jump))
        return d.messageCode();
    jpeg_finish_decompress(&d.cinfo);
    return 0;
}

static_assert(std::is_trivially_destructible_v<ErrorTrap> &&
                  std::is_trivially_destructible_v<ScanLimit> &&
                  std::is_trivially_destructible_v<Request> &&
                  std::is_trivially_destructible_v<ExifBlock> &&
                  std::is_trivially_destructible_v<jpeg_decompress_struct>,
              "a longjmp must not skip a destructor");

[[noreturn]] void throwJpegError(int code) {
    if (code == JERR_NO_BACKING_STORE) // the library's share of the limit ran out
        throw Error(kOutOfMemory);
    throw Error("JPEG error #" + std::to_string(code));
}

// Reads the header and sets the limits: afterwards startPixels claims the
// library's buffers, or fails for want of room.
void prepare(Decompressor& d, std::span<const uint8_t> file, const Request& request) {
    if (int code = readHeader(d, file.data(), file.size(), request))
        throwJpegError(code);
    // Refuse a header that promises more pixels than a picture may hold
    // before anything of that size is allocated, by us or by the library.
    // The size in the file decides, also when the picture is to be shrunk
    // while decoding: the library still decodes every block of it, and a
    // progressive file keeps all their coefficients.
    if (!fitsPixelLimit(d.cinfo.image_width, d.cinfo.image_height))
        throw Error(kOutOfMemory);
    if (request.fullSize) {
        // The size the picture is shown at: a turn by 90° swaps the sides.
        const auto width = static_cast<int32_t>(d.cinfo.image_width);
        const auto height = static_cast<int32_t>(d.cinfo.image_height);
        *request.fullSize = orientationSwapsSides(exifOrientation(d.exif))
                                ? PictureSize{height, width}
                                : PictureSize{width, height};
    }
    // What the library keeps of the whole picture (the coefficients of a
    // progressive or multi-scan file, the picture the two-pass quantiser
    // reads twice) shares the limit with the pixels; past it the library
    // fails with "backing store not supported" before allocating it.
    const std::size_t pictureBytes =
        std::size_t(d.cinfo.output_width) * d.cinfo.output_height * sizeof(Rgb);
    d.cinfo.mem->max_memory_to_use = static_cast<long>(
        std::max<std::size_t>(kMaxPixelBytes - pictureBytes, 1)); // 0 would mean no limit
}

// Throws what loading the file at full size would throw when its library
// buffers are set up: the same header, limits and buffers, claimed but never
// filled, so it costs next to nothing even for a huge progressive file.
void expectRoomAtFullSize(std::span<const uint8_t> file, int screenBitsPerPixel) {
    Request full;
    full.screenBitsPerPixel = screenBitsPerPixel;
    Decompressor probe;
    prepare(probe, file, full);
    probe.scanLimit.mgr.progress_monitor = stopBeforeTheData;
    const int code = startPixels(probe);
    if (code != 0 && code != kStoppedBeforeTheData)
        throwJpegError(code);
}

// The picture's rows into the sink: decompression started, the strips
// read top-down, decompression finished; throws on every failure.
void decodeStrips(Decompressor& d, RowSink& sink) {
    if (int code = startPixels(d))
        throwJpegError(code);
    Rgb palette[256];
    JSAMPARRAY indices = nullptr;
    if (int code = prepareStrips(d, palette, indices))
        throwJpegError(code);
    const auto width = static_cast<int32_t>(d.cinfo.output_width);
    const auto height = static_cast<int32_t>(d.cinfo.output_height);
    sink.begin(width, height);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const auto first = static_cast<int32_t>(d.cinfo.output_scanline);
        const int32_t count = std::min<int32_t>(kRowsPerRead, height - first);
        JDIMENSION got = 0;
        if (int code =
                readStrip(d, sink.rowsAt(first, count), JDIMENSION(count), palette, indices, got))
            throwJpegError(code);
        if (got == 0)
            break; // only a suspending source stalls; finishing then fails
        sink.rowsDone(first, int32_t(got));
    }
    if (int code = finishPixels(d))
        throwJpegError(code);
}

} // namespace

void decodeJpeg(std::span<const uint8_t> file, RowSink& sink, const ReadOptions& options) {
    Request request;
    request.screenBitsPerPixel = options.screenBitsPerPixel;
    request.reduce = options.boxWidth > 0 || options.boxHeight > 0;
    request.boxWidth = options.boxWidth;
    request.boxHeight = options.boxHeight;
    request.fullSize = options.fullSize;
    // A reduced picture needs less of the library, but what the load
    // refuses is refused here too, before any decoding.
    if (request.reduce)
        expectRoomAtFullSize(file, request.screenBitsPerPixel);
    Decompressor d;
    prepare(d, file, request);
    // Known from the header: a turned photo is decoded once, whole, and
    // turned, before a progressive file's scans are taken in for rows that
    // could not be handed on upright anyway.
    const int orientation = exifOrientation(d.exif);
    if (!orientationTurns(orientation)) {
        decodeStrips(d, sink);
        return;
    }
    WholePicture stored;
    decodeStrips(d, stored);
    sink.whole(orientPicture(stored.take(), orientation));
}

Bitmap decodeJpeg(std::span<const uint8_t> file, int screenBitsPerPixel) {
    ReadOptions options;
    options.screenBitsPerPixel = screenBitsPerPixel;
    WholePicture picture;
    decodeJpeg(file, picture, options);
    return picture.take();
}

Bitmap decodeJpegReduced(std::span<const uint8_t> file, int boxWidth, int boxHeight,
                         PictureSize* fullSize) {
    ReadOptions options;
    options.boxWidth = boxWidth;
    options.boxHeight = boxHeight;
    options.fullSize = fullSize;
    WholePicture picture;
    decodeJpeg(file, picture, options);
    return picture.take();
}

void refuseJpegStart(std::span<const uint8_t> start) {
    Decompressor d;
    const int code = readHeader(d, start.data(), start.size(), Request{});
    if (d.trap.ranOut)
        return; // the header goes on past these bytes
    if (code != 0)
        throwJpegError(code);
    if (!fitsPixelLimit(d.cinfo.image_width, d.cinfo.image_height))
        throw Error(kOutOfMemory);
}

} // namespace zuv
