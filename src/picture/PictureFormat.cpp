// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFormat.h"

#include "BmpReader.h"
#include "FileKind.h"
#include "HeifReader.h"
#include "JpegDecoder.h"
#include "QtPictureReader.h"

#include <algorithm>

namespace zuv {

namespace {
// Chooses one of four readers from a file name and passes bytes held in memory to it. The
// PictureFormat that formatOf returns steers both refusePictureStart, which sees just the
// beginning of a file, and readPicture, which decodes it. The extension tables serve formatOf and
// pictureExtensions alike, so an entry added to one is both routed and listed.
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe", "jfif"};
// Phones' photos, read by libheif whatever Qt's plugins claim.
constexpr std::string_view kHeifExtensions[] = {"heic", "heif", "avif"};
} // namespace

PictureFormat formatOf(std::string_view name) {
    const std::string_view dotted = extensionOf(name);
    // Drops the leading dot, so ".JPG" becomes "jpg". The min keeps an empty extension empty,
    // where substr(1) would throw std::out_of_range.
    const std::string extension =
        asciiLower(dotted.substr(std::min<std::size_t>(1, dotted.size())));
    if (std::find(std::begin(kJpegExtensions), std::end(kJpegExtensions), extension) !=
        std::end(kJpegExtensions))
        return {PictureReader::Jpeg, {}};
    // Qt's list can name bmp too, so this test has to come before the lookup there.
    if (extension.empty() || extension == "bmp")
        return {PictureReader::Bmp, {}};
    if (std::find(std::begin(kHeifExtensions), std::end(kHeifExtensions), extension) !=
        std::end(kHeifExtensions))
        return {PictureReader::Heif, {}};
    const std::vector<std::string>& qt = qtPictureExtensions();
    if (std::find(qt.begin(), qt.end(), extension) != qt.end())
        return {PictureReader::Qt, extension};
    return {PictureReader::Bmp, {}};
}

const std::vector<std::string>& pictureExtensions() {
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> out = {"bmp"};
        out.insert(out.end(), std::begin(kJpegExtensions), std::end(kJpegExtensions));
        out.insert(out.end(), std::begin(kHeifExtensions), std::end(kHeifExtensions));
        // Asking formatOf leaves out the Qt formats that go to another reader, such as bmp and
        // jpeg, which would otherwise be listed twice.
        for (const std::string& qt : qtPictureExtensions())
            if (formatOf("." + qt).reader == PictureReader::Qt)
                out.push_back(qt);
        return out;
    }();
    return extensions;
}

void readPicture(std::span<const uint8_t> file, const PictureFormat& format,
                 const ReadOptions& options, RowSink& sink) {
    // There is no default here or in refusePictureStart: a new PictureReader value without its own
    // case would leave the sink untouched and raise no error.
    switch (format.reader) {
    case PictureReader::Jpeg:
        decodeJpeg(file, sink, options);
        return;
    case PictureReader::Heif:
        sink.whole(readHeif(file));
        return;
    case PictureReader::Qt:
        sink.whole(readQtPicture(file, format.qtFormat));
        return;
    case PictureReader::Bmp:
        readBmp(file, sink);
        return;
    }
}

Bitmap readPicture(std::span<const uint8_t> file, const PictureFormat& format,
                   const ReadOptions& options) {
    WholePicture whole;
    // An error from the reader passes straight through, before the size is stored below.
    readPicture(file, format, options, whole);
    Bitmap picture = whole.take();
    // Only the JPEG reader may shrink a picture, and it tells its size itself.
    if (options.fullSize && format.reader != PictureReader::Jpeg)
        *options.fullSize = {picture.width(), picture.height()};
    return picture;
}

void refusePictureStart(std::span<const uint8_t> start, const PictureFormat& format) {
    // A normal return only means that these bytes gave no reason to refuse; readPicture may still
    // throw for the same file.
    switch (format.reader) {
    case PictureReader::Jpeg:
        refuseJpegStart(start);
        return;
    case PictureReader::Heif:
        refuseHeifStart(start);
        return;
    case PictureReader::Qt:
        refuseQtStart(start, format.qtFormat);
        return;
    case PictureReader::Bmp:
        refuseBmpStart(start);
        return;
    }
}

} // namespace zuv
