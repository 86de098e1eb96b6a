// SPDX-License-Identifier: GPL-3.0-or-later
// The sizes a HEIF file's streams will really decode to, read from their
// parameter sets and the file's boxes before any decoder sees them: every
// field in its place, every length checked, cut and overlapping data.

#include "board/Error.h"
#include "picture/CodedSize.h"
#include "picture/HeifItems.h"
#include "picture/HeifReader.h"
#include "support/HeifFile.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace zuv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::timedHeifErrorOf;

// Most significant bit first, as both codecs write their headers.
class BitWriter {
public:
    void put(uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0)
                bytes_.push_back(0);
            const uint64_t bit = i < 64 ? value >> i & 1 : 0; // wide runs are zeros
            bytes_.back() |= uint8_t(bit << (7 - count_ % 8));
            ++count_;
        }
    }
    void golomb(uint64_t value) {
        int bits = 0;
        while ((value + 1) >> (bits + 1))
            ++bits;
        put(0, bits);
        put(value + 1, bits + 1);
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int64_t count_ = 0;
};

struct Sps {
    uint64_t width, height;
    int subLayers = 0;    // sps_max_sub_layers_minus1
    int chroma = 1;       // chroma_format_idc
    bool profiles = true; // every sub-layer's profile and level present
};

