// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifReader.h"

#include "HeifItems.h"
#include "board/Error.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace zuv {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// What the game says of a picture whose size can't be told.
constexpr const char* kNotAPicture = "Bitmap image is not valid";

void check(const heif_error& error) {
    if (error.code == heif_error_Memory_allocation_error ||
        error.subcode == heif_suberror_Security_limit_exceeded)
        throw Error(kOutOfMemory);
    if (error.code != heif_error_Ok)
        throw Error(error.message);
}

// The library's decoders are registered once for the whole program.
void initialise() {
    static const heif_error done = heif_init(nullptr);
    check(done);
}

// The primary picture's handle of a file parsed in place: the bytes
// outlive the context.
struct Primary {
    Context context;
    Handle handle;
};
Primary openPrimary(std::span<const uint8_t> file) {
    initialise();
    Primary p{Context(heif_context_alloc()), nullptr};
    if (!p.context)
        throw Error(kOutOfMemory);
    check(heif_context_read_from_memory_without_copy(p.context.get(), file.data(), file.size(),
                                                     nullptr));
    heif_image_handle* handle = nullptr;
    check(heif_context_get_primary_image_handle(p.context.get(), &handle));
    p.handle.reset(handle);
    return p;
}

PictureSize statedSize(const heif_image_handle* handle) {
    // The coded size (before a crop or turn) is what the decoder allocates.
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    const int codedWidth = heif_image_handle_get_ispe_width(handle);
    const int codedHeight = heif_image_handle_get_ispe_height(handle);
    if (int64_t(codedWidth) * codedHeight > int64_t(width) * height)
        return {codedWidth, codedHeight};
    return {width, height};
}

// What the decoders will make, told from the streams' own parameters: a
// file may state a small picture and carry a stream of a huge one, which
// the decoder allocates whole. Every coded picture, grid and overlay must
// fit the pixel limit and stay within the size its container states, up to
// the codec's whole blocks; the grids the primary picture is made of or
// carries (its tiles, layers, alpha) must be covered by their tiles once,
// not many times over.
class DecodingCheck {
public:
    explicit DecodingCheck(const HeifItems& items) : items_(items) {}

    void visit(const HeifItem& item, int depth) {
        if (!visited_.insert(item.id).second)
            return;
        if (depth > kDeepest)
            throw Error(kNotAPicture);
        for (const std::vector<uint32_t>* next : {&item.inputs, &item.auxiliaries})
            for (const uint32_t id : *next)
                if (const HeifItem* input = items_.find(id))
                    visit(*input, depth + 1);
        if (item.type == fourCc("grid"))
            checkTiles(item);
    }

    // Every item on its own, whether the references lead to it or not: the
    // decoder may follow references the boxes' reading here did not see.
    static void checkItem(const HeifItem& item, uint64_t fileBytes) {
        // libheif gathers an item's data whole before decoding it.
        if (item.dataBytes > fileBytes && decoded(item.type))
            throw Error(kNotAPicture);
        checkSize(item.coded, item.stated);
        if (item.type == fourCc("grid") || item.type == fourCc("iovl"))
            checkSize(item.canvas, item.stated);
    }

private:
    static bool decoded(uint32_t type) {
        return type == fourCc("hvc1") || type == fourCc("av01") || type == fourCc("grid") ||
               type == fourCc("iovl");
    }

    static constexpr int kDeepest = 8;
    static constexpr int64_t kBlock = 64; // HEVC's largest coding block

    static int64_t wholeBlocks(int64_t side) { return (side + kBlock - 1) / kBlock * kBlock; }

    static void checkSize(CodedSize size, CodedSize stated) {
        if (size.unreadable)
            throw Error(kNotAPicture);
        if (size.empty())
            return;
        if (!fitsPixelLimit(size.width, size.height))
            throw Error(kOutOfMemory);
        // Some writers state the size after the file's own turn: either way
        // round bounds what is decoded the same.
        if (!within(size, stated) && !within(size, CodedSize{stated.height, stated.width}))
            throw Error(kNotAPicture);
    }
    static bool within(CodedSize size, CodedSize stated) {
        return size.width <= wholeBlocks(stated.width) && size.height <= wholeBlocks(stated.height);
    }

