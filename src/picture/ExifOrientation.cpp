// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifOrientation.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace zuv {

int exifOrientation(std::span<const uint8_t> app1) {
    if (app1.empty())
        return 1;
    ExifData* data = exif_data_new();
    if (data == nullptr)
        return 1;
    // Read the block as it stands: to the library, following the standard
    // means adding the entries it lacks, with values of its own.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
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
