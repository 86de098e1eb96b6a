// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifOrientation.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace zuv {

namespace {
// The ExifDataOption that makes exif_data_load_data call exif_data_fix,
// bit 1 of the options in libexif's exif-data.h; set by exif_data_new.
constexpr auto kFixAfterLoading = static_cast<ExifDataOption>(1 << 1);
} // namespace

int exifOrientation(std::span<const uint8_t> app1) {
    if (app1.empty())
        return 1;
    ExifData* data = exif_data_new();
    if (data == nullptr)
        return 1;
    // Read the block as it stands: by default the library runs
    // exif_data_fix after loading, which adds the entries a block lacks,
    // with values of its own, and rewrites others.
    exif_data_unset_option(data, kFixAfterLoading);
    exif_data_load_data(data, app1.data(), static_cast<unsigned int>(app1.size()));
    int orientation = 1;
    // The first directory describes the picture; the second, the thumbnail.
    const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 &&
        entry->data != nullptr && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8)
            orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

} // namespace zuv
