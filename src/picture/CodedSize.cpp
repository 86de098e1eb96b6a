// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodedSize.h"

#include <algorithm>
#include <vector>

namespace zuv {

namespace {

using Bytes = std::span<const uint8_t>;

// Most significant bit first; reading past the end gives zeros and marks
// the reader failed.
class Bits {
public:
    // Keeps a view and no copy: the bytes must outlive the reader, as `rbsp` does in hevcSpsSize.
    explicit Bits(Bytes bytes) : bytes_(bytes) {}
    uint64_t read(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            // The end is checked before each bit, so a field that runs over it gives 0 and not the
            // bits gathered so far. The failure sticks, which lets callers parse on and ask once,
            // in sizeOf.
            if (at_ >= bytes_.size() * 8) {
                failed_ = true;
                return 0;
            }
            // On the byte 0xA0, read(3) takes the bits 1, 0, 1 and gives 5.
            value = value << 1 | uint64_t(bytes_[at_ / 8] >> (7 - at_ % 8) & 1);
            ++at_;
        }
        return value;
    }
    bool flag() { return read(1) != 0; }
    void skip(std::size_t count) {
        // This may step past the end, where read() then finds nothing; landing exactly on the end
        // is no failure yet.
        at_ += count;
        failed_ = failed_ || at_ > bytes_.size() * 8;
    }
    // Exp-Golomb, as HEVC codes its sizes.
    uint64_t golomb() {
        int zeros = 0;
        while (!flag()) {
            // Past the end flag() keeps returning false, so the failure has to end the loop; the
            // cap at 32 zeros also bounds the shift below.
            if (failed_ || ++zeros > 32) {
                failed_ = true;
                return 0;
            }
        }
        // The bits 00101 have two zeros before the 1, and the two bits after it read as 1: 4 - 1 +
        // 1 = 4.
        return (uint64_t(1) << zeros) - 1 + read(zeros);
    }
    // AV1's variable-length code; 32 zeros or more stand for its largest value.
    uint64_t uvlc() {
        int zeros = 0;
        while (!flag() && !failed_)
            ++zeros;
        // The test on `zeros` must come before the shift, which is undefined from 64 on; the
        // largest value has no further bits to read.
        return zeros >= 32 ? UINT32_MAX : (uint64_t(1) << zeros) - 1 + read(zeros);
    }
    bool failed() const { return failed_; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Differs from a plain 0 x 0, which only says that no size was found: widen() carries this mark on
// into the total.
CodedSize unreadable() {
    CodedSize size;
    size.unreadable = true;
    return size;
}

CodedSize sizeOf(const Bits& bits, uint64_t width, uint64_t height) {
    if (bits.failed())
        return unreadable();
    return CodedSize{int64_t(width), int64_t(height)};
}

// The caller makes sure that both bytes are there.
uint32_t be16(Bytes b, std::size_t at) {
    return uint32_t(b[at]) << 8 | b[at + 1];
}

// The bytes of a NAL unit's payload without the 0x03 the coder puts after
// two zeros; only as many as a parameter set's sizes can need.
std::vector<uint8_t> unescaped(Bytes payload) {
    constexpr std::size_t kEnough = 512;
    std::vector<uint8_t> out;
    int zeros = 0;
    for (std::size_t i = 0; i < payload.size() && out.size() < kEnough; ++i) {
        if (zeros >= 2 && payload[i] == 3) {
            // Dropping the 3 restarts the count: 00 00 03 00 00 03 01 becomes 00 00 00 00 01.
            zeros = 0;
            continue;
        }
        zeros = payload[i] == 0 ? zeros + 1 : 0;
        out.push_back(payload[i]);
    }
    return out;
}

// `subLayers` is a 3-bit field, 0 to 7, so the arrays of eight hold it. The flags of all
// sub-layers come before the first one's data, hence two loops.
void skipProfileTierLevel(Bits& bits, int subLayers) {
    bits.skip(88 + 8); // the general profile and level
    bool profile[8] = {}, level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = bits.flag();
        level[i] = bits.flag();
    }
    // The flag pairs are padded to eight as soon as there is one: with 2 sub-layers, 4 bits were
    // read and 2 * (8 - 2) = 12 are skipped.
    if (subLayers > 0)
        bits.skip(std::size_t(2 * (8 - subLayers)));
    for (int i = 0; i < subLayers; ++i)
        bits.skip((profile[i] ? 88u : 0u) + (level[i] ? 8u : 0u));
}

constexpr int kSpsType = 33;
int nalType(Bytes nal) {
    // -1 matches no type, so an empty unit counts as one that is no parameter set.
    return nal.empty() ? -1 : nal[0] >> 1 & 0x3F;
}

// A big-endian length of 1 to 8 bytes; LEB128 for AV1's sizes.
bool leb128(Bytes data, std::size_t& at, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= data.size())
            return false;
        const uint8_t byte = data[at++];
        // Seven bits a byte, lowest first: 0x96 0x01 gives 22 + (1 << 7) = 150.
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return value <= UINT32_MAX;
    }
    return false;
}

void skipTimingAndModel(Bits& bits, bool& decoderModel, int& delayLength) {
    bits.skip(64); // num_units_in_display_tick, time_scale
    if (bits.flag())
        (void)bits.uvlc(); // num_ticks_per_picture_minus_1
    decoderModel = bits.flag();
    if (decoderModel) {
        // Stays as it was without a decoder model; the caller uses it only where `decoderModel` is
        // set.
        delayLength = int(bits.read(5)) + 1;
        bits.skip(32 + 5 + 5);
    }
}

} // namespace

