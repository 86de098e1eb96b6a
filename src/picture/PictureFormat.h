// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowSink.h"
#include "board/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuv {

// The readers a picture file may go to.
enum class PictureReader { Bmp, Jpeg, Heif, Qt };

// How a picture file is read.
struct PictureFormat {
    PictureReader reader = PictureReader::Bmp;
    std::string qtFormat; // Qt's name of the format, for PictureReader::Qt

    friend bool operator==(const PictureFormat&, const PictureFormat&) = default;
};

// The name alone decides, its extension in any letter case: .jpg, .jpeg,
// .jpe and .jfif are JPEG, .bmp a Windows bitmap, .heic, .heif and .avif go
// to libheif, an extension of Qt's image plugins goes to Qt's reader, and
// every other name is read as a bitmap.
PictureFormat formatOf(std::string_view name);

// The extensions of the pictures the game reads (lower case, without the
// dot): bmp, the JPEG ones, the HEIF ones, then Qt's other formats.
const std::vector<std::string>& pictureExtensions();

// Reads a picture file held in memory with the format's reader into the
// sink (RowSink.h): rows as they are decoded where the reader makes them so,
// the picture whole otherwise. Throws zuv::Error with the message the player
// sees; a reader checks the pixel limit before it allocates the picture.
void readPicture(std::span<const uint8_t> file, const PictureFormat& format,
                 const ReadOptions& options, RowSink& sink);

// The same, whole; options.fullSize, when given, receives the picture's own
// size from every reader.
Bitmap readPicture(std::span<const uint8_t> file, const PictureFormat& format,
                   const ReadOptions& options = {});

// Throws what readPicture throws for a file that begins with `start` where
// these bytes alone decide it, so that such a file is never read whole.
void refusePictureStart(std::span<const uint8_t> start, const PictureFormat& format);

} // namespace zuv
