// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifReader.h"

#include "FileKind.h"
#include "board/Error.h"

#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <string>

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

bool isHeifName(std::string_view name) {
    const std::string extension = asciiUpper(extensionOf(name));
    return extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF";
}

Bitmap readHeif(std::span<const uint8_t> file) {
    const Primary primary = openPrimary(file);
    const heif_image_handle* handle = primary.handle.get();
    const PictureSize stated = statedSize(handle);
    if (!fitsPixelLimit(stated.width, stated.height))
        throw Error(kOutOfMemory);
    // Without a stated size the limit can't be checked before decoding.
    if (stated.width <= 0 || stated.height <= 0)
        throw Error(kNotAPicture);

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
