// Readers of the three prototype tables. Each table is a title token (ignored), the record count
// and that many records, every record exactly the tokens of its fields in order.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/containers.h"
#include "definitions/skill_prototype.h"
#include "definitions/spell_prototype.h"
#include "definitions/unit_prototype.h"
#include "platform/stream.h"

namespace GameData {

// Tokens of one record, the least a record of each table can take.
constexpr int kUnitRecordTokens = 147;
constexpr int kSpellRecordTokens = 31;
constexpr int kSkillRecordTokens = 111;

// Turns a sound ID of a table into the stream of the sound-effect list: null for 0, raises for
// an ID the list does not hold.
using TSoundResolver = std::function<TAudioStreamPtr(int32_t soundID)>;
// Called with a spell's icon ID right after it is read, so that the icon is loaded for good.
using TIconLoader = std::function<void(int32_t spriteID)>;

// The 48 numbers and the four sets of a statistics block in table order: the numbers in block
// order, then learnable spells, known spells, learnable skills and abilities, skills had.
void ReadStatsTokens(Platform::Stream& stream, TUnitStats& stats);

void ReadUnitPrototype(Platform::Stream& stream, TUnitPrototype& unit, const TSoundResolver& sounds);
void ReadSpellPrototype(Platform::Stream& stream, TSpellPrototype& spell, const TSoundResolver& sounds,
                        const TIconLoader& icons);
void ReadSkillPrototype(Platform::Stream& stream, TSkillPrototype& skill);

void ReadUnitPrototypes(Platform::Stream& stream, Data::TDynamicArray<TUnitPrototype>& units,
                        const TSoundResolver& sounds);
void ReadSpellPrototypes(Platform::Stream& stream, Data::TDynamicArray<TSpellPrototype>& spells,
                         const TSoundResolver& sounds, const TIconLoader& icons);
void ReadSkillPrototypes(Platform::Stream& stream, Data::TDynamicArray<TSkillPrototype>& skills);

}  // namespace GameData
