// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zuv {

// The game's one pseudo-random generator: a 32-bit linear congruential seed
// and "random below n" taken from the upper half of n × seed. Games are
// reproducible from the seed, so the formula must never change.
class Random {
public:
    explicit Random(uint32_t seed = 0) : seed_(seed) {}

    uint32_t seed() const { return seed_; }
    void setSeed(uint32_t seed) { seed_ = seed; }

    // Advances the seed once, then yields a number in 0 … n − 1 (0 for n ≤ 0).
    int32_t below(int32_t n) {
        seed_ = seed_ * 134775813u + 1u;
        if (n <= 0)
            return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(n) * seed_) >> 32);
    }

private:
    uint32_t seed_;
};

} // namespace zuv
