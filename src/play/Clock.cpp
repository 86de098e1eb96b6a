// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"

#include <cmath>

namespace zuv {

// Turns two millisecond ticks into whole seconds, and seconds into clock text.
int32_t elapsedSeconds(uint32_t nowTick, uint32_t startTick) {
    // From 0xFFFFFF00 to 0x00000100 the unsigned difference is 512 ms, which rounds to 1 second.
    const auto ms = static_cast<int32_t>(nowTick - startTick);
    return static_cast<int32_t>(std::lround(ms * 0.001));
}

namespace {
std::string twoDigits(int64_t v) {
    return (v <= 9 ? "0" : "") + std::to_string(v);
}
} // namespace

std::string clockText(int64_t seconds) {
    const int64_t t = seconds < 0 ? 0 : seconds;
    const int64_t h = t / 3600;
    const int64_t m = (t % 3600) / 60;
    const int64_t s = t % 60;
    // 3661 seconds give "1:01:01", 61 give "01:01".
    std::string text = h > 0 ? std::to_string(h) + ":" : "";
    return text + twoDigits(m) + ":" + twoDigits(s);
}

} // namespace zuv
