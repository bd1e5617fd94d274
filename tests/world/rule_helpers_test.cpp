/*
 * Checks the random, logarithm, cell and rectangle rules against fixed results and an independent
 * model. The model in RefGen is started from the state word of the generator under test, then both
 * are advanced side by side. Comparing state words as well as results catches a call that returns
 * the right number after the wrong number of draws. Tests that use the shared random states set
 * them first, so they don't depend on running order.
 */
#include "world/rule_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An independent reference of the generator and the polar Gaussian, written from the rules
// directly on a plain 64-bit word and the maths library's log.
struct RefGen {
    uint64_t v = 0;
    int steps = 0;
    int32_t Next() {
        // The product wraps modulo 2^64, which is part of the rule. Only 31 bits of the upper half
        // are returned, but the whole word carries on.
        v = v * 0x0000015A00004E35ull + 1;
        ++steps;
        return int32_t((v >> 32) & 0x7FFFFFFF);
    }
    double Real() {
        int32_t r;
        // Zero is redrawn, so the result lies strictly between 0 and 1, and each redraw also
        // advances the state.
        do r = Next();
        while (r == 0);
        return double(r) / 2147483648.0;
    }
    int32_t Gauss(int32_t value) {
        double u, w, s;
        do {
            u = 2.0 * Real() - 1.0;
            w = 2.0 * Real() - 1.0;
            s = w * w + u * u;
        } while (s >= 1.0);
        // The mean is value and the deviation an eighth of it: 40 gives a deviation of 5. Only u
        // yields a result; w is dropped, so nothing is kept for the next call.
        double x = u * std::sqrt(-2.0 * std::log(s) / s) * (value * 0.125) + value;
        // Halves round upwards for negatives too: -2.5 becomes -2.
        return int32_t(std::floor(x + 0.5));
    }
};

// High must be widened before the shift, or its bits would be lost.
uint64_t Word(const Base::TRandomState& s) { return (uint64_t(s.High) << 32) | s.Low; }

}  // namespace

TEST(RuleLog, AgreesWithTheMathsLibrary) {
    // The list includes a subnormal, both ends of the scale and two neighbours on either side of
    // the square root of one half.
    std::vector<double> xs = {1.0, 0.5, 2.0, 0.75, 0.999999, 1e-300, 4.9e-324, 1e300, 0.70710678,
                              0.70710679, 1.4142135, 3.0, 10.0};
    RefGen g;
    g.v = 99;
    for (int i = 0; i < 20000; ++i) xs.push_back(g.Real());
    for (double x : xs) {
        // The tolerance is absolute while the logarithm is below 1 in size and relative above
        // that.
        double ours = GameData::RuleLog(x), lib = std::log(x);
        EXPECT_LE(std::fabs(ours - lib), 2.5e-16 * std::fmax(1.0, std::fabs(lib))) << x;
    }
    EXPECT_EQ(GameData::RuleLog(1.0), 0.0);
    EXPECT_TRUE(std::isinf(GameData::RuleLog(0.0)));
    EXPECT_TRUE(std::isnan(GameData::RuleLog(-1.0)));
}

TEST(RandomGauss, GoldenSequencesFromTheZeroState) {
    // Worked out by an independent script of the same rules.
    Base::TRandomState s{};
    std::vector<int32_t> got;
    for (int i = 0; i < 12; ++i) got.push_back(GameData::RandomGauss(s, 40));
    EXPECT_EQ(got, (std::vector<int32_t>{47, 46, 50, 32, 32, 47, 45, 41, 35, 39, 38, 38}));
    EXPECT_EQ(Word(s), 0x14ee011355146c79ull);

    s = {};
    got.clear();
    for (int i = 0; i < 8; ++i) got.push_back(GameData::RandomGauss(s, 1000));
    EXPECT_EQ(got, (std::vector<int32_t>{1171, 1141, 1259, 797, 804, 1175, 1135, 1026}));
    EXPECT_EQ(Word(s), 0x8930ae69328f41b5ull);
}

TEST(RandomGauss, MatchesTheReferenceDrawForDraw) {
    for (int32_t value : {40, 12, 1, -20, 255, 30000}) {
        Base::TRandomState s{};
        Base::SeedRandom(s, uint32_t(value) * 7919u);
        RefGen ref;
        ref.v = Word(s);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(GameData::RandomGauss(s, value), ref.Gauss(value)) << value << " draw " << i;
            // Stops at the first mismatch, since every later draw would start from a different
            // state.
            ASSERT_EQ(Word(s), ref.v);
        }
    }
}

TEST(RandomGauss, ZeroGivesZeroButStillDraws) {
    Base::TRandomState s{};
    Base::SeedRandom(s, 5);
    for (int i = 0; i < 100; ++i) {
        RefGen ref;
        ref.v = Word(s);
        EXPECT_EQ(GameData::RandomGauss(s, 0), 0);
        // Each attempt takes two non-zero draws; the state advanced exactly as the reference.
        ref.Gauss(0);
        EXPECT_EQ(Word(s), ref.v);
        EXPECT_GE(ref.steps, 2);
    }
}

