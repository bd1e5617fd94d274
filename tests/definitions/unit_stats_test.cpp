/*
 * Checks the arithmetic and the stored form of a unit's statistics block against values worked out
 * by hand. TUnitStats is reached both by named members and by the indexed Field and Stat views,
 * and the tests rely on the two naming the same storage. A statistic is a quadruple in the order
 * value, base, delta, every; its maximum follows from the last three and the level, so Level must
 * be set before a maximum is asked for. The randomizing tests share the global generator
 * GameRandom and put it in a known state before drawing.
 */
#include "definitions/unit_stats.h"

#include <gtest/gtest.h>

#include "foundation/random.h"

using GameData::TUnitStat;
using GameData::TUnitStats;

namespace {

// How many generator steps lie between two states (small counts only).
int StepsBetween(Base::TRandomState from, const Base::TRandomState& to) {
    // The start state comes in by value, so stepping it leaves the caller's copy alone. Equal
    // states give 0, and the longest distance found is 63 steps.
    for (int n = 0; n < 64; ++n) {
        if (from == to) return n;
        Base::NextRandom(from);
    }
    // No expected draw count is -1, so a generator that ran too far fails the caller's comparison.
    return -1;
}

// Value is left at 0: the expected maxima follow from the other three fields and the level alone.
TUnitStat Quad(int16_t base, int16_t delta, int16_t every) { return TUnitStat{0, base, delta, every}; }

}  // namespace

// The 48 two-byte fields fill bytes 0 to 95 and the four 64-bit sets bytes 96 to 127, which makes
// 128.
TEST(UnitStats, StoredLayoutIsFieldByFieldLittleEndian) {
    TUnitStats s;
    // Each field gets its index as low byte under the common high byte 0x11, so swapped fields or
    // swapped bytes both show up.
    for (int i = 0; i < TUnitStats::kFieldCount; ++i) s.Field(i) = int16_t(0x1100 + i);
    s.Level = -2;  // a negative value must keep both bytes
    s.LearnableSkills = 0x0102030405060708ull;
    s.Skills = 0x1112131415161718ull;
    s.LearnableSpells = 0x2122232425262728ull;
    s.KnownSpells = 0x8000000000000001ull;

    Platform::MemoryStream out;
    s.SaveToStream(out);
    const auto& b = out.Bytes();
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[1], 0xFF);
    // Starts at 1 because field 0 is Level, overwritten with -2 and already checked as FE FF.
    for (int i = 1; i < TUnitStats::kFieldCount; ++i) {
        EXPECT_EQ(b[2 * i], uint8_t(i)) << i;
        EXPECT_EQ(b[2 * i + 1], 0x11) << i;
    }
    // The first and last byte of a set show its byte order: LearnableSkills begins with 08 at byte
    // 96 and ends with 01 at byte 103.
    EXPECT_EQ(b[96], 0x08);
    EXPECT_EQ(b[103], 0x01);
    EXPECT_EQ(b[104], 0x18);
    EXPECT_EQ(b[112], 0x28);
    EXPECT_EQ(b[120], 0x01);
    EXPECT_EQ(b[127], 0x80);

    // Named fields sit at the offsets of the file format.
    EXPECT_EQ(s.HitPoints.Value, 0x1100 + 4);       // offset 8
    // Quadruples start at field 4, so statistic n has its base at field 4 + 4n + 1; here n = 5
    // gives 25.
    EXPECT_EQ(s.MoraleRegenerate.Base, 0x1100 + 25); // offset 50
    EXPECT_EQ(s.Sight.Every, 0x1100 + 43);           // offset 86
    EXPECT_EQ(s.ExperienceBase, 0x1100 + 44);        // offset 88
    EXPECT_EQ(s.Reserved2, 0x1100 + 47);             // offset 94

    // Saving left the position behind the last byte written, so it must go back before the block
    // can be read.
    out.SetPosition(0);
    TUnitStats back;
    back.LoadFromStream(out);
    EXPECT_EQ(back, s);
}

