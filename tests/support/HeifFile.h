// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// HEIC and AVIF files made by libheif's own encoders (x265, aom), in
// memory: a picture, its alpha, and the orientation the file states; and
// what the game's reader says of a file.

#include "board/Bitmap.h"
#include "board/Error.h"
#include "picture/HeifReader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <libheif/heif.h>
#include <stdexcept>
#include <string>
#include <utility>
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

// Every 'ispe' box (the grid's and its tile's) set to state width x height.
inline std::vector<uint8_t> stating(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
    for (std::size_t at = 4; at + 16 <= file.size(); ++at)
        if (std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "ispe"))
            for (int i = 0; i < 4; ++i) {
                file[at + 8 + std::size_t(i)] = uint8_t(width >> (24 - 8 * i));
                file[at + 12 + std::size_t(i)] = uint8_t(height >> (24 - 8 * i));
            }
    return file;
}

// A grid of one tile whose own boxes (its 'ispe' and its data in 'idat')
// say width x height, far less than the tile, which keeps its size.
inline std::vector<uint8_t> shrunkenGrid(std::vector<uint8_t> file, uint32_t fromWidth,
                                         uint32_t fromHeight, uint16_t width, uint16_t height) {
    // The grid's data: version, flags, one row and column, 16-bit sides.
    const uint8_t data[] = {0,
                            0,
                            0,
                            0,
                            uint8_t(fromWidth >> 8),
                            uint8_t(fromWidth),
                            uint8_t(fromHeight >> 8),
                            uint8_t(fromHeight)};
    const auto at = std::search(file.begin(), file.end(), std::begin(data), std::end(data));
    if (at == file.end())
        throw std::runtime_error("no grid of that size in the file");
    at[4] = uint8_t(width >> 8);
    at[5] = uint8_t(width);
    at[6] = uint8_t(height >> 8);
    at[7] = uint8_t(height);
    for (std::size_t i = 4; i + 16 <= file.size(); ++i)
        if (std::equal(file.begin() + long(i), file.begin() + long(i) + 4, "ispe") &&
            file[i + 11] == uint8_t(fromWidth) && file[i + 15] == uint8_t(fromHeight)) {
            file[i + 10] = uint8_t(width >> 8);
            file[i + 11] = uint8_t(width);
            file[i + 14] = uint8_t(height >> 8);
            file[i + 15] = uint8_t(height);
        }
    return file;
}

// The reader's refusal of `file`, or "" when it reads it.
inline std::string heifErrorOf(const std::vector<uint8_t>& file) {
    try {
        readHeif(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// The refusal with the seconds the reader took to come to it: a hostile
// file must be turned away at once, not after decoding.
struct TimedRefusal {
    std::string error;
    double seconds = 0;
};

inline TimedRefusal timedHeifErrorOf(const std::vector<uint8_t>& file) {
    const auto start = std::chrono::steady_clock::now();
    std::string error = heifErrorOf(file);
    return {std::move(error),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace zuv::test