    void checkTiles(const HeifItem& grid) const {
        const CodedSize canvas = grid.canvas.empty() ? grid.stated : grid.canvas;
        if (!fitsPixelLimit(canvas.width, canvas.height))
            throw Error(kOutOfMemory);
        // Whole tiles cover the grid with at most one tile's overhang.
        const auto cover = [&](int64_t w, int64_t h) {
            return (canvas.width + w) * (canvas.height + h);
        };
        const int64_t most = cover(wholeBlocks(canvas.width), wholeBlocks(canvas.height));
        int64_t widest = 0, highest = 0, area = 0;
        for (const uint32_t id : grid.inputs) {
            const HeifItem* tile = items_.find(id);
            if (!tile)
                continue;
            const CodedSize size = tile->coded.empty() ? tile->stated : tile->coded;
            if (size.width > wholeBlocks(canvas.width) || size.height > wholeBlocks(canvas.height))
                throw Error(kNotAPicture);
            widest = std::max(widest, size.width);
            highest = std::max(highest, size.height);
            area += size.width * size.height;
            if (area > most) // past any tile size's cover: no need to add more
                throw Error(kNotAPicture);
        }
        if (area > cover(widest, highest))
            throw Error(kNotAPicture);
    }

    const HeifItems& items_;
    std::unordered_set<uint32_t> visited_;
};

void checkDecoding(std::span<const uint8_t> file) {
    const HeifItems items = readHeifItems(file);
    const CodedSize largest = items.largestConfiguration;
    if (!fitsPixelLimit(largest.width, largest.height))
        throw Error(kOutOfMemory);
    for (const HeifItem& item : items.items)
        DecodingCheck::checkItem(item, file.size());
    if (const HeifItem* primary = items.find(items.primary))
        DecodingCheck(items).visit(*primary, 0);
}

// Interleaved 8-bit samples to the game's pixels; with alpha, over white.
void copyRows(const uint8_t* plane, int stride, bool alpha, bool premultiplied, Bitmap& out) {
    for (int32_t y = 0; y < out.height(); ++y) {
        const uint8_t* in = plane + std::size_t(y) * std::size_t(stride);
        Rgb* o = out.row(y);
        if (!alpha) {
            for (int32_t x = 0; x < out.width(); ++x, in += 3)
                o[x] = rgb(in[0], in[1], in[2]);
            continue;
        }
        for (int32_t x = 0; x < out.width(); ++x, in += 4) {
            const int a = in[3], under = 255 - a;
            auto over = [&](int c) {
                return uint8_t((premultiplied ? c : (c * a + 127) / 255) + under);
            };
            o[x] = rgb(over(in[0]), over(in[1]), over(in[2]));
        }
    }
}

} // namespace

Bitmap readHeif(std::span<const uint8_t> file) {
    const Primary primary = openPrimary(file);
    const heif_image_handle* handle = primary.handle.get();
    const PictureSize stated = statedSize(handle);
    if (!fitsPixelLimit(stated.width, stated.height))
        throw Error(kOutOfMemory);
    // Without a stated size the limit can't be checked before decoding.
    if (stated.width <= 0 || stated.height <= 0)
        throw Error(kNotAPicture);
    checkDecoding(file);

    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        throw Error(kOutOfMemory);
    options->convert_hdr_to_8bit = 1; // the game's pixels have 8 bits a channel
    heif_image* decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    const Image image(decoded);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (plane == nullptr || width < 0 || height < 0)
        throw Error(kNotAPicture);
    Bitmap out = Bitmap::uninitialised(width, height);
    copyRows(plane, stride, alpha, premultiplied, out);
    return out;
}

PictureSize heifStatedSize(std::span<const uint8_t> file) {
    try {
        return statedSize(openPrimary(file).handle.get());
    } catch (const Error&) {
        return {};
    }
}

void refuseHeifStart(std::span<const uint8_t> start) {
    if (start.size() < 8 || std::memcmp(start.data() + 4, "ftyp", 4) != 0)
        (void)readHeif(start); // libheif's own reason, from these bytes alone
    const PictureSize stated = heifStatedSize(start);
    if (!fitsPixelLimit(stated.width, stated.height))
        throw Error(kOutOfMemory);
}

} // namespace zuv
