// The parts of the statistics block that read the definitions.
#include "world/unit_stats_rules.h"

#include <algorithm>

#include "world/unit_globals.h"

namespace GameData {

// Applies rule constants and spell definitions to a statistics block in place; the caller decides
// when.
void ResetMorale(TUnitStats& stats) { stats.Morale = int16_t(RuleConstant(Data2::rcDefaultMorale)); }

void LearnSpellsUpToLevel(TUnitStats& stats) {
    for (int id = 1; id <= 64; ++id) {
        if (!InSet(stats.LearnableSpells, id)) continue;
        const TSpellPrototype* spell = FindSpellPrototype(id);
        // Bits are only added, so a spell already known stays known even at a lower level.
        if (spell && stats.Level >= spell->Level) stats.KnownSpells |= SetBit(id);
    }
}

void RefreshActionPointsAndMorale(TUnitStats& stats) {
    stats.ActionPoints.Value = stats.GetMax(stats.ActionPoints);
    int32_t normal = RuleConstant(Data2::rcDefaultMorale);
    // With a default of 10, morale 13 drops to 12, while 8 with a regeneration of 3 stops at 10,
    // not 11.
    if (stats.Morale > normal)
        stats.Morale = int16_t(stats.Morale - 1);
    else
        stats.Morale = int16_t(std::min<int32_t>(normal, int32_t(stats.Morale) + stats.MoraleRegenerate.Value));
}

}  // namespace GameData