TEST(UnitStats, ShortBlockIsAReadError) {
    // One byte less than a full block.
    Platform::MemoryStream in(std::vector<uint8_t>(127, 0));
    TUnitStats s;
    EXPECT_THROW(s.LoadFromStream(in), Platform::EReadError);
}

// The maximum is Base + Delta * ((Level - 1) / Every), or just Base when Every is 0. For 10/3/2 at
// level 20, 19 / 2 = 9 steps give 10 + 27 = 37; at level -2, -3 / 2 = -1 step gives 7.
TEST(UnitStats, MaximumByLevel) {
    struct Case {
        TUnitStat stat;
        int16_t level;
        int16_t expected;
    } cases[] = {
        {Quad(10, 3, 0), 1, 10},  {Quad(10, 3, 0), 20, 10}, {Quad(10, 3, 2), 1, 10},
        {Quad(10, 3, 2), 2, 10},  {Quad(10, 3, 2), 3, 13},  {Quad(10, 3, 2), 4, 13},
        {Quad(10, 3, 2), 20, 37}, {Quad(10, 3, 1), 5, 22},
        // Division truncates towards zero, also for a negative rule or a level of 0.
        {Quad(10, 3, -2), 5, 4},  {Quad(10, 3, 2), 0, 10},  {Quad(10, 3, 2), -2, 7},
        {Quad(10, -4, 3), 7, 2},
    };
    for (const Case& c : cases) {
        TUnitStats s;
        s.Level = c.level;
        EXPECT_EQ(s.GetMax(c.stat), c.expected)
            << c.stat.Base << "/" << c.stat.Delta << "/" << c.stat.Every << " at " << c.level;
    }
}

TEST(UnitStats, CalcLevelValuesSetsEveryStatisticToItsMaximum) {
    TUnitStats s;
    s.Level = 5;
    // No expected result is -1, so a statistic that was skipped would be noticed. At level 5 the
    // gain is 4 / 2 = 2 steps of 2, hence the 4 below.
    for (int i = 0; i < TUnitStats::kStatCount; ++i) s.Stat(i) = TUnitStat{-1, int16_t(10 * i), 2, 2};
    s.CalcLevelValues();
    for (int i = 0; i < TUnitStats::kStatCount; ++i) EXPECT_EQ(s.Stat(i).Value, 10 * i + 4) << i;
}

// Going from level n - 1 to n costs ExperienceBase + ExperienceDelta * (n - 1): 150 for level 2,
// then 200 more for level 3, 350 in total. Level 20 needs 19 * 100 + 190 * 50 = 11400.
TEST(UnitStats, ExperienceCurve) {
    TUnitStats s;
    s.ExperienceBase = 100;
    s.ExperienceDelta = 50;
    EXPECT_EQ(s.GetExperienceForLevel(-3), 0);
    EXPECT_EQ(s.GetExperienceForLevel(0), 0);
    EXPECT_EQ(s.GetExperienceForLevel(1), 0);
    EXPECT_EQ(s.GetExperienceForLevel(2), 150);
    EXPECT_EQ(s.GetExperienceForLevel(3), 350);
    EXPECT_EQ(s.GetExperienceForLevel(20), 11400);

    struct Case {
        int32_t experience;
        int16_t level;
    } cases[] = {{-5, 1}, {0, 1}, {149, 1}, {150, 2}, {349, 2}, {350, 3},
                 {11399, 19}, {11400, 20}, {32000, 20}};
    // Meeting a threshold exactly counts as the new level: 349 is still level 2, 350 is level 3.
    // Negative experience stays at level 1, and 32000 goes no higher than 20.
    for (const Case& c : cases) EXPECT_EQ(s.GetLevelForExperience(c.experience), c.level) << c.experience;

    s.Level = 3;
    s.SetExperienceForLevel();
    EXPECT_EQ(s.Experiences, 350);
}

