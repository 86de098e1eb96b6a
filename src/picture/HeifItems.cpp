// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifItems.h"

#include <algorithm>

namespace zuv {

namespace {

using Bytes = std::span<const uint8_t>;

// The caller checks the bounds; `count` is at most 8, or the top bytes would be shifted out. A
// count of 0 gives 0.
uint64_t be(Bytes b, std::size_t at, std::size_t count) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | b[at + i];
    return value;
}

// Big-endian fields read in turn; past the end they read 0 and the cursor
// is marked failed.
struct Cursor {
    Bytes bytes;
    // Never more than bytes.size(), so the subtraction in get() can't wrap.
    std::size_t at = 0;
    bool failed = false;
    uint64_t get(uint64_t count) {
        if (count > 8 || bytes.size() - at < count) {
            failed = true;
            // Jumping to the end makes later reads fail too, instead of picking up fields from the
            // wrong place.
            at = bytes.size();
            return 0;
        }
        const uint64_t value = be(bytes, at, std::size_t(count));
        at += std::size_t(count);
        return value;
    }
};

// A default Box, type 0 with an empty body, stands for one that wasn't found. The body is a view
// into the file's bytes.
struct Box {
    uint32_t type = 0;
    Bytes body; // after the size and type
};

// The box at `at`, stepping past it; false where not even its header is
// there. A box that claims more than is left is taken as far as it goes,
// as libheif takes it.
bool nextBox(Bytes in, std::size_t& at, Box& box) {
    if (in.size() - at < 8)
        return false;
    uint64_t size = be(in, at, 4);
    std::size_t header = 8;
    // A size of 1 means that the real one follows the type in 8 bytes, which makes the header 16
    // long.
    if (size == 1) {
        if (in.size() - at < 16)
            return false;
        size = be(in, at + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = in.size() - at; // to the end
    }
    // A smaller size would wrap the body's length below and could leave `at` standing still.
    if (size < header)
        return false;
    // The header is known to be there, so the size stays at least `header` after this cut.
    size = std::min<uint64_t>(size, in.size() - at);
    box.type = uint32_t(be(in, at + 4, 4));
    box.body = in.subspan(at + header, std::size_t(size) - header);
    at += std::size_t(size);
    return true;
}

// Stops at the first box that can't be read and keeps those before it.
std::vector<Box> children(Bytes in) {
    std::vector<Box> boxes;
    std::size_t at = 0;
    for (Box box; nextBox(in, at, box);)
        boxes.push_back(box);
    return boxes;
}

// The first box of that type. For a missing one the empty body makes the readers below find
// nothing, so they need no test of their own.
Box child(const std::vector<Box>& boxes, uint32_t type) {
    for (const Box& box : boxes)
        if (box.type == type)
            return box;
    return {};
}

// The cast is sound because `items` itself isn't const. The pointer holds only while the vector
// doesn't change, which is so once readItemTypes is done.
HeifItem* findItem(HeifItems& items, uint32_t id) {
    return const_cast<HeifItem*>(items.find(id));
}

void readItemTypes(Bytes iinf, HeifItems& out) {
    if (iinf.size() < 4)
        return;
    // The entry count is skipped and not used: the boxes that are really there decide.
    const std::size_t skip = iinf[0] == 0 ? 6 : 8; // version, flags, entry count
    if (iinf.size() < skip)
        return;
    for (const Box& infe : children(iinf.subspan(skip))) {
        Cursor c{infe.body};
        const uint64_t version = c.get(1);
        c.get(3);
        if (infe.type != fourCc("infe") || version < 2)
            continue; // older entries name no type
        HeifItem item;
        item.id = uint32_t(c.get(version == 2 ? 2 : 4));
        c.get(2); // item_protection_index
        item.type = uint32_t(c.get(4));
        if (!c.failed)
            out.items.push_back(std::move(item));
    }
    // HeifItems::find searches by halves and needs this order. Being stable, the sort leaves the
    // first of several entries with one id in front, the one find returns.
    std::stable_sort(out.items.begin(), out.items.end(),
                     [](const HeifItem& a, const HeifItem& b) { return a.id < b.id; });
}

// A later 'ispe' replaces an earlier one, while configurations add up to the largest. The 'hvcC'
// also sets `lengthBytes`, which lookInto needs to split the item's data.
void applyProperty(const Box& property, HeifItem& item) {
    if (property.type == fourCc("ispe") && property.body.size() >= 12)
        item.stated = CodedSize{int64_t(be(property.body, 4, 4)), int64_t(be(property.body, 8, 4))};
    else if (property.type == fourCc("hvcC"))
        item.coded.widen(hevcConfigurationSize(property.body, item.lengthBytes));
    else if (property.type == fourCc("av1C"))
        item.coded.widen(av1ConfigurationSize(property.body));
}

void readProperties(Bytes iprp, HeifItems& out) {
    const std::vector<Box> boxes = children(iprp);
    const std::vector<Box> properties = children(child(boxes, fourCc("ipco")).body);
    // Whatever item they belong to, no configuration may code past the limit.
    for (const Box& property : properties) {
        HeifItem any;
        applyProperty(property, any);
        // Only the sides are taken: an unreadable configuration counts against the items that
        // refer to it, through the associations below.
        out.largestConfiguration.widen(CodedSize{any.coded.width, any.coded.height});
    }
    for (const Box& ipma : boxes) {
        if (ipma.type != fourCc("ipma"))
            continue;
        Cursor c{ipma.body};
        const uint64_t version = c.get(1);
        const bool wide = (c.get(3) & 1) != 0;
        const uint64_t entries = c.get(4);
        for (uint64_t e = 0; e < entries && !c.failed; ++e) {
            // An unknown item gives null, but its associations are still read so that the cursor
            // reaches the next entry.
            HeifItem* item = findItem(out, uint32_t(c.get(version < 1 ? 2 : 4)));
            const uint64_t count = c.get(1);
            for (uint64_t a = 0; a < count && !c.failed; ++a) {
                // The top bit is a flag and no part of the index: 0x83 in the narrow form is
                // property 3. Indices count from 1, and 0 means none.
                const uint64_t index = c.get(wide ? 2 : 1) & (wide ? 0x7FFF : 0x7F);
                if (item && index >= 1 && index <= properties.size())
                    applyProperty(properties[std::size_t(index - 1)], *item);
            }
        }
    }
}

void readReferences(Bytes iref, HeifItems& out) {
    if (iref.size() < 4)
        return;
    const std::size_t idBytes = iref[0] == 0 ? 2 : 4;
    for (const Box& reference : children(iref.subspan(4))) {
        Cursor c{reference.body};
        const uint32_t from = uint32_t(c.get(idBytes));
        const uint64_t count = c.get(2);
        for (uint64_t i = 0; i < count && !c.failed; ++i) {
            const uint32_t to = uint32_t(c.get(idBytes));
            HeifItem* target = findItem(out, to);
            HeifItem* source = findItem(out, from);
            // A failed read gives id 0, which might be a real item, so the cursor is checked
            // before the ids are used.
            if (c.failed || !target || !source)
                continue;
            // The two types point opposite ways: a 'dimg' from a grid lists the tiles it is made
            // of, an 'auxl' from an alpha picture names the picture it serves.
            if (reference.type == fourCc("dimg"))
                source->inputs.push_back(to);
            else if (reference.type == fourCc("auxl"))
                target->auxiliaries.push_back(from);
        }
    }
}

// The output size a grid's or an overlay's own data states.
CodedSize canvasOf(Bytes data, uint32_t type) {
    Cursor c{data};
    c.get(1); // version
    // The lowest flag bit chooses 32-bit over 16-bit sides.
    const uint64_t fieldBytes = (c.get(1) & 1) ? 4 : 2;
    c.get(type == fourCc("grid") ? 2 : 8); // rows and columns; the fill colour
    const uint64_t width = c.get(fieldBytes);
    const uint64_t height = c.get(fieldBytes);
    CodedSize size{int64_t(width), int64_t(height)};
    size.unreadable = c.failed;
    return size;
}

// Runs after readProperties, so the stream's size widens what the configuration gave.
void lookInto(Bytes data, HeifItem& item) {
    if (item.type == fourCc("hvc1"))
        item.coded.widen(hevcStreamSize(data, item.lengthBytes));
    else if (item.type == fourCc("av01"))
        item.coded.widen(av1StreamSize(data));
    else if (item.type == fourCc("grid") || item.type == fourCc("iovl"))
        item.canvas = canvasOf(data, item.type);
}

// Must name the same types as lookInto: data of others is never copied.
bool looked(uint32_t type) {
    return type == fourCc("hvc1") || type == fourCc("av01") || type == fourCc("grid") ||
           type == fourCc("iovl");
}

struct Sources {
    Bytes file, idat;
    // Shared by reference between the items' locations, so it shrinks over the whole file and not
    // per item.
    uint64_t budget; // bytes still to be copied, over all items: a few times the file
};

// How many bytes each field of an 'iloc' entry takes, not the values; 0 means the field is absent
// and reads as 0.
struct Sizes {
    uint64_t offset, length, base, index;
};

// An item's data as the decoder gets it: its extents put together where
// they lie within the bytes held. Extents that overlap so much that they
// come to more than the file can't be looked into.
struct Extents {
    Extents(Bytes from, bool look) : source(from), wanted(look) {}
    Bytes source;
    bool wanted;
    uint64_t total = 0;
    // `whole` falls when an extent leaves the bytes held, `beyond` is set when the budget can't
    // pay for one; either ends the copying.
    bool whole = true, beyond = false;
    std::vector<uint8_t> data;

    void add(uint64_t start, uint64_t length, uint64_t& budget) {
        if (start > source.size()) {
            whole = false;
            return;
        }
        length = length == 0 ? source.size() - start : length; // to the end
        // Added up even where nothing is copied, and held at the maximum instead of wrapping to a
        // small number.
        total = length > UINT64_MAX - total ? UINT64_MAX : total + length;
        if (length > source.size() - start) {
            whole = false; // past the bytes held
        } else if (wanted && length > budget) {
            beyond = true;
        } else if (wanted && whole && !beyond) {
            budget -= length;
            data.insert(data.end(), source.begin() + long(start),
                        source.begin() + long(start + length));
        }
    }
};

void readLocation(Cursor& c, uint64_t version, Sizes sizes, Sources& sources, HeifItems& out) {
    HeifItem* item = findItem(out, uint32_t(c.get(version < 2 ? 2 : 4)));
    // Only versions from 1 on have this field; 0 counts offsets from the file's start, 1 from the
    // 'idat' body.
    const uint64_t method = version >= 1 ? c.get(2) & 0xF : 0;
    c.get(2); // data_reference_index
    const uint64_t base = c.get(sizes.base);
    const uint64_t count = c.get(2);
    Extents extents(method == 0   ? sources.file
                    : method == 1 ? sources.idat
                                  : Bytes(),
                    item && looked(item->type));
    // With other methods the data lies elsewhere, so it is never looked into.
    extents.whole = method <= 1;
    for (uint64_t e = 0; e < count && !c.failed; ++e) {
        c.get(sizes.index);
        const uint64_t offset = c.get(sizes.offset);
        const uint64_t length = c.get(sizes.length);
        // Checked before adding: a wrapped sum would point at unrelated bytes near the start.
        if (offset > UINT64_MAX - base)
            extents.whole = false;
        else
            extents.add(base + offset, length, sources.budget);
    }
    // Tested only now because the entry had to be read to its end for the next one to start in the
    // right place.
    if (!item || c.failed)
        return;
    item->dataBytes = extents.total;
    item->coded.unreadable = item->coded.unreadable || extents.beyond;
    if (extents.wanted && extents.whole && !extents.beyond)
        lookInto(extents.data, *item);
}

void readLocations(Bytes iloc, Sources sources, HeifItems& out) {
    Cursor c{iloc};
    const uint64_t version = c.get(1);
    c.get(3);
    const uint64_t first = c.get(1), second = c.get(1);
    // Two sizes to a byte: 0x44 then 0x40 means offset, length and base of 4 bytes each and no
    // index.
    const Sizes sizes{first >> 4, first & 0xF, second >> 4, version >= 1 ? second & 0xF : 0};
    const uint64_t count = c.get(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && !c.failed; ++i)
        readLocation(c, version, sizes, sources, out);
}

} // namespace

const HeifItem* HeifItems::find(uint32_t id) const {
    const auto at = std::lower_bound(items.begin(), items.end(), id,
                                     [](const HeifItem& item, uint32_t i) { return item.id < i; });
    // lower_bound gives the first id not below the one sought, which may be a larger one.
    return at != items.end() && at->id == id ? &*at : nullptr;
}

HeifItems readHeifItems(std::span<const uint8_t> file) {
    HeifItems out;
    std::size_t at = 0;
    Box meta;
    while (nextBox(file, at, meta) && meta.type != fourCc("meta")) {
    }
    if (meta.type != fourCc("meta") || meta.body.size() < 4)
        return out;
    const std::vector<Box> boxes = children(meta.body.subspan(4));
    // The items come first, as the later steps look them up by id; properties precede locations
    // because lookInto needs each item's `lengthBytes`.
    readItemTypes(child(boxes, fourCc("iinf")).body, out);
    const Bytes pitm = child(boxes, fourCc("pitm")).body;
    Cursor c{pitm};
    const uint64_t version = c.get(1);
    c.get(3);
    out.primary = uint32_t(c.get(version == 0 ? 2 : 4));
    readProperties(child(boxes, fourCc("iprp")).body, out);
    readReferences(child(boxes, fourCc("iref")).body, out);
    // The copying budget is four times the file: 4000 bytes for a file of 1000.
    readLocations(child(boxes, fourCc("iloc")).body,
                  Sources{file, child(boxes, fourCc("idat")).body, 4 * file.size()}, out);
    return out;
}

} // namespace zuv
