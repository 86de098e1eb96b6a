// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace zuv {

// The size of the pictures an HEVC or AV1 stream decodes to, as its own
// parameters say; what a decoder allocates, whatever the container states.
// Unreadable where a parameter set is there but cut or malformed: what the
// decoder would make of it can't be told.
struct CodedSize {
    int64_t width = 0, height = 0;
    bool unreadable = false;
    void widen(CodedSize other);
    bool empty() const { return width <= 0 || height <= 0; }
};

// The configuration boxes' payloads (after their eight-byte headers): the
// largest picture any sequence parameter set in `hvcC`, or the sequence
// header among `av1C`'s configuration OBUs, describes; 0 x 0 where none
// can be read. `lengthBytes` gets the size of the length before each NAL
// unit of the stream's data (1 to 4).
CodedSize hevcConfigurationSize(std::span<const uint8_t> hvcC, int& lengthBytes);
CodedSize av1ConfigurationSize(std::span<const uint8_t> av1C);

// The same of an item's coded data, which may carry parameter sets of its
// own: HEVC NAL units each after a big-endian length of `lengthBytes`, or
// AV1 OBUs in the low-overhead format.
CodedSize hevcStreamSize(std::span<const uint8_t> data, int lengthBytes);
CodedSize av1StreamSize(std::span<const uint8_t> data);

// One HEVC sequence parameter set NAL unit (header included, emulation
// prevention bytes still in), or one AV1 sequence header OBU's payload.
CodedSize hevcSpsSize(std::span<const uint8_t> nal);
CodedSize av1SequenceHeaderSize(std::span<const uint8_t> payload);

} // namespace zuv