TEST(UnitStats, IsLevelAboveAgreesWithTheLevelForTheExperience) {
    // Curves whose steps grow, stay, shrink and turn negative, where the next level alone no
    // longer decides.
    const std::pair<int16_t, int16_t> curves[] = {{100, 50}, {0, 0}, {-20, 30}, {50, -10}, {-100, -5}, {300, -40}};
    // With {300, -40} the step to level 9 is 300 - 320 = -20, so level 9 needs 960 in total but
    // level 8 needs 980. The levels asked about run from -1 to 21, past both ends of the curve.
    for (auto [base, delta] : curves) {
        TUnitStats s;
        s.ExperienceBase = base;
        s.ExperienceDelta = delta;
        for (int32_t experience : {-3000, -50, -1, 0, 1, 49, 50, 99, 100, 149, 150, 1000, 4999, 11400, 32000})
            for (int32_t level = -1; level <= 21; ++level)
                EXPECT_EQ(s.IsLevelAbove(experience, level), s.GetLevelForExperience(experience) > level)
                    << base << "/" << delta << " experience " << experience << " level " << level;
    }
}

// The spread is a tenth of the value, truncated, and one draw picks among 2 * spread + 1 results:
// 21 of them for 100. Small values have a spread of 0 but still use up a draw. Negative values end
// at 0, and -10 and -20 draw nothing.
TEST(UnitStats, RandomizeStatValueSpreadAndDraws) {
    struct Case {
        int16_t value;
        int16_t low, high;
        int draws;
    } cases[] = {
        {5, 5, 5, 1}, {0, 0, 0, 1}, {9, 9, 9, 1}, {100, 90, 110, 1}, {-5, 0, 0, 1},
        {-10, 0, 0, 0}, {-20, 0, 0, 0}, {10, 9, 11, 1},
    };
    Base::SeedRandom(Base::GameRandom, 12345);
    for (const Case& c : cases) {
        for (int k = 0; k < 50; ++k) {
            // A copy from before the call is needed to count the steps the call took.
            Base::TRandomState before = Base::GameRandom;
            int16_t v = GameData::RandomizeStatValue(c.value);
            EXPECT_GE(v, c.low) << c.value;
            EXPECT_LE(v, c.high) << c.value;
            EXPECT_EQ(StepsBetween(before, Base::GameRandom), c.draws) << c.value;
        }
    }
    // From the zero state the draws are 0 and 0x15A: 100 + 0 - 10 and 100 + 346 mod 21 - 10.
    Base::GameRandom = {};
    EXPECT_EQ(GameData::RandomizeStatValue(100), 90);
    EXPECT_EQ(GameData::RandomizeStatValue(100), 100);
}

TEST(UnitStats, RandomizeSpreadsOnlyTheTenBasesInBlockOrder) {
    TUnitStats s;
    s.Level = 3;
    s.ExperienceBase = 77;
    // Two levels above the first at 5 each put every maximum 10 above its base.
    for (int i = 0; i < TUnitStats::kStatCount; ++i) s.Stat(i) = TUnitStat{0, 100, 5, 1};
    // Runs from the same zero state as GameRandom and supplies the expected draws independently.
    Base::TRandomState ref = {};
    Base::GameRandom = {};
    s.Randomize();
    EXPECT_EQ(StepsBetween({}, Base::GameRandom), 10);
    for (int i = 0; i < TUnitStats::kStatCount; ++i) {
        // One reference draw per statistic, in index order, so a different visiting order in
        // Randomize would fail here.
        int16_t expected = int16_t(100 + Base::NextRandom(ref) % 21 - 10);
        EXPECT_EQ(s.Stat(i).Base, expected) << i;
        EXPECT_EQ(s.Stat(i).Delta, 5);
        EXPECT_EQ(s.Stat(i).Every, 1);
        EXPECT_EQ(s.Stat(i).Value, expected + 10) << i;  // recomputed at level 3
    }
    EXPECT_EQ(s.ExperienceBase, 77);
}

TEST(UnitStats, AddSumsAllFortyEightFieldsAndOrsTheSets) {
    TUnitStats a, b;
    for (int i = 0; i < TUnitStats::kFieldCount; ++i) {
        a.Field(i) = int16_t(i);
        // Field i sums to i + 1000 - 2i = 1000 - i, a different total for each field.
        b.Field(i) = int16_t(1000 - 2 * i);
    }
    a.Skills = 0x0F;
    b.Skills = 0xF0;
    b.KnownSpells = GameData::SetBit(1);
    a.Add(b);
    for (int i = 0; i < TUnitStats::kFieldCount; ++i) EXPECT_EQ(a.Field(i), 1000 - i) << i;
    EXPECT_EQ(a.Skills, 0xFFu);
    EXPECT_EQ(a.KnownSpells, 0x8000000000000000ull);
}

