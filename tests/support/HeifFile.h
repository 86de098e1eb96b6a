// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// HEIC and AVIF files made by libheif's own encoders (x265, aom), in
// memory: a picture, its alpha, and the orientation the file states.

#include "board/Bitmap.h"

#include <cstdint>
#include <libheif/heif.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuv::test {

enum class HeifCodec { Hevc, Av1 };

struct HeifEncoding {
    HeifCodec codec = HeifCodec::Hevc;
    int quality = 90;
    int orientation = 1;                         // as EXIF numbers it; irot/imir in the file
    const std::vector<uint8_t>* alpha = nullptr; // one byte a pixel, or none
};

inline void heifOrThrow(const heif_error& e) {
    if (e.code != heif_error_Ok)
        throw std::runtime_error(std::string("libheif: ") + e.message);
}

inline std::vector<uint8_t> encodeHeif(const Bitmap& picture, const HeifEncoding& how = {}) {
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_encoder* encoder = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    std::vector<uint8_t> out;
    auto release = [&] {
        heif_encoding_options_free(options);
        if (encoder)
            heif_encoder_release(encoder);
        if (image)
            heif_image_release(image);
        heif_context_free(context);
    };
    try {
        const bool alpha = how.alpha != nullptr;
        heifOrThrow(heif_image_create(
            picture.width(), picture.height(), heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image));
        heifOrThrow(heif_image_add_plane(image, heif_channel_interleaved, picture.width(),
                                         picture.height(), 8));
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int32_t y = 0; y < picture.height(); ++y) {
            uint8_t* o = plane + std::size_t(y) * std::size_t(stride);
            for (int32_t x = 0; x < picture.width(); ++x) {
                const Rgb p = picture.pixel(x, y);
                *o++ = uint8_t(p >> 16);
                *o++ = uint8_t(p >> 8);
                *o++ = uint8_t(p);
                if (alpha)
                    *o++ = (*how.alpha)[std::size_t(y) * std::size_t(picture.width()) + x];
            }
        }
        heifOrThrow(heif_context_get_encoder_for_format(
            context, how.codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1,
            &encoder));
        heifOrThrow(heif_encoder_set_lossy_quality(encoder, how.quality));
        options->image_orientation = heif_orientation(how.orientation);
        heifOrThrow(heif_context_encode_image(context, image, encoder, options, nullptr));
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = [](heif_context*, const void* data, size_t size, void* sink) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(sink);
            const auto* begin = static_cast<const uint8_t*>(data);
            bytes->insert(bytes->end(), begin, begin + size);
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        heifOrThrow(heif_context_write(context, &writer, &out));
    } catch (...) {
        release();
        throw;
    }
    release();
    return out;
}

} // namespace zuv::test
