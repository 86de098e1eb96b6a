// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zuv {

inline constexpr const char* kBmpNotValid = "Bitmap image is not valid";

// Throws "Stream read error". Kept out of line so that the checked reads
// below stay small enough to inline into the decoding loops.
[[noreturn]] void throwBmpReadError();

// Little-endian reads from a byte span. Nothing can read past its end: a
// read that would throws "Stream read error", as the file ended too soon.
class BmpCursor {
public:
    explicit BmpCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    std::span<const uint8_t> take(std::size_t n) {
        if (n > remaining())
            throwBmpReadError();
        const std::span<const uint8_t> part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    void skip(std::size_t n) { take(n); }

    uint8_t u8() {
        if (pos_ >= bytes_.size())
            throwBmpReadError();
        return bytes_[pos_++];
    }
    uint16_t u16() {
        const auto b = take(2);
        return uint16_t(b[0] | b[1] << 8);
    }
    uint32_t u32() {
        const auto b = take(4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A field that a shortened header may leave out: 0 when it is not all there.
    uint32_t u32OrZero() { return remaining() >= 4 ? u32() : 0; }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace zuv
