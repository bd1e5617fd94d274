// The 42 numbers that tune the rules, by position in the rule table and by name.
#pragma once

#include <cstdint>

namespace Data2 {

// Gives each tuning number a fixed slot in one flat array, so that a table can be filled by
// position while the rules ask by name. The enumerators are indices into Values, and each named
// accessor returns the element at its enumerator; DifficultyPercent alone adds an offset.
// Renumbering an enumerator therefore makes its accessor return a different number of the table.
// Values start at 0, and an accessor cannot tell an unfilled slot from a zero in the table.
enum TRuleConstant {
    rcDefaultMorale = 0,
    rcMaxMorale = 1,
    rcMinDefenderMorale = 2,
    rcWoundMoraleFactor = 4,
    rcKillMoraleBase = 5,
    rcKillMoraleFactor = 6,
    rcSightAngleTolerance = 7,
    rcSightEyeHeight = 8,
    rcSightDistanceScale = 9,
    rcHeightStep1 = 10,
    rcHeightStep2 = 11,
    rcHeightStep3 = 12,
    rcAttackCost = 13,
    rcCityEnterCost = 15,
    rcBuildingEnterCost = 16,
    rcCityDefenceBonus = 17,
    rcLeaveFightCost = 18,
    rcDamageExperience = 27,
    rcWoundExperience = 28,
    rcKillExperience = 29,
    rcDrinkMorale = 30,
    rcDrinkPenalty = 31,
    rcDrinkTurns = 32,
    rcDrinkMoraleLimit = 33,
    rcCorpseLifetime = 34,
    // The first of three neighbouring slots, 35 to 37, picked by adding the setting: 2 reads
    // Values[37]. The sum is not range-checked, so a setting outside 0 to 2 reads an unrelated
    // slot.
    rcDifficultyPercent = 35,  // 35 + the Difficulty setting (0 .. 2)
    rcInterfaceSoundVolume = 41,
    // The array length, one past the last position, 41; it has to grow with any position added
    // after that.
    rcCount = 42
};

// Positions 3, 14, 19 to 26 and 38 to 40 are held but no rule reads them.
struct TRuleConstants {
    int32_t Values[rcCount] = {};

    // The position must be 0 to 41, as no test is made here. The result is a copy, so changes go
    // through Values.
    int32_t operator[](int position) const { return Values[position]; }

    int32_t DefaultMorale() const { return Values[rcDefaultMorale]; }
    int32_t MaxMorale() const { return Values[rcMaxMorale]; }
    int32_t MinDefenderMorale() const { return Values[rcMinDefenderMorale]; }
    int32_t WoundMoraleFactor() const { return Values[rcWoundMoraleFactor]; }
    int32_t KillMoraleBase() const { return Values[rcKillMoraleBase]; }
    int32_t KillMoraleFactor() const { return Values[rcKillMoraleFactor]; }
    int32_t SightAngleTolerance() const { return Values[rcSightAngleTolerance]; }
    int32_t SightEyeHeight() const { return Values[rcSightEyeHeight]; }
    int32_t SightDistanceScale() const { return Values[rcSightDistanceScale]; }
    int32_t HeightStep1() const { return Values[rcHeightStep1]; }
    int32_t HeightStep2() const { return Values[rcHeightStep2]; }
    int32_t HeightStep3() const { return Values[rcHeightStep3]; }
    int32_t AttackCost() const { return Values[rcAttackCost]; }
    int32_t CityEnterCost() const { return Values[rcCityEnterCost]; }
    int32_t BuildingEnterCost() const { return Values[rcBuildingEnterCost]; }
    int32_t CityDefenceBonus() const { return Values[rcCityDefenceBonus]; }
    int32_t LeaveFightCost() const { return Values[rcLeaveFightCost]; }
    int32_t DamageExperience() const { return Values[rcDamageExperience]; }
    int32_t WoundExperience() const { return Values[rcWoundExperience]; }
    int32_t KillExperience() const { return Values[rcKillExperience]; }
    int32_t DrinkMorale() const { return Values[rcDrinkMorale]; }
    int32_t DrinkPenalty() const { return Values[rcDrinkPenalty]; }
    int32_t DrinkTurns() const { return Values[rcDrinkTurns]; }
    int32_t DrinkMoraleLimit() const { return Values[rcDrinkMoraleLimit]; }
    int32_t CorpseLifetime() const { return Values[rcCorpseLifetime]; }
    // The percent for a computer player hostile to player 1 at a Difficulty setting of 0, 1 or 2.
    int32_t DifficultyPercent(int difficulty) const { return Values[rcDifficultyPercent + difficulty]; }
    int32_t InterfaceSoundVolume() const { return Values[rcInterfaceSoundVolume]; }
};

}  // namespace Data2
