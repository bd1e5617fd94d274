// Map spells as the rest of the game meets them: the check of a cast order before it is carried
// out, and where the spells' sounds go. The effects themselves are TScenario::ApplySpell, the
// computer players' estimates TScenario::SpellWouldAffect and TScenario::SimulateSpell.
#pragma once

#include <cstdint>

namespace Astreams {
class TAudioStream;
}

namespace GameData {

class TScenario;

// The caster's slot in the current player's active group when the cast order (caster unit ID,
// spell ID, target cell) may be carried out now: a map spell the caster can cast there by the
// casting rules, with no other cast on its way; -1 otherwise. Orders from the interface, the
// computer players and other machines all pass it before the group casts.
int ValidateMapSpellCast(const TScenario& scenario, int32_t casterID, int32_t spellID, int32_t column, int32_t row);

// The spells' sounds (cast, travel, impact, failure) go to the sound front, or to a test that
// listens instead (null: the sound front again).
using TSpellSoundSink = void (*)(Astreams::TAudioStream* stream, int32_t volume);
void SetSpellSoundSink(TSpellSoundSink sink);
void PlaySpellSound(Astreams::TAudioStream* stream, int32_t volume);

}  // namespace GameData
