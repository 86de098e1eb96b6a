// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpReader.h"

#include "BmpCursor.h"
#include "BmpHeader.h"
#include "BmpRle.h"
#include "BmpRows.h"

#include <algorithm>

// The checks run in a fixed order, so that a broken file always gives the
// same message: the signature ("Bitmap image is not valid" when it is
// missing, even for a 1-byte file), the headers and masks ("Stream read
// error" when the file ends inside them, "Bitmap image is not valid" when
// they make no sense), the pixel limit ("Out of memory", from the size alone),
// a palette count beyond what the depth needs that the file doesn't hold
// ("Bitmap image is not valid"), then the palette and the pixel data ("Stream
// read error"). Nothing is
// allocated for uncompressed pixels that the file cannot fill.

namespace zuv {

namespace {

// Where the palette ends and the pixels begin.
//
// A stored pixel offset of 0, or one pointing back into the headers, cannot
// be meant: writers that leave the field unset produce those. The pixels are
// then taken to follow the palette as the headers declare it. Any other
// offset is believed, even past the palette (a gap is skipped) or before its
// declared end (the palette is cut there and its missing entries are black),
// unless the headers declare more colours than the depth can choose and the
// file does not hold them all before the pixels.
struct Layout {
    uint64_t paletteEntries = 0; // entries to read
    uint64_t pixelStart = 0;
};

Layout layoutOf(const BmpHeader& h, std::size_t fileSize) {
    Layout layout;
    // More colours than the depth can choose, and not all in the file
    // before the pixels: the count is nonsense, not a file cut short.
    if (h.bitsPerPixel <= 8 && h.declaredColours > uint64_t(1) << h.bitsPerPixel) {
        uint64_t room = fileSize > h.paletteStart ? fileSize - h.paletteStart : 0;
        if (h.pixelOffset >= h.paletteStart)
            room = std::min<uint64_t>(room, h.pixelOffset - h.paletteStart);
        if (h.declaredColours > room / h.paletteEntrySize)
            throw Error(kBmpNotValid);
    }
    uint64_t available = h.declaredColours;
    if (h.pixelOffset >= h.paletteStart) {
        layout.pixelStart = h.pixelOffset;
        available = std::min(available, (h.pixelOffset - h.paletteStart) / h.paletteEntrySize);
    } else {
        layout.pixelStart = h.paletteStart + h.declaredColours * h.paletteEntrySize;
    }
    // Entries past 2^bits can never be chosen by a pixel, so they stay unread.
    if (h.bitsPerPixel <= 8)
        layout.paletteEntries = std::min(available, uint64_t(1) << h.bitsPerPixel);
    return layout;
}

BmpPalette readPalette(std::span<const uint8_t> file, const BmpHeader& h, uint64_t entries) {
    BmpPalette palette;
    palette.fill(kBlack);
    BmpCursor in(file.subspan(h.paletteStart));
    for (uint64_t i = 0; i < entries; ++i) {
        const auto e = in.take(h.paletteEntrySize);
        palette[i] = rgb(e[2], e[1], e[0]);
    }
    return palette;
}

} // namespace

namespace {

// What the rows are read with: the headers, the palette and the pixel data.
struct Prepared {
    BmpHeader header;
    BmpPalette palette;
    std::span<const uint8_t> data;
};

Prepared prepare(std::span<const uint8_t> file) {
    const BmpHeader header = readBmpHeader(file);
    // The size alone decides this, however short the file is.
    if (!fitsPixelLimit(header.width, header.height))
        throw Error(kOutOfMemory);

    const Layout layout = layoutOf(header, file.size());
    const BmpPalette palette = readPalette(file, header, layout.paletteEntries);
    if (layout.pixelStart > file.size())
        throw Error(kStreamReadError);
    return {header, palette, file.subspan(layout.pixelStart)};
}

// An uncompressed file's rows into `sink`, top-down, a strip at a time.
void readPlainRows(const Prepared& p, RowSink& sink) {
    const BmpHeader& h = p.header;
    // 64-bit: width alone may reach 2^31 - 1 pixels of 32 bits. The pixel
    // limit has already bounded width × height, so these products cannot
    // overflow.
    const uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bitsPerPixel);
    const uint64_t rowBytes = (rowBits + 7) / 8;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row's padding is not pixel data; a file may stop without it.
    const uint64_t needed = (uint64_t(h.height) - 1) * stride + rowBytes;
    if (needed > p.data.size())
        throw Error(kStreamReadError); // before the sink hears of the picture

    const BmpRowDecoder decoder(h.bitsPerPixel, h.masks, p.palette);
    sink.begin(h.width, h.height);
    for (int32_t first = 0; first < h.height; first += kMaxStripRows) {
        const int32_t count = std::min(kMaxStripRows, h.height - first);
        Rgb* rows = sink.rowsAt(first, count);
        for (int32_t k = 0; k < count; ++k) {
            // A file's rows are stored bottom-up unless its header says not.
            const int32_t y = first + k;
            const uint64_t stored = uint64_t(h.topDown ? y : h.height - 1 - y);
            decoder.decode(p.data.subspan(stored * stride, rowBytes),
                           rows + std::size_t(k) * std::size_t(h.width), h.width);
        }
        sink.rowsDone(first, count);
    }
}

} // namespace

void readBmp(std::span<const uint8_t> file, RowSink& sink) {
    if (file.empty()) {
        sink.whole(Bitmap());
        return;
    }
    const Prepared p = prepare(file);
    if (p.header.encoding == BmpEncoding::Plain) {
        readPlainRows(p, sink);
        return;
    }
    // Run-length data may end anywhere: what it leaves out is black.
    sink.whole(decodeBmpRle(p.data, p.header.encoding == BmpEncoding::Rle8 ? 8 : 4, p.header.width,
                            p.header.height, p.palette));
}

Bitmap readBmp(std::span<const uint8_t> file) {
    WholePicture picture;
    readBmp(file, picture);
    return picture.take();
}

void refuseBmpStart(std::span<const uint8_t> start) {
    // The headers lie well inside any start worth checking; what prepare
    // checks next needs the file's size and the palette.
    const BmpHeader header = readBmpHeader(start);
    if (!fitsPixelLimit(header.width, header.height))
        throw Error(kOutOfMemory);
}

} // namespace zuv
