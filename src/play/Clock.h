// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace zuv {

// Whole seconds between two 32-bit millisecond ticks: the difference taken
// modulo 2^32 and read as signed, so a tick counter that wrapped in between
// still gives the right answer; rounded to the nearest second, halves away
// from zero.
int32_t elapsedSeconds(uint32_t nowTick, uint32_t startTick);

// "m:ss"-style clock text: [h:]mm:ss, hours only when there are any, with no
// leading zero and no upper limit. Negative times show as 00:00.
std::string clockText(int64_t seconds);

} // namespace zuv