// An HEVC sequence parameter set NAL unit up to its sizes, then a few bits
// more, with the 0x03 the coder puts after two zeros.
Bytes spsNal(const Sps& s) {
    BitWriter w;
    w.put(0, 4); // vps id
    w.put(uint64_t(s.subLayers), 3);
    w.put(1, 1);
    w.put(0x01600000, 32); // general profile: space, tier, idc, flags
    w.put(0, 32);
    w.put(0, 24); // constraint flags, 48 bits in all
    w.put(93, 8); // general_level_idc
    for (int i = 0; i < s.subLayers; ++i)
        w.put(s.profiles ? 3 : (i & 1), 2);
    if (s.subLayers > 0)
        w.put(0, 2 * (8 - s.subLayers));
    for (int i = 0; i < s.subLayers; ++i) {
        if (s.profiles || (i & 1))
            w.put(0, s.profiles ? 88 + 8 : 8);
    }
    w.golomb(0); // sps id
    w.golomb(uint64_t(s.chroma));
    if (s.chroma == 3)
        w.put(0, 1);
    w.golomb(s.width);
    w.golomb(s.height);
    w.put(0x5A, 8);
    Bytes nal = {0x42, 0x01}; // type 33
    int zeros = 0;
    for (uint8_t byte : w.bytes()) {
        if (zeros >= 2 && byte <= 3) {
            nal.push_back(3);
            zeros = 0;
        }
        nal.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return nal;
}

TEST(CodedSize, HevcParameterSetsTellTheirSizes) {
    const Sps cases[] = {
        {1920, 1080},
        {64, 48, 3, 1, true},           // sub-layers with profiles and levels
        {4032, 3024, 6, 1, false},      // sub-layers with levels only
        {512, 512, 0, 3},               // 4:4:4 and its separate-plane flag
        {65536, 256},                   // runs of zero bytes, escaped
        {4000000000, 4000000000, 7, 0}, // far past any limit
    };
    for (const Sps& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const CodedSize size = hevcSpsSize(spsNal(c));
        EXPECT_FALSE(size.unreadable);
        EXPECT_EQ(size.width, int64_t(c.width));
        EXPECT_EQ(size.height, int64_t(c.height));
    }
    Bytes cut = spsNal({1920, 1080});
    cut.resize(cut.size() - 4);
    EXPECT_TRUE(hevcSpsSize(cut).unreadable);
    Bytes picture = spsNal({1920, 1080});
    picture[0] = 34 << 1; // a picture parameter set says no size
    EXPECT_TRUE(hevcSpsSize(picture).empty());
    EXPECT_FALSE(hevcSpsSize(picture).unreadable);
    Bytes layer = spsNal({1920, 1080});
    layer[1] = 1 << 3 | 1; // nuh_layer_id 1: the decoder leaves it out
    EXPECT_TRUE(hevcSpsSize(layer).empty());
    EXPECT_FALSE(hevcSpsSize(layer).unreadable);
}

struct Sequence {
    uint64_t width, height;
    bool reduced = false, timing = false, decoderModel = false, displayDelay = false;
    int points = 1; // operating points, each of level 8 and so with a tier bit
};

Bytes sequenceHeader(const Sequence& s) {
    BitWriter w;
    w.put(0, 3);
    w.put(1, 1); // still_picture
    w.put(s.reduced, 1);
    if (s.reduced) {
        w.put(31, 5);
    } else {
        w.put(s.timing, 1);
        if (s.timing) {
            w.put(1, 32);
            w.put(25, 32);
            w.put(1, 1);     // equal_picture_interval
            w.put(0b011, 3); // uvlc: 2
            w.put(s.decoderModel, 1);
            if (s.decoderModel)
                w.put(9, 5), w.put(1000, 32), w.put(7, 5), w.put(7, 5);
        }
        w.put(s.displayDelay, 1);
        w.put(uint64_t(s.points - 1), 5);
        for (int i = 0; i < s.points; ++i) {
            w.put(0x101, 12);
            w.put(8, 5);
            w.put(1, 1); // seq_tier
            if (s.decoderModel)
                w.put(1, 1), w.put(0, 2 * 10 + 1);
            if (s.displayDelay)
                w.put(1, 1), w.put(3, 4);
        }
    }
    int widthBits = 1, heightBits = 1;
    while ((s.width - 1) >> widthBits)
        ++widthBits;
    while ((s.height - 1) >> heightBits)
        ++heightBits;
    w.put(uint64_t(widthBits - 1), 4);
    w.put(uint64_t(heightBits - 1), 4);
    w.put(s.width - 1, widthBits);
    w.put(s.height - 1, heightBits);
    w.put(0xFF, 8);
    return w.bytes();
}

// An OBU with its size field, of `type`, optionally with an extension.
Bytes obu(int type, const Bytes& payload, bool extension = false) {
    Bytes out = {uint8_t(type << 3 | (extension ? 4 : 0) | 2)};
    if (extension)
        out.push_back(0);
    for (std::size_t size = payload.size();; size >>= 7) {
        out.push_back(uint8_t((size & 0x7F) | (size > 0x7F ? 0x80 : 0)));
        if (size <= 0x7F)
            break;
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(CodedSize, Av1SequenceHeadersTellTheirSizes) {
    const Sequence cases[] = {
        {16, 12, true},
        {40000, 40000, true},
        {4032, 3024},
        {1, 1, false, true},
        {65536, 1000, false, true, true, true, 3},
        {8193, 300, false, false, false, true, 32},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const CodedSize size = av1SequenceHeaderSize(sequenceHeader(c));
        EXPECT_FALSE(size.unreadable);
        EXPECT_EQ(size.width, int64_t(c.width));
        EXPECT_EQ(size.height, int64_t(c.height));
    }
    Bytes cut = sequenceHeader({4032, 3024});
    cut.resize(cut.size() - 4);
    EXPECT_TRUE(av1SequenceHeaderSize(cut).unreadable);
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The largest of every parameter set in a stream; what follows a cut unit
// is not decoded, and so not counted.
TEST(CodedSize, StreamsTellTheirLargestParameterSet) {
    const Bytes small = sequenceHeader({64, 48}), large = sequenceHeader({9000, 7000, true});
    const Bytes av1 =
        joined({obu(2, {}), obu(1, small), obu(6, Bytes(300, 0x11), true), obu(1, large, true)});
    CodedSize size = av1StreamSize(av1);
    EXPECT_EQ(size.width, 9000);
    EXPECT_EQ(size.height, 7000);
    Bytes cut = joined({obu(1, small), obu(1, large)});
    cut.resize(cut.size() - 1);
    EXPECT_EQ(av1StreamSize(cut).width, 64);

    auto unit = [](const Bytes& nal) {
        return joined({Bytes{uint8_t(nal.size() >> 8), uint8_t(nal.size())}, nal});
    };
    const Bytes slice = {0x26, 0x01, 0xAF, 0x00, 0x00, 0x01};
    const Bytes hevc =
        joined({unit(slice), unit(spsNal({640, 480})), unit(spsNal({8000, 6000})), unit(slice)});
    size = hevcStreamSize(hevc, 2);
    EXPECT_EQ(size.width, 8000);
    EXPECT_EQ(size.height, 6000);
    Bytes hevcCut = joined({unit(spsNal({640, 480})), unit(spsNal({8000, 6000}))});
    hevcCut.resize(hevcCut.size() - 1);
    EXPECT_EQ(hevcStreamSize(hevcCut, 2).width, 640);
}

// ---------------------------------------------------------------------------
// The boxes

void putBe(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}
Bytes box(const char* type, const Bytes& body) {
    Bytes out;
    putBe(out, body.size() + 8, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
Bytes fullBox(const char* type, int version, uint32_t flags, const Bytes& body) {
    Bytes head = {uint8_t(version)};
    putBe(head, flags, 3);
    return box(type, joined({head, body}));
}

Bytes hvcC(const Bytes& sps) {
    Bytes out(21, 0);
    out[0] = 1;
    out.push_back(0xFF); // NAL lengths of 4 bytes
    out.push_back(1);    // one array
    out.push_back(33);
    putBe(out, 1, 2);
    putBe(out, sps.size(), 2);
    out.insert(out.end(), sps.begin(), sps.end());
    return box("hvcC", out);
}
Bytes ispe(uint32_t width, uint32_t height) {
    Bytes body;
    putBe(body, width, 4);
    putBe(body, height, 4);
    return fullBox("ispe", 0, 0, body);
}

struct Tile {
    uint64_t codedWidth, codedHeight; // in hvcC
    uint32_t width, height;           // in ispe
};

// A grid of `tiles` (rows x columns) stating width x height: the grid's data
// in idat, each tile's hvcC and ispe, each tile's slice in mdat, `extents`
// of it each (the same bytes, where more than one).
Bytes gridFile(uint32_t width, uint32_t height, int rows, int columns, const Tile& tile,
               int extents = 1) {
    const int count = rows * columns;
    Bytes infe, ipma, dimg, iloc;
    putBe(infe, uint64_t(count + 1), 2);
    infe = joined({infe, fullBox("infe", 2, 0, joined({{0, 1, 0, 0}, {'g', 'r', 'i', 'd', 0}}))});
    putBe(ipma, uint64_t(count + 1), 4);
    ipma.insert(ipma.end(), {0, 1, 1, 0x83}); // the grid: its ispe
    putBe(dimg, 1, 2);
    putBe(dimg, uint64_t(count), 2);
    putBe(iloc, uint64_t(count + 1), 2);
    const Bytes grid = {0, 1, uint8_t(rows - 1),    uint8_t(columns - 1),
                        0, 0, uint8_t(width >> 8),  uint8_t(width),
                        0, 0, uint8_t(height >> 8), uint8_t(height)};
    iloc.insert(iloc.end(), {0, 1, 0, 1, 0, 0, 0, 1}); // the grid, from idat
    putBe(iloc, 0, 4);
    putBe(iloc, grid.size(), 4);
    Bytes data = {0, 0, 0, 96, 0x26, 0x01}; // one slice of a hundred bytes
    data.resize(100, 0xAF);
    for (int i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(2 + i);
        Bytes entry = {uint8_t(id >> 8), uint8_t(id), 0, 0, 'h', 'v', 'c', '1', 0};
        infe = joined({infe, fullBox("infe", 2, 1, entry)});
        ipma.insert(ipma.end(), {uint8_t(id >> 8), uint8_t(id), 2, 0x81, 0x02});
        putBe(dimg, id, 2);
        putBe(iloc, id, 2);
        iloc.insert(iloc.end(), {0, 0, 0, 0});
        putBe(iloc, uint64_t(extents), 2);
        for (int e = 0; e < extents; ++e) {
            putBe(iloc, 0, 4); // patched below, once the offset of mdat is known
            putBe(iloc, data.size(), 4);
        }
    }
    const Bytes ipco = box("ipco", joined({hvcC(spsNal({tile.codedWidth, tile.codedHeight})),
                                           ispe(tile.width, tile.height), ispe(width, height)}));
    const Bytes hdlr =
        fullBox("hdlr", 0, 0, joined({Bytes(4, 0), {'p', 'i', 'c', 't'}, Bytes(13, 0)}));
    auto metaWith = [&](const Bytes& locations) {
        return fullBox("meta", 0, 0,
                       joined({hdlr, fullBox("pitm", 0, 0, {0, 1}), fullBox("iinf", 0, 0, infe),
                               fullBox("iloc", 1, 0, joined({{0x44, 0x00}, locations})),
                               box("idat", grid), fullBox("iref", 0, 0, box("dimg", dimg)),
                               box("iprp", joined({ipco, fullBox("ipma", 0, 0, ipma)}))}));
    };
    const Bytes ftyp =
        box("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
    const std::size_t mdatData = ftyp.size() + metaWith(iloc).size() + 8;
    // Each tile's extents point at its own copy of the coded slice in mdat.
    Bytes slices;
    for (std::size_t at = 2 + 8 + 4 + 4, i = 0; i < std::size_t(count); ++i, at += 8) {
        const std::size_t offset = mdatData + slices.size();
        for (int e = 0; e < extents; ++e, at += 8)
            for (int b = 0; b < 4; ++b)
                iloc[at + 8 + std::size_t(b)] = uint8_t(offset >> (24 - 8 * b));
        slices.insert(slices.end(), data.begin(), data.end());
    }
    return joined({ftyp, metaWith(iloc), box("mdat", slices)});
}

TEST(HeifItems, GridsTilesAndTheirStreamsAreRead) {
    const Bytes file = gridFile(1000, 600, 2, 3, {512, 320, 512, 300});
    const HeifItems items = readHeifItems(file);
    ASSERT_EQ(items.primary, 1u);
    ASSERT_EQ(items.items.size(), 7u);
    const HeifItem* grid = items.find(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->type, fourCc("grid"));
    EXPECT_EQ(grid->canvas.width, 1000);
    EXPECT_EQ(grid->canvas.height, 600);
    EXPECT_EQ(grid->stated.width, 1000);
    EXPECT_EQ(grid->inputs, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7}));
    for (uint32_t id = 2; id <= 7; ++id) {
        const HeifItem* tile = items.find(id);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->coded.width, 512);
        EXPECT_EQ(tile->coded.height, 320);
        EXPECT_EQ(tile->stated.height, 300);
        EXPECT_EQ(tile->dataBytes, 100u);
    }
    // A box claiming more than its parent holds is read as far as it goes,
    // as libheif reads it.
    Bytes overrun = file;
    const auto dimg =
        std::search(overrun.begin(), overrun.end(), std::begin("dimg"), std::begin("dimg") + 4);
    ASSERT_NE(dimg, overrun.end());
    dimg[-2] = 0x7F;
    EXPECT_EQ(readHeifItems(overrun).find(1)->inputs, grid->inputs);
    // Cut anywhere, the boxes give what they hold and nothing past the end.
    for (std::size_t size = 0; size < file.size(); size += 7)
        readHeifItems(std::span(file).first(size));
}

// Tiles that reuse the same bytes more often than the file holds them
// can't be looked into: their streams' sizes can't be told.
TEST(HeifItems, DataOverlappingPastTheFileIsUnreadable) {
    const Bytes fair = gridFile(64, 64, 1, 2, {64, 64, 64, 64}, 2);
    EXPECT_FALSE(readHeifItems(fair).find(2)->coded.unreadable);
    const Bytes file = gridFile(64, 64, 1, 2, {64, 64, 64, 64}, 30);
    const HeifItems items = readHeifItems(file);
    EXPECT_EQ(items.find(2)->dataBytes, 3000u);
    EXPECT_TRUE(items.find(3)->coded.unreadable || items.find(2)->coded.unreadable);
}

// One coded picture of `type` ('hvc1', 'av01') with its configuration box
// and an ispe of width x height, its data in mdat.
Bytes singleFile(const char* type, const Bytes& configuration, uint32_t width, uint32_t height,
                 const Bytes& data) {
    const Bytes hdlr =
        fullBox("hdlr", 0, 0, joined({Bytes(4, 0), {'p', 'i', 'c', 't'}, Bytes(13, 0)}));
    Bytes infe = {0, 1};
    infe =
        joined({infe, fullBox("infe", 2, 0, joined({{0, 1, 0, 0}, Bytes(type, type + 4), {0}}))});
    const Bytes iprp =
        box("iprp", joined({box("ipco", joined({configuration, ispe(width, height)})),
                            fullBox("ipma", 0, 0, {0, 0, 0, 1, 0, 1, 2, 0x81, 0x02})}));
    auto metaAt = [&](uint32_t offset) {
        Bytes iloc = {0x44, 0x00, 0, 1, 0, 1, 0, 0, 0, 1};
        putBe(iloc, offset, 4);
        putBe(iloc, data.size(), 4);
        return fullBox("meta", 0, 0,
                       joined({hdlr, fullBox("pitm", 0, 0, {0, 1}), fullBox("iinf", 0, 0, infe),
                               fullBox("iloc", 0, 0, iloc), iprp}));
    };
    const Bytes ftyp = box("ftyp", {'a', 'v', 'i', 'f', 0,   0,   0,   0,   'm', 'i',
                                    'f', '1', 'h', 'e', 'i', 'c', 'a', 'v', 'i', 'f'});
    const uint32_t offset = uint32_t(ftyp.size() + metaAt(0).size() + 8);
    return joined({ftyp, metaAt(offset), box("mdat", data)});
}

Bytes av1C(const Bytes& configObus) {
    return box("av1C", joined({{0x81, 0x00, 0x0C, 0x00}, configObus}));
}

// What the reader makes of each: refused before decoding, at once, with the
// game's reason; the honest grids reach the decoder (whose slice is junk).
TEST(HeifItems, ReaderRefusesWhatWouldDecodePastItsStatedSize) {
    struct Case {
        const char* name;
        Bytes file;
        const char* error; // nullptr: reaches the decoder
    };
    const Case cases[] = {
        {"honest tiles", gridFile(1000, 600, 2, 2, {512, 320, 512, 300}), nullptr},
        {"a phone's 8 x 6 tiles of 512 x 512", gridFile(4032, 3024, 6, 8, {512, 512, 512, 512}),
         nullptr},
        {"tiles coded past their stated size", gridFile(1000, 600, 2, 2, {4096, 320, 512, 300}),
         "Bitmap image is not valid"},
        {"tiles coded past the limit", gridFile(1000, 600, 2, 2, {60000, 60000, 512, 300}),
         kOutOfMemory},
        {"a tile larger than the grid", gridFile(64, 48, 1, 1, {4096, 4096, 4096, 4096}),
         "Bitmap image is not valid"},
        {"tiles covering the grid many times", gridFile(64, 64, 4, 4, {64, 64, 64, 64}),
         "Bitmap image is not valid"},
        // What the item's own data carries counts as much as its configuration.
        {"AV1 sequence header past the limit",
         singleFile("av01", av1C(obu(1, sequenceHeader({40000, 40000, true}))), 64, 48,
                    joined({obu(1, sequenceHeader({64, 48, true})), obu(6, Bytes(40, 0x55))})),
         kOutOfMemory},
        {"AV1 data with a sequence header of its own",
         singleFile("av01", av1C(obu(1, sequenceHeader({64, 48, true}))), 64, 48,
                    joined({obu(1, sequenceHeader({8000, 6000, true})), obu(6, Bytes(40, 0x55))})),
         "Bitmap image is not valid"},
        {"AV1 within what it states",
         singleFile("av01", av1C(obu(1, sequenceHeader({64, 48, true}))), 64, 48,
                    joined({obu(1, sequenceHeader({64, 48, true})), obu(6, Bytes(40, 0x55))})),
         nullptr},
        {"HEVC data with a parameter set of its own",
         singleFile("hvc1", hvcC(spsNal({64, 48})), 64, 48,
                    joined({{0, 0, 0, uint8_t(spsNal({8000, 6000}).size())},
                            spsNal({8000, 6000}),
                            {0, 0, 0, 6, 0x26, 0x01, 0xAF, 0, 0, 1}})),
         "Bitmap image is not valid"},
        {"tiles sharing one slice many times", gridFile(64, 64, 1, 2, {64, 64, 64, 64}, 30),
         "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [error, seconds] = timedHeifErrorOf(c.file);
        EXPECT_LT(seconds, 2.0);
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_TRUE(error != "Bitmap image is not valid" && error != kOutOfMemory) << error;
    }
}

} // namespace
} // namespace zuv
