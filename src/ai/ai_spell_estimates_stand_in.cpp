// Stand-in for the map spells' estimates until they are built: every spell would take effect,
// and no simulation changes anything (so the damage pick casts nothing).
#include "ai/ai_spell_estimates.h"

namespace AIHandler {

bool SpellWouldAffect(const GameData::TScenario&, int32_t, int32_t, int32_t, int32_t) { return true; }
void SimulateSpell(GameData::TScenario&, GameData::TUnit*, int32_t, GameData::TGroup*) {}

}  // namespace AIHandler