TEST(RandomGauss, NormalUsesMeanAndSigma) {
    Base::TRandomState a{}, b{};
    double n = GameData::RandomNormal(a, 0.0, 1.0);
    // Both states start at zero, so both calls get the same underlying deviate, and only scale and
    // shift differ.
    EXPECT_DOUBLE_EQ(GameData::RandomNormal(b, 10.0, 3.0), n * 3.0 + 10.0);
}

TEST(RandomContest, DrawsTheFirstValueFirstAndLosesTies) {
    Base::SeedRandom(Base::GameRandom, 42);
    for (int i = 0; i < 200; ++i) {
        // The copy predicts both draws without touching the shared state; swapping their order
        // would change the results.
        Base::TRandomState copy = Base::GameRandom;
        int32_t a = 30, b = 28;
        int32_t ga = GameData::RandomGauss(copy, a);
        int32_t gb = GameData::RandomGauss(copy, b);
        EXPECT_EQ(GameData::RandomContest(a, b), ga > gb);
        EXPECT_EQ(Base::GameRandom, copy);
    }
    // Against itself a contest is lost whenever both draws give the same integer.
    Base::GameRandom = {};
    EXPECT_FALSE(GameData::RandomContest(0, 0));
}

TEST(IsRatioAboveOne, FollowsTheFloatingPointDivision) {
    struct Case {
        int32_t a, b;
        bool expected;
    } cases[] = {{5, 0, true},   {0, 0, false}, {-5, 0, false}, {-6, -5, true}, {-5, -6, false},
                 {3, 2, true},   {2, 2, false}, {-3, 2, false}, {3, -2, false}, {1, 1, false},
                 {2147483647, 2147483646, true}};
    // Division by zero follows floating point: 5/0 is infinity and passes, 0/0 is not a number and
    // fails. The largest pair needs double precision, as both would round to the same float.
    for (const Case& c : cases) EXPECT_EQ(GameData::IsRatioAboveOne(c.a, c.b), c.expected) << c.a << "/" << c.b;
}

TEST(ResetRandomStates, ZeroesAndStepsEachStateOnce) {
    Base::GameRandom = {5, 6};
    Base::AIRandom = {7, 8};
    Base::SpareRandom = {9, 10};
    GameData::ResetRandomStates();
    // One step from zero gives 0 * multiplier + 1, so the low half is 1 and the high half 0.
    Base::TRandomState one{1, 0};
    EXPECT_EQ(Base::GameRandom, one);
    EXPECT_EQ(Base::AIRandom, one);
    EXPECT_EQ(Base::SpareRandom, one);
}

TEST(CellGeometry, SnapAndCentres) {
    struct Case {
        int32_t x, y, sx, sy;
    } cases[] = {{85, 0, 100, 20}, {0, 39, 20, 20}, {40, 79, 60, 60}, {-45, -1, -20, 20}, {60, 100, 60, 100}};
    // Cells are 40 wide, and division truncates towards zero: 85 gives cell 2 and centre 100,
    // while -45 gives cell -1 and centre -20.
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        GameData::SnapToCellCentre(x, y);
        EXPECT_EQ(x, c.sx) << c.x;
        EXPECT_EQ(y, c.sy) << c.y;
    }
    EXPECT_TRUE(GameData::IsCellCentre(60, 100));
    EXPECT_FALSE(GameData::IsCellCentre(60, 101));
    int32_t x, y;
    GameData::GetCellCentre(3, 7, x, y);
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 300);
}

TEST(DirtyRects, AreaAndMerging) {
    using Platform::TRect;
    EXPECT_EQ(GameData::RectArea(TRect{5, 5, 5, 20}), 0);
    EXPECT_EQ(GameData::RectArea(TRect{5, 5, 2, 20}), 0);
    EXPECT_EQ(GameData::RectArea(TRect{0, 0, 10, 20}), 200);
    struct Case {
        const char* what;
        TRect a, b;
        bool expected;
    } cases[] = {
        {"touching side by side", {0, 0, 10, 10}, {10, 0, 20, 10}, true},
        {"opposite corners", {0, 0, 10, 10}, {20, 20, 30, 30}, false},
        {"overlapping", {0, 0, 10, 10}, {5, 0, 15, 10}, true},
        {"one inside the other", {0, 0, 30, 30}, {5, 5, 10, 10}, true},
        {"an empty one is ignored", {0, 0, 10, 10}, {100, 100, 100, 200}, true},
        {"both empty", {3, 3, 3, 3}, {9, 9, 1, 1}, true},
        {"a gap between", {0, 0, 10, 10}, {11, 0, 21, 10}, false},
    };
    // The expected values fit comparing the bounding box with the summed areas: touching gives 200
    // against 200, the gap 210 against 200.
    for (const Case& c : cases) EXPECT_EQ(GameData::CanMergeRects(c.a, c.b), c.expected) << c.what;
}
