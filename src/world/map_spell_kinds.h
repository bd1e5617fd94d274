// The effects of the map spells, by family, and what they share: the cast they act on, the
// caster's contests, after-effects and the game generator's draws. Used by the scenario's
// ApplySpell (map_spells.cpp); the families live in map_spell_*.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "definitions/rule_ids.h"
#include "definitions/spell_prototype.h"
#include "foundation/random.h"
#include "world/after_effect.h"
#include "world/group.h"
#include "world/scenario.h"
#include "world/spell.h"
#include "world/unit.h"

namespace GameData {

// One map spell as it is applied: the caster C, the group F on the target cell (may be none),
// the definition and what the effect has done so far.
struct TMapCast {
    TScenario& Scenario;
    TUnit& Caster;
    TGroup* CasterGroup;  // C's group; null for a caster in a city
    TGroup* Target;       // topmost group on the target cell
    const TSpellPrototype& Spell;
    int32_t Column, Row;  // the target cell
    int32_t L;            // C's effective LEVEL
    const int16_t* P;     // the spell's Params
    int32_t DamageTotal = 0;
    bool TookEffect = false;

    int32_t ID() const { return Spell.ID; }
};

// The class of the unit's own definition (a transformed unit keeps its class until it ends).
int64_t DefinitionType(const TUnit& unit);
inline bool IsLivingUnit(const TUnit& unit) {
    int64_t t = DefinitionType(unit);
    return t == utHuman || t == utAnimal;
}
inline bool IsUndeadUnit(const TUnit& unit) { return DefinitionType(unit) == utUndead; }

// rnd(m): 0 for m below 1 (no draw), else the next number of the state modulo m.
int32_t RandomBelow(Base::TRandomState& state, int32_t m);
inline int32_t Rnd(int32_t m) { return RandomBelow(Base::GameRandom, m); }

// The caster's value a against the unit's b, each scaled by its own player's difficulty: drawn
// on the game generator (a first), or decided without chance for the computer players' estimates.
bool CasterContest(const TUnit& caster, int32_t a, const TUnit& unit, int32_t b);
bool CasterEstimate(const TUnit& caster, int32_t a, const TUnit& unit, int32_t b);

// A statistic delta keeps the low 16 bits of the sum.
inline void AddDelta(int16_t& field, int32_t v) { field = int16_t(field + v); }
// "X to p %" as a delta on the current value x.
inline int32_t PercentDelta(int32_t x, int32_t p) { return x * p / 100 - x; }

// An after-effect of the cast's spell lasting the given turns, with an empty delta to fill.
std::unique_ptr<TAfterEffect> NewSpellEffect(int32_t spellID, int32_t turns);

// The units of a group in slot order (a snapshot, so that the loop sees a fixed n).
struct TGroupUnits {
    TUnit* Units[kGroupSlots] = {};
    int Count = 0;
    explicit TGroupUnits(const TGroup* group);
    TUnit** begin() { return Units; }
    TUnit** end() { return Units + Count; }
};

// Each family answers false for a spell ID that is not its own.
bool ApplyDamageSpell(TMapCast& cast);        // 5, 10, 14, 17, 20, 24, 29, 31, 40-43, 53, 60
bool ApplyRestorationSpell(TMapCast& cast);   // 1, 3, 12, 22, 30, 32, 34, 54
bool ApplyTimedSpell(TMapCast& cast);         // 2, 4, 6, 9, 11, 13, 15, 16, 25, 27, 35, 38, 39, 44, 49, 51, 52, 58
bool ApplyAreaSpell(TMapCast& cast);          // 7, 8, 18, 19, 26, 37, 45, 46, 55
bool ApplySummonSpell(TMapCast& cast);        // 23, 28, 47, 50, 56, 59, 61
bool ApplyMapChangingSpell(TMapCast& cast);   // 21, 33, 36, 48, 57

// The melee-style roll of 40 to 42: the caster's share of attack against the unit's defence, in
// 16 bits; the Gaussian from the given state.
int16_t SpellStrikeRoll(const TMapCast& cast, const TUnit& unit, Base::TRandomState& state);

// Weights of the area spells: (centre, ring 1, ring 2) of the 5 x 5 square; the cross and the
// small cross by their classes; spell 55's two fixed tables. dx, dy are -2 .. 2 (-1 .. 1).
int32_t RingWeight(int dx, int dy, int32_t centre, int32_t ring1, int32_t ring2);
int32_t CrossWeight(int dx, int dy, int32_t centre, int32_t orthogonal, int32_t diagonal, int32_t corner2,
                    int32_t other2);
int32_t SmallCrossWeight(int dx, int dy, int32_t centre, int32_t orthogonal, int32_t diagonal);
int32_t CrushPowerWeight(int dx, int dy);
int32_t CrushResistanceWeight(int dx, int dy);
// Spell 19's fixed power weights: 8, 5, 2 by ring.
inline int32_t StormPowerWeight(int dx, int dy) { return RingWeight(dx, dy, 8, 5, 2); }

// The cell one step from (column, row) in the direction from the caster's cell to it.
void PushCell(int32_t casterColumn, int32_t casterRow, int32_t column, int32_t row, int32_t& toColumn,
              int32_t& toRow);


}  // namespace GameData
