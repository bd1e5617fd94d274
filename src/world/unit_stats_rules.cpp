// The parts of the statistics block that read the definitions.
#include <algorithm>

#include "world/unit_globals.h"
#include "definitions/unit_stats.h"

namespace GameData {

void TUnitStats::ResetMorale() { Morale = int16_t(RuleConstant(Data2::rcDefaultMorale)); }

void TUnitStats::LearnSpellsUpToLevel() {
    for (int id = 1; id <= 64; ++id) {
        if (!InSet(LearnableSpells, id)) continue;
        const TSpellPrototype* spell = FindSpellPrototype(id);
        if (spell && Level >= spell->Level) KnownSpells |= SetBit(id);
    }
}

void TUnitStats::RefreshActionPointsAndMorale() {
    ActionPoints.Value = GetMax(ActionPoints);
    int32_t normal = RuleConstant(Data2::rcDefaultMorale);
    if (Morale > normal)
        Morale = int16_t(Morale - 1);
    else
        Morale = int16_t(std::min<int32_t>(normal, int32_t(Morale) + MoraleRegenerate.Value));
}

}  // namespace GameData