void CodedSize::widen(CodedSize other) {
    // Each side grows on its own: 100 x 200 widened by 300 x 50 is 300 x 200, a bound on both and
    // not a picture that need exist.
    width = std::max(width, other.width);
    height = std::max(height, other.height);
    unreadable = unreadable || other.unreadable;
}

CodedSize hevcSpsSize(std::span<const uint8_t> nal) {
    if (nalType(nal) != kSpsType)
        return {};
    if (nal.size() < 2)
        return unreadable();
    // Units of a further layer have a syntax of their own, and libde265
    // leaves them undecoded.
    if ((nal[0] & 1) != 0 || (nal[1] >> 3) != 0)
        return {};
    const std::vector<uint8_t> rbsp = unescaped(nal.subspan(2));
    Bits bits(rbsp);
    bits.skip(4); // sps_video_parameter_set_id
    const int subLayers = int(bits.read(3));
    bits.skip(1);
    skipProfileTierLevel(bits, subLayers);
    (void)bits.golomb(); // sps_seq_parameter_set_id
    if (bits.golomb() == 3)
        bits.skip(1); // separate_colour_plane_flag
    const uint64_t width = bits.golomb();
    const uint64_t height = bits.golomb();
    return sizeOf(bits, width, height);
}

CodedSize av1SequenceHeaderSize(std::span<const uint8_t> payload) {
    Bits bits(payload);
    bits.skip(3 + 1); // seq_profile, still_picture
    if (bits.flag()) {
        bits.skip(5); // reduced_still_picture_header: one seq_level_idx
    } else {
        bool decoderModel = false;
        int delayLength = 0;
        if (bits.flag())
            skipTimingAndModel(bits, decoderModel, delayLength);
        const bool displayDelay = bits.flag();
        const int points = int(bits.read(5)) + 1;
        for (int i = 0; i < points && !bits.failed(); ++i) {
            bits.skip(12); // operating_point_idc
            if (bits.read(5) > 7)
                bits.skip(1); // seq_tier
            // Two delays of `delayLength` bits each, and one flag.
            if (decoderModel && bits.flag())
                bits.skip(std::size_t(2 * delayLength + 1));
            if (displayDelay && bits.flag())
                bits.skip(4);
        }
    }
    const int widthBits = int(bits.read(4)) + 1;
    const int heightBits = int(bits.read(4)) + 1;
    // Sides are stored less one, in the number of bits just read: 1919 in 11 bits means 1920.
    const uint64_t width = bits.read(widthBits) + 1;
    const uint64_t height = bits.read(heightBits) + 1;
    return sizeOf(bits, width, height);
}

CodedSize hevcConfigurationSize(std::span<const uint8_t> hvcC, int& lengthBytes) {
    if (hvcC.size() < 23)
        return unreadable();
    // Set before the arrays are read, so the caller has it even where they turn out cut short; a
    // payload under 23 bytes leaves it alone.
    lengthBytes = (hvcC[21] & 3) + 1;
    CodedSize size;
    std::size_t at = 23;
    for (uint32_t array = 0; array < hvcC[22]; ++array) {
        // `at` never passes the end, which keeps this subtraction from wrapping.
        if (hvcC.size() - at < 3)
            return unreadable();
        const uint32_t units = be16(hvcC, at + 1);
        at += 3;
        for (uint32_t unit = 0; unit < units; ++unit) {
            if (hvcC.size() - at < 2 || hvcC.size() - at - 2 < be16(hvcC, at))
                return unreadable();
            const std::size_t length = be16(hvcC, at);
            size.widen(hevcSpsSize(hvcC.subspan(at + 2, length)));
            at += 2 + length;
        }
    }
    return size;
}

CodedSize av1ConfigurationSize(std::span<const uint8_t> av1C) {
    if (av1C.size() < 4)
        return unreadable();
    return av1StreamSize(av1C.subspan(4));
}

CodedSize hevcStreamSize(std::span<const uint8_t> data, int lengthBytes) {
    CodedSize size;
    // At least 1, so the loop moves on even over units of length zero.
    const auto prefix = std::size_t(std::clamp(lengthBytes, 1, 4));
    // A unit past the data's end is not decoded: the decoder stops there too.
    for (std::size_t at = 0; data.size() - at > prefix;) {
        uint64_t length = 0;
        for (std::size_t i = 0; i < prefix; ++i)
            length = length << 8 | data[at + i];
        at += prefix;
        if (length > data.size() - at)
            break;
        size.widen(hevcSpsSize(data.subspan(at, std::size_t(length))));
        at += std::size_t(length);
    }
    return size;
}

CodedSize av1StreamSize(std::span<const uint8_t> data) {
    constexpr int kSequenceHeader = 1;
    CodedSize size;
    for (std::size_t at = 0; at < data.size();) {
        const uint8_t header = data[at++];
        if (header & 4)
            ++at; // the extension byte
        // After a missing extension byte `at` is one past the end, hence the test. A unit without
        // a size field takes all that is left.
        uint64_t length = at <= data.size() ? data.size() - at : 0;
        if ((header & 2) && !leb128(data, at, length))
            return size;
        if (at > data.size() || length > data.size() - at)
            return size; // cut short: nothing past here is decoded
        if ((header >> 3 & 0xF) == kSequenceHeader)
            size.widen(av1SequenceHeaderSize(data.subspan(at, std::size_t(length))));
        at += std::size_t(length);
    }
    return size;
}

} // namespace zuv
