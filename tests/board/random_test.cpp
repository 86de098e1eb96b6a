// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Random.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using zuv::Random;

struct KnownDraws {
    uint32_t seed;
    int32_t n;
    std::vector<int32_t> draws; // the first draws of random below n
    uint32_t seedAfter;         // the seed once those draws are done
};

// Worked by hand for seed 0 and n = 100:
//   draw 1: seed 0 × 134775813 + 1 = 1;          100 × 1 >> 32 = 0
//   draw 2: seed 1 × 134775813 + 1 = 134775814;  100 × 134775814 = 13 477 581 400,
//           / 2^32 = 3.14 → 3
// and for seed 0xFFFFFFFF (−1 mod 2^32) and n = 10:
//   draw 1: −134775813 + 1 mod 2^32 = 4 160 191 484;  10 × that = 41 601 914 840,
//           / 2^32 = 9.69 → 9
// The other rows follow the same two steps.
const KnownDraws kKnownDraws[] = {
    {0u, 100, {0, 3, 86, 20, 27}, 1172187917u},
    {1u, 1000, {31, 861, 202, 272, 671}, 2884733762u},
    {0xFFFFFFFFu, 10, {9, 2, 5, 1, 8}, 3754609368u},
    {26407u, 3, {1, 0, 2, 2, 1}, 2659657248u},
    {123456789u, 2147483647, {1167649460, 849996169, 839415215, 72944752, 1739276338}, 3478552678u},
    {86399999u, 225, {162, 223, 76, 52, 34}, 658233048u}, // last millisecond of the day
    {42u, 1, {0, 0, 0, 0, 0}, 84669375u},
};

TEST(RandomGenerator, FirstDrawsMatchTheFormulaWorkedByHand) {
    for (const KnownDraws& k : kKnownDraws) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", n " << k.n);
        Random rng(k.seed);
        std::vector<int32_t> got;
        for (std::size_t i = 0; i < k.draws.size(); ++i)
            got.push_back(rng.below(k.n));
        EXPECT_EQ(got, k.draws);
        EXPECT_EQ(rng.seed(), k.seedAfter);
    }
}

TEST(RandomGenerator, EveryDrawAdvancesTheSeedOnceWhateverTheRange) {
    // Ranges 0 and 1 yield 0 but must still move the seed, or the partition and
    // the shuffle would drift out of step with the game's reproducible draws.
    Random a(987654321u), b(987654321u);
    const int32_t ranges[] = {0, 1, 2, 17, 0, 225, 2147483647, 0, 1};
    for (int32_t n : ranges) {
        const uint32_t expectedSeed = a.seed() * 134775813u + 1u;
        const int32_t v = a.below(n);
        EXPECT_EQ(a.seed(), expectedSeed) << "n = " << n;
        if (n <= 1) {
            EXPECT_EQ(v, 0) << "n = " << n;
        }
        b.below(5);
    }
    EXPECT_EQ(a.seed(), b.seed());
}

TEST(RandomGenerator, ExtremeSeedsGiveTheEndsOfTheRange) {
    // 1298181734 advances to 0xFFFFFFFF, the largest multiplier: the result is
    // n − 1 and never n. 649090867 advances to 0, which gives 0.
    for (int32_t n : {1, 2, 3, 18, 225, 2147483647}) {
        Random top(1298181734u);
        EXPECT_EQ(top.below(n), n - 1) << "n = " << n;
        EXPECT_EQ(top.seed(), 0xFFFFFFFFu);
        Random bottom(649090867u);
        EXPECT_EQ(bottom.below(n), 0) << "n = " << n;
        EXPECT_EQ(bottom.seed(), 0u);
    }
}

TEST(RandomGenerator, SetSeedRestartsTheSequence) {
    Random rng(5u);
    const int32_t first = rng.below(1000);
    const int32_t second = rng.below(1000);
    rng.setSeed(5u);
    EXPECT_EQ(rng.seed(), 5u);
    EXPECT_EQ(rng.below(1000), first);
    EXPECT_EQ(rng.below(1000), second);
}

} // namespace
