// Map spells as the rest of the game meets them: the check of a cast order before it is carried
// out. The effects themselves are TScenario::ApplySpell, the computer players' estimates
// TScenario::SpellWouldAffect and TScenario::SimulateSpell.
#pragma once

#include <cstdint>

namespace GameData {

class TScenario;

// The caster's slot in the current player's active group when the cast order (caster unit ID,
// spell ID, target cell) may be carried out now: a map spell the caster can cast there by the
// casting rules, with no other cast on its way; -1 otherwise. Orders from the interface, the
// computer players and other machines all pass it before the group casts.
int ValidateMapSpellCast(const TScenario& scenario, int32_t casterID, int32_t spellID, int32_t column, int32_t row);

}  // namespace GameData
