// What the computer players ask of the map spells before they cast: whether a spell would change
// anything at a cell, and what it would do to a copy of a group.
#pragma once

#include <cstdint>

namespace GameData {
class TScenario;
class TUnit;
class TGroup;
}  // namespace GameData

namespace AIHandler {

// Casting the spell from the slot of the current player's active group at the cell would take
// effect.
bool SpellWouldAffect(const GameData::TScenario& scenario, int32_t slot, int32_t spellID, int32_t column,
                      int32_t row);
// Applies the spell's effect from the caster to the target, both copies that belong to no map.
void SimulateSpell(GameData::TScenario& scenario, GameData::TUnit* caster, int32_t spellID, GameData::TGroup* target);

}  // namespace AIHandler
