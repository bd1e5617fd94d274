// The definition of one skill (from a battle master) or ability (from a herbalist).
#pragma once

#include <cstdint>

#include "definitions/rule_ids.h"
#include "definitions/unit_stats.h"

namespace GameData {

constexpr int kFirstSkill = 1, kLastSkill = 64;  // a skill's ID is its bit in the statistics sets

struct TSkillPrototype {
    int16_t ID;
    char Name[256];
    char Description[2048];
    int16_t MinimumLevel;
    int16_t ActionPointCost;
    int32_t SpareValue;  // read and kept; no rule uses it
    TUnitStats PermanentChange;  // added to the base block when learnt
    int32_t Duration;            // turns of the temporary change; 0 or less: none
    TUnitStats TemporaryChange;  // delta of after-effect kEffectSkillBase + ID
};

}  // namespace GameData