// Bits are numbered 1 to 64 from the highest down, so n stands for 1 << (64 - n). Numbers outside
// that range give an empty set.
TEST(UnitStats, SetBitsCountFromTheTop) {
    EXPECT_EQ(GameData::SetBit(1), 0x8000000000000000ull);
    EXPECT_EQ(GameData::SetBit(64), 1u);
    EXPECT_EQ(GameData::SetBit(0), 0u);
    EXPECT_EQ(GameData::SetBit(65), 0u);
}

TEST(UnitStats, RegenerationStopsAtTheMaximum) {
    // The gain is regen / divisor, truncated: 8 / 3 adds 2 and turns 10 into 12. A current value
    // of 25, already above the maximum of 20, is brought down to it.
    struct Case {
        int16_t current, regen, divisor, expected;
    } cases[] = {{10, 9, 1, 19}, {10, 9, 3, 13}, {10, 8, 3, 12}, {15, 9, 1, 20}, {25, 9, 3, 20},
                 {10, 9, 2, 14}};
    for (const Case& c : cases) {
        TUnitStats s;
        s.Level = 1;
        s.HitPoints = TUnitStat{c.current, 20, 0, 0};
        s.HPRegenerate.Value = c.regen;
        s.Mana = TUnitStat{c.current, 20, 0, 0};
        s.ManaRegenerate.Value = c.regen;
        s.RegenerateHitPoints(c.divisor);
        s.RegenerateMana(c.divisor);
        EXPECT_EQ(s.HitPoints.Value, c.expected) << c.current << "+" << c.regen << "/" << c.divisor;
        EXPECT_EQ(s.Mana.Value, c.expected);
    }
}

TEST(UnitStats, ScriptPropertyNames) {
    // The number returned is the field's index in the stored block, as used by Field.
    EXPECT_EQ(GameData::FindStatProperty("LEVEL"), 0);
    EXPECT_EQ(GameData::FindStatProperty("HITPOINTS"), 4);
    EXPECT_EQ(GameData::FindStatProperty("MORALEREGENERATEEVERY"), 27);
    EXPECT_EQ(GameData::FindStatProperty("SIGHTEVERY"), 43);
    EXPECT_EQ(GameData::FindStatProperty("EXPERIENCEDELTA"), 45);
    EXPECT_EQ(GameData::FindStatProperty("HITPOINTSMAX"), -1);  // read-only
    EXPECT_EQ(GameData::FindStatProperty("GOLD"), -1);
    EXPECT_EQ(GameData::StatPropertyName(3), nullptr);  // hire price has no name

    TUnitStats s;
    s.Level = 3;
    s.HitPoints = TUnitStat{7, 10, 3, 2};
    s.Mana = TUnitStat{1, 4, 1, 1};
    s.ActionPoints = TUnitStat{0, 12, 0, 0};
    int32_t v = 0;
    // The MAX names are computed for the current level: hit points 10 + 3 * (2 / 2) = 13, mana 4 +
    // 1 * (2 / 1) = 6. Action points have Every 0 and stay at their base.
    EXPECT_TRUE(GameData::GetStatProperty(s, "HITPOINTSMAX", v));
    EXPECT_EQ(v, 13);
    EXPECT_TRUE(GameData::GetStatProperty(s, "MANAMAX", v));
    EXPECT_EQ(v, 6);
    EXPECT_TRUE(GameData::GetStatProperty(s, "ACTIONPOINTSMAX", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(GameData::GetStatProperty(s, "HITPOINTS", v));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(GameData::GetStatProperty(s, "NOSUCH", v));

    EXPECT_TRUE(GameData::SetStatProperty(s, "ATTACKBASE", 42));
    EXPECT_EQ(s.Attack.Base, 42);
    EXPECT_FALSE(GameData::SetStatProperty(s, "MANAMAX", 5));
}
