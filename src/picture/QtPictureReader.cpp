// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPictureReader.h"

#include "FileKind.h"
#include "StatedSize.h"
#include "board/Error.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace zuv {

namespace {

// Qt's reader refuses by default any picture larger than a small fraction
// of what the game takes; the game's limit is its limit too, so that a
// deep or floating-point format taking more than that is refused by Qt
// whatever the file states. Set once: the limit is Qt's global, read by
// every decoding thread.
void limitQtAllocation() {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(kMaxPixelBytes >> 20));
        return true;
    }();
    (void)limited;
}

// The memory Qt's reader takes for a picture of `size` in the format it
// says it will decode into (4 bytes a pixel where it doesn't say).
bool fitsQtDecoding(QImageReader& reader, PictureSize size) {
    const QImage::Format format = reader.imageFormat();
    const int depth =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const int64_t pixelsAllowed = int64_t(kMaxPixelBytes) * 8 / std::max(depth, 32);
    return size.height == 0 || int64_t(size.width) <= pixelsAllowed / size.height;
}

// The pixels as the game keeps them, a transparent picture laid on white.
Bitmap toBitmap(QImage image) {
    const int w = image.width(), h = image.height();
    Bitmap out = Bitmap::uninitialised(w, h);
    if (!image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_RGB32); // in place where the depth allows
        // Qt's format leaves the top byte unused, and not every plugin sets
        // it: the GIF reader leaves what no frame covers at 0x00000000.
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            Rgb* o = out.row(y);
            for (int x = 0; x < w; ++x)
                o[x] = in[x] | 0xFF000000u;
        }
        return out;
    }
    // Over white, a premultiplied channel c·a/255 becomes c·a/255 + 255 - a.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        Rgb* o = out.row(y);
        for (int x = 0; x < w; ++x) {
            const int under = 255 - qAlpha(in[x]);
            o[x] = rgb(uint8_t(qRed(in[x]) + under), uint8_t(qGreen(in[x]) + under),
                       uint8_t(qBlue(in[x]) + under));
        }
    }
    return out;
}

// The largest size the file states, as Qt's reader tells it and, for the
// containers whose told size falls short of the picture, as their own
// headers do; 0 x 0 where none is stated.
PictureSize statedSize(QImageReader& reader, std::span<const uint8_t> file) {
    PictureSize size;
    if (const QSize qt = reader.size(); qt.isValid())
        size = PictureSize{qt.width(), qt.height()};
    const PictureSize own = containerPictureSize(file);
    if (int64_t(own.width) * own.height > int64_t(size.width) * size.height)
        size = own;
    return size;
}

// A reader of the file held in memory in the format Qt names `format`.
struct FileReader {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    std::string format; // lower case, as Qt names it

    FileReader(std::span<const uint8_t> file, std::string_view qtFormat)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                        qsizetype(file.size()))),
          buffer(&bytes), format(asciiLower(qtFormat)) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(QByteArray::fromStdString(format));
    }
};

} // namespace

const std::vector<std::string>& qtPictureExtensions() {
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> out;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            // An MNG's images may each be larger than its frame, and grow
            // further by its own chunks: what it decodes to can't be told
            // before decoding it, so such a name is read as any other.
            if (asciiLower(format.toStdString()) != "mng")
                out.push_back(asciiLower(format.toStdString()));
        }
        return out;
    }();
    return extensions;
}

Bitmap readQtPicture(std::span<const uint8_t> file, std::string_view format) {
    limitQtAllocation();
    FileReader opened(file, format);
    QImageReader& reader = opened.reader;
    reader.setAutoTransform(true);
    if (!hasSignatureOf(file, opened.format) &&
        QImageReader::imageFormat(&opened.buffer).isEmpty()) {
        // Qt's reader for such a name would scan the whole file for a header
        // no other format claims either: its first bytes fail it the same.
        FileReader start(file.first(std::min<std::size_t>(file.size(), 64)), format);
        QImage none;
        start.reader.read(&none);
        throw Error(start.reader.errorString().toStdString());
    }
    // A small file claiming a huge picture is refused before Qt allocates
    // anything for it (a GIF of a few hundred bytes could make it fill
    // gigabytes).
    const PictureSize stated = statedSize(reader, file);
    if (!fitsPixelLimit(stated.width, stated.height) || !fitsQtDecoding(reader, stated))
        throw Error(kOutOfMemory);
    QImage image;
    if (!reader.read(&image))
        throw Error(reader.errorString().toStdString());
    if (!fitsPixelLimit(image.width(), image.height()))
        throw Error(kOutOfMemory);
    return toBitmap(std::move(image));
}

PictureSize qtStatedSize(std::span<const uint8_t> file, std::string_view format) {
    FileReader opened(file, format);
    return statedSize(opened.reader, file);
}

void refuseQtStart(std::span<const uint8_t> start, std::string_view format) {
    // A size stated past the limit stays past it, as the rest of the file
    // can only add to it.
    const PictureSize stated = qtStatedSize(start, format);
    if (!fitsPixelLimit(stated.width, stated.height))
        throw Error(kOutOfMemory);
    // Qt's plugins tell their own files from the first bytes; what they
    // refuse there, reading it fails for, with the reason reading gives.
    FileReader opened(start, format);
    if (!opened.reader.canRead())
        (void)readQtPicture(start, format);
}

} // namespace zuv
