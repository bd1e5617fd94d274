/*
 * Pins the exact numbers drawn from a generator whose whole state is a two-word value passed by
 * the caller, so equal states must give equal draws. A second generator behind Platform takes no
 * state argument and is checked for repeating after a reseed and for use from several threads.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "foundation/random.h"
#include "platform/random.h"

using namespace Base;

TEST(NextRandom, FollowsTheSixtyFourBitSequence) {
    TRandomState s;
    EXPECT_EQ(NextRandom(s), 0);
    EXPECT_EQ(s, (TRandomState{1, 0}));
    EXPECT_EQ(NextRandom(s), 0x15A);
    EXPECT_EQ(s, (TRandomState{0x4E36, 0x15A}));
    EXPECT_EQ(NextRandom(s), 13854878);
    EXPECT_EQ(s, (TRandomState{0x17E4A52F, 0x00D3689E}));
    // The draw is the new high word without its top bit: the state below holds 0xE0AC1588, and
    // 0x60AC1588 is 1621890440.
    EXPECT_EQ(NextRandom(s), 1621890440);
    EXPECT_EQ(s, (TRandomState{0x9CAA84BC, 0xE0AC1588}));
    EXPECT_EQ(NextRandom(s), 816282396);
    EXPECT_EQ(NextRandom(s), 1778554774);
}

TEST(SeedRandom, DropsOneStep) {
    struct Case {
        uint32_t seed;
        int32_t draws[4];
    } cases[] = {{0, {346, 13854878, 1621890440, 816282396}},
                 {1, {13854878, 1621890440, 816282396, 1778554774}},
                 {12345, {1382990846, 2021515706, 1387358403, 189252802}}};
    for (const auto& c : cases) {
        // Both words start dirty to show that seeding overwrites the whole state.
        TRandomState s{0xDEAD, 0xBEEF};
        SeedRandom(s, c.seed);
        for (int32_t d : c.draws) EXPECT_EQ(NextRandom(s), d) << c.seed;
    }
}

TEST(NextRandom, RestoredStateContinuesUnchanged) {
    TRandomState s;
    SeedRandom(s, 777);
    TRandomState copy = s;
    for (int i = 0; i < 10; ++i) NextRandom(s);
    s = copy;
    TRandomState twin;
    SeedRandom(twin, 777);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NextRandom(s), NextRandom(twin));
}

TEST(RandomReal, StaysStrictlyInsideZeroAndOne) {
    TRandomState s;  // {0,0}: the first draw is 0 and is skipped
    double r = RandomReal(s);
    EXPECT_EQ(r, 346 * 0x1p-31);
    TRandomState t;
    SeedRandom(t, 99);
    for (int i = 0; i < 100000; ++i) {
        double v = RandomReal(t);
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

TEST(RandomReal, LargestDrawIsBelowOne) {
    // Find the predecessor of a state whose high word is 0x7FFFFFFF: the multiplier is odd, so
    // it has an inverse modulo 2^64.
    const uint64_t a = 0x0000015A00004E35ull;
    uint64_t inv = a;
    // Newton's step doubles the number of correct low bits; an odd number is its own inverse
    // modulo 8, so 3 bits grow past 64 in five rounds.
    for (int i = 0; i < 6; ++i) inv *= 2 - a * inv;
    uint64_t target = (uint64_t(0x7FFFFFFF) << 32) | 5;
    // One step is state * a + 1, so undoing it takes off the 1 before multiplying by the inverse.
    uint64_t before = (target - 1) * inv;
    TRandomState s{uint32_t(before), uint32_t(before >> 32)};
    TRandomState probe = s;
    ASSERT_EQ(NextRandom(probe), 0x7FFFFFFF);
    double v = RandomReal(s);
    EXPECT_LT(v, 1.0);
    EXPECT_EQ(v, 2147483647.0 / 2147483648.0);
}

TEST(CosmeticRandom, IsSeedableAndSafeAcrossThreads) {
    Platform::RandomSeed(5);
    int32_t a = Platform::RandomNext(), b = Platform::RandomNext();
    Platform::RandomSeed(5);
    EXPECT_EQ(Platform::RandomNext(), a);
    EXPECT_EQ(Platform::RandomNext(), b);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                // The threads interleave freely, so only the sign can be checked, not the
                // sequence.
                int32_t v = Platform::RandomNext();
                ASSERT_GE(v, 0);
            }
        });
    for (auto& t : threads) t.join();
}
