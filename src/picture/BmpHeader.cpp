// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpHeader.h"

#include "BmpCursor.h"

#include <climits>

namespace zuv {

namespace {

// The info header's size tells its kind. Windows uses 40, 52, 56, 108 and
// 124 bytes; OS/2 2.x allows any length from 16 to 64 and leaves out the
// fields that do not fit; OS/2 1.x has 12 bytes with 16-bit dimensions.
enum class HeaderKind { Os2Core, Os2, Windows };

[[noreturn]] void notValid() {
    throw Error(kBmpNotValid);
}

HeaderKind headerKind(uint32_t size) {
    switch (size) {
    case 12:
        return HeaderKind::Os2Core;
    case 40:
    case 52:
    case 56:
    case 108:
    case 124:
        return HeaderKind::Windows;
    default:
        if (size >= 16 && size <= 64)
            return HeaderKind::Os2;
        notValid();
    }
}

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;      // OS/2: Huffman 1D, not read
constexpr uint32_t kAlphaBitFields = 6; // 4 (JPEG, OS/2 RLE24) and 5 (PNG) are not read

bool plainDepth(int bits) {
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Mask bits beyond the pixel's own bits could never be set, so they are
// dropped; what is left of each mask must be non-empty and its own.
BmpMasks checkedMasks(BmpMasks m, int bits) {
    const uint32_t pixelBits = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    m.red &= pixelBits;
    m.green &= pixelBits;
    m.blue &= pixelBits;
    if (m.red == 0 || m.green == 0 || m.blue == 0)
        notValid();
    if ((m.red & m.green) != 0 || (m.red & m.blue) != 0 || (m.green & m.blue) != 0)
        notValid();
    return m;
}

BmpMasks defaultMasks(int bits) {
    if (bits == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

// What the info header says beyond what BmpHeader keeps as it is.
struct InfoFields {
    int64_t width = 0;
    int64_t height = 0;
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    BmpMasks masks; // in the header itself (Windows, 52 bytes and more)
};

InfoFields readInfo(BmpCursor& info, HeaderKind kind, uint32_t infoSize, BmpHeader& h) {
    InfoFields f;
    if (kind == HeaderKind::Os2Core) {
        f.width = info.u16();
        f.height = info.u16();
        info.skip(2); // planes
        h.bitsPerPixel = info.u16();
        h.paletteEntrySize = 3;
        return f;
    }
    f.width = info.i32();
    f.height = info.i32();
    info.skip(2); // planes: often wrong in the wild, so unchecked
    h.bitsPerPixel = info.u16();
    f.compression = info.u32OrZero();
    info.u32OrZero(); // image size: unused, the pixel data reaches to the end
    info.u32OrZero(); // horizontal resolution
    info.u32OrZero(); // vertical resolution
    f.colours = info.u32OrZero();
    info.u32OrZero(); // important colours
    if (kind == HeaderKind::Windows && infoSize >= 52) {
        f.masks.red = info.u32();
        f.masks.green = info.u32();
        f.masks.blue = info.u32();
    }
    return f;
}

// The encoding of a compression value; true for bit fields (masks).
bool setEncoding(uint32_t compression, HeaderKind kind, BmpHeader& h) {
    switch (compression) {
    case kRgb:
        h.encoding = BmpEncoding::Plain;
        return false;
    case kRle8:
        h.encoding = BmpEncoding::Rle8;
        return false;
    case kRle4:
        h.encoding = BmpEncoding::Rle4;
        return false;
    case kBitFields:
    case kAlphaBitFields:
        if (kind != HeaderKind::Windows)
            notValid();
        h.encoding = BmpEncoding::Plain;
        return true;
    default:
        notValid();
    }
}

bool depthFits(int bits, BmpEncoding encoding, bool bitFields) {
    if (bitFields)
        return bits == 16 || bits == 32;
    if (encoding == BmpEncoding::Rle8)
        return bits == 8;
    if (encoding == BmpEncoding::Rle4)
        return bits == 4;
    return plainDepth(bits);
}

// A negative height is a top-down picture.
void setSize(int64_t width, int64_t height, BmpHeader& h) {
    if (width <= 0 || height == 0 || height == INT32_MIN)
        notValid();
    h.topDown = height < 0;
    if (h.topDown && h.encoding != BmpEncoding::Plain)
        notValid(); // run-length data is only defined bottom-up
    h.width = int32_t(width);
    h.height = int32_t(h.topDown ? -height : height);
}

} // namespace

BmpHeader readBmpHeader(std::span<const uint8_t> file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M')
        notValid();
    BmpCursor in(file);
    in.skip(2 + 4 + 4); // signature, file size (often wrong, so unused), reserved
    BmpHeader h;
    h.pixelOffset = in.u32();
    const uint32_t infoSize = in.u32();
    const HeaderKind kind = headerKind(infoSize);
    BmpCursor info(in.take(infoSize - 4));
    InfoFields f = readInfo(info, kind, infoSize, h);

    const bool bitFields = setEncoding(f.compression, kind, h);
    const int bits = h.bitsPerPixel;
    if (!depthFits(bits, h.encoding, bitFields))
        notValid();
    setSize(f.width, f.height, h);

    if (bitFields) {
        if (infoSize == 40) { // the masks follow the header; the alpha mask is unused
            f.masks.red = in.u32();
            f.masks.green = in.u32();
            f.masks.blue = in.u32();
            if (f.compression == kAlphaBitFields)
                in.skip(4);
        }
        h.masks = checkedMasks(f.masks, bits);
    } else if (bits == 16 || bits == 32) {
        h.masks = defaultMasks(bits);
    }

    h.paletteStart = in.position();
    if (bits <= 8)
        h.declaredColours = f.colours == 0 ? uint64_t(1) << bits : f.colours;
    else
        h.declaredColours = f.colours; // an optional table the pixels do not use
    return h;
}

} // namespace zuv
