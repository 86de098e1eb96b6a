// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPictureReader.h"

#include "FileKind.h"
#include "board/Error.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace zuv {

namespace {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Qt's reader refuses by default any picture larger than a small fraction
// of what the game takes. The game's own limit, checked before decoding,
// decides; Qt's stays as a backstop for a file that states no size, at what
// the largest picture allowed takes in Qt's widest pixel format (16 bytes).
void raiseQtAllocationLimit() {
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(kMaxPixelBytes / 4 * 16 >> 20));
        return true;
    }();
    (void)raised;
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

// At least the size of the picture Qt's reader makes of a GIF file, whatever
// size it tells before decoding: side by side, the larger of the logical
// screen and the first frame's extent. False for a file that isn't a GIF.
bool gifPictureSize(std::span<const uint8_t> file, int64_t& width, int64_t& height) {
    if (file.size() < 10 ||
        (std::memcmp(file.data(), "GIF87a", 6) != 0 && std::memcmp(file.data(), "GIF89a", 6) != 0))
        return false;
    auto number = [&](std::size_t at) { return int64_t(file[at] | file[at + 1] << 8); };
    width = number(6);
    height = number(8);
    if (file.size() < 13)
        return true;
    // Past the global colour table and the extensions before it, the first
    // frame: its extent may reach past the screen, or give a side the
    // screen leaves at 0.
    std::size_t at = 13;
    if (file[10] & 0x80)
        at += 3 * (std::size_t(2) << (file[10] & 7));
    while (at < file.size() && file[at] == 0x21) {
        at += 2; // introducer and label, then sub-blocks up to an empty one
        while (at < file.size() && file[at] != 0)
            at += 1 + std::size_t(file[at]);
        ++at;
    }
    if (at + 9 <= file.size() && file[at] == 0x2C) {
        width = std::max(width, number(at + 1) + number(at + 5));
        height = std::max(height, number(at + 3) + number(at + 7));
    }
    return true;
}

// The largest size the file states, as Qt's reader and, for a GIF, its
// screen and first frame tell it; 0 x 0 where none is stated. Nearly every
// format states its size up front, but a GIF's stated size can fall well
// short of what Qt makes of it.
PictureSize statedSize(QImageReader& reader, std::span<const uint8_t> file) {
    PictureSize size;
    if (const QSize qt = reader.size(); qt.isValid())
        size = PictureSize{qt.width(), qt.height()};
    int64_t width = 0, height = 0;
    if (gifPictureSize(file, width, height) && width * height > int64_t(size.width) * size.height)
        size = PictureSize{int32_t(width), int32_t(height)};
    return size;
}

// A reader of the file held in memory, taking the format from the extension
// of `name` as Qt does for a file of that name.
struct FileReader {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;

    FileReader(std::span<const uint8_t> file, std::string_view name)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                        qsizetype(file.size()))),
          buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        const std::string_view extension = extensionOf(name);
        reader.setDevice(&buffer);
        reader.setFormat(QByteArray::fromStdString(
            asciiLower(extension.substr(std::min<std::size_t>(1, extension.size())))));
    }
};

} // namespace

const std::vector<std::string>& qtPictureExtensions() {
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> out;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            std::string extension = asciiLower(format.toStdString());
            if (extension != "bmp" && !isJpegName("." + extension))
                out.push_back(std::move(extension));
        }
        return out;
    }();
    return extensions;
}

bool isQtPictureName(std::string_view name) {
    const std::string_view extension = extensionOf(name);
    if (extension.size() < 2)
        return false;
    const std::vector<std::string>& known = qtPictureExtensions();
    return std::find(known.begin(), known.end(), asciiLower(extension.substr(1))) != known.end();
}

Bitmap readQtPicture(std::span<const uint8_t> file, std::string_view name) {
    raiseQtAllocationLimit();
    FileReader opened(file, name);
    QImageReader& reader = opened.reader;
    reader.setAutoTransform(true);
    // A small file claiming a huge picture is refused before Qt allocates
    // anything for it (a GIF of a few hundred bytes could make it fill
    // gigabytes).
    const PictureSize stated = statedSize(reader, file);
    if (!fitsPixelLimit(stated.width, stated.height))
        throw Error(kOutOfMemory);
    QImage image;
    if (!reader.read(&image))
        throw Error(reader.errorString().toStdString());
    if (!fitsPixelLimit(image.width(), image.height()))
        throw Error(kOutOfMemory);
    return toBitmap(std::move(image));
}

PictureSize qtStatedSize(std::span<const uint8_t> file, std::string_view name) {
    FileReader opened(file, name);
    return statedSize(opened.reader, file);
}

} // namespace zuv
