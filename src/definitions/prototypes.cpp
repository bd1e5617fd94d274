/*
 * Turns a stream of tokens into unit, spell and skill prototypes. A shared table reader takes the
 * title and the count, sizes the array and hands each element to the reader of one record, which
 * resets it and fills it field by field. Nothing in a record names its fields, so the order of the
 * reads is the file format: one read too many or too few shifts everything after it. Sounds and
 * spell icons go through callbacks that may be empty, so the tables can also be read without them.
 */
#include "definitions/prototypes.h"


#include "foundation/data_object.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/game_definitions_tokens.h"

namespace GameData {

using namespace Data2;

// Takes 52 tokens, 48 numbers and 4 sets. The record sizes in the header count on this, so a new
// statistic changes the unit size once and the skill size twice.
void ReadStatsTokens(Platform::Stream& stream, TUnitStats& stats) {
    for (int i = 0; i < TUnitStats::kFieldCount; ++i) stats.Field(i) = int16_t(Tokens::Int(stream));
    stats.LearnableSpells = Tokens::Bits(stream);
    stats.KnownSpells = Tokens::Bits(stream);
    stats.LearnableSkills = Tokens::Bits(stream);
    stats.Skills = Tokens::Bits(stream);
}

// The ID is read before the resolver is tested, so its token is consumed even when there is no
// resolver and the next field still starts at the right place. Calling an empty std::function
// would throw.
static TAudioStreamPtr ReadSound(Platform::Stream& stream, const TSoundResolver& sounds) {
    int32_t id = Tokens::Int(stream);
    return sounds ? sounds(id) : nullptr;
}

// Starts from a fresh prototype, so nothing from an earlier use of the element survives. A failed
// check leaves the unit partly filled.
void ReadUnitPrototype(Platform::Stream& stream, TUnitPrototype& unit, const TSoundResolver& sounds) {
    unit = TUnitPrototype{};
    unit.ID = Tokens::Int(stream);
    ReadStatsTokens(stream, unit.Stats);
    unit.IconSprite = Tokens::Int(stream);
    unit.PortraitSprite = Tokens::Int(stream);
    unit.EncyclopediaPicture = Tokens::Int(stream);
    unit.IdleAnimationMode = int16_t(Tokens::Int(stream));
    unit.IdleAnimationPeriod = Tokens::Int(stream);
    // The map animates "every period ticks" and takes the tick count modulo the period: a moving
    // mode needs a period above 0, and there are only the three modes.
    const bool moves = unit.IdleAnimationMode == iamLoop || unit.IdleAnimationMode == iamRandomStart;
    Data::CheckData(moves || unit.IdleAnimationMode == iamStill);
    // A still unit may have period 0; a looping one with period 0 fails here, before any modulo by
    // zero can happen.
    Data::CheckData(!moves || unit.IdleAnimationPeriod > 0);
    // The other fields take 67 of the record's 147 tokens, leaving 80 for these sprite IDs;
    // resizing the array means changing kUnitRecordTokens too.
    for (auto& set : unit.Sprites)
        for (auto& id : set) id = Tokens::Int(stream);
    unit.UnitType = int16_t(Tokens::Int(stream));
    unit.Hero = Tokens::Bool(stream);
    Tokens::Chars(stream, unit.Name);
    unit.FightCry = ReadSound(stream, sounds);
    unit.DeathSound1 = ReadSound(stream, sounds);
    unit.DeathSound2 = ReadSound(stream, sounds);
    unit.WeaponClass = int16_t(Tokens::Int(stream));
    unit.ArmourClass = int16_t(Tokens::Int(stream));
    Tokens::Chars(stream, unit.Description);
}

// The ID stays 32 bits wide until it has passed the check: narrowed first, 65537 would become 1
// and pass as another spell.
void ReadSpellPrototype(Platform::Stream& stream, TSpellPrototype& spell, const TSoundResolver& sounds,
                        const TIconLoader& icons) {
    spell = TSpellPrototype{};
    int32_t id = Tokens::Int(stream);
    // The number selects the effect and a bit of the 64-bit spell sets; numbers without an
    // effect would shift those sets out of range.
    Data::CheckData(IsEffectSpellID(id));
    spell.ID = int16_t(id);
    spell.Category = int16_t(Tokens::Int(stream));
    Tokens::Chars(stream, spell.Name);
    Tokens::Chars(stream, spell.Description);
    spell.Targets = Tokens::Int(stream);
    spell.Level = int16_t(Tokens::Int(stream));
    spell.ManaCost = int16_t(Tokens::Int(stream));
    spell.ActionPointCost = int16_t(Tokens::Int(stream));
    spell.CastExperience = int16_t(Tokens::Int(stream));
    spell.Type = int16_t(Tokens::Int(stream));
    spell.IconSprite = Tokens::Int(stream);
    if (icons) icons(spell.IconSprite);
    spell.CastSprite = Tokens::Int(stream);
    spell.CastSound = ReadSound(stream, sounds);
    spell.CastFrameRepeat = Tokens::Int(stream);
    spell.TravelSprite = Tokens::Int(stream);
    spell.TravelSound = ReadSound(stream, sounds);
    spell.TravelFrameRepeat = Tokens::Int(stream);
    spell.TravelSpeed = Tokens::Int(stream);
    spell.ImpactSprite = Tokens::Int(stream);
    spell.ImpactSound = ReadSound(stream, sounds);
    spell.ImpactFrameRepeat = Tokens::Int(stream);
    // The last tokens of the record: 21 fields come before them, so 31 tokens leave 10 parameters.
    for (auto& p : spell.Params) p = int16_t(Tokens::Int(stream));
}

// Both changes are whole statistics blocks, so the record is 7 single fields and 2 times 52
// tokens, 111 in all.
void ReadSkillPrototype(Platform::Stream& stream, TSkillPrototype& skill) {
    skill = TSkillPrototype{};
    int32_t id = Tokens::Int(stream);
    // A skill's ID is its bit in the statistics sets.
    Data::CheckData(id >= kFirstSkill && id <= kLastSkill);
    skill.ID = int16_t(id);
    Tokens::Chars(stream, skill.Name);
    Tokens::Chars(stream, skill.Description);
    skill.MinimumLevel = int16_t(Tokens::Int(stream));
    skill.ActionPointCost = int16_t(Tokens::Int(stream));
    skill.SpareValue = Tokens::Int(stream);
    ReadStatsTokens(stream, skill.PermanentChange);
    skill.Duration = Tokens::Int(stream);
    ReadStatsTokens(stream, skill.TemporaryChange);
}

// The array gets its full length before the first record is read, so the references given to
// readOne are not moved by growth. An error part way passes through and leaves the later records
// unread.
template <typename T, typename ReadOne>
static void ReadTable(Platform::Stream& stream, Data::TDynamicArray<T>& table, int tokensPerRecord,
                      ReadOne readOne) {
    Tokens::Text(stream);  // the title line
    int32_t count = ReadRecordCount(stream, tokensPerRecord);
    table.SetLength(count);
    for (int32_t i = 0; i < count; ++i) readOne(table[i]);
}

void ReadUnitPrototypes(Platform::Stream& stream, Data::TDynamicArray<TUnitPrototype>& units,
                        const TSoundResolver& sounds) {
    ReadTable(stream, units, kUnitRecordTokens,
              [&](TUnitPrototype& unit) { ReadUnitPrototype(stream, unit, sounds); });
}

void ReadSpellPrototypes(Platform::Stream& stream, Data::TDynamicArray<TSpellPrototype>& spells,
                         const TSoundResolver& sounds, const TIconLoader& icons) {
    ReadTable(stream, spells, kSpellRecordTokens,
              [&](TSpellPrototype& spell) { ReadSpellPrototype(stream, spell, sounds, icons); });
}

void ReadSkillPrototypes(Platform::Stream& stream, Data::TDynamicArray<TSkillPrototype>& skills) {
    ReadTable(stream, skills, kSkillRecordTokens, [&](TSkillPrototype& skill) { ReadSkillPrototype(stream, skill); });
}

}  // namespace GameData
