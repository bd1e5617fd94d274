// The definition of one spell, as the spell table gives it.
#pragma once

#include <cstdint>

#include "definitions/definition_types.h"
#include "definitions/rule_ids.h"

namespace GameData {

enum TSpellType : int16_t { stNeutral = 1, stOffensive = 2, stDefensive = 3 };

// Targets a spell may be aimed at (bit set).
enum TSpellTargets : int32_t {
    stgFriends = 0x01,    // own or allied group ("Priatelia")
    stgEnemies = 0x02,    // "Nepriatelia"
    stgNeutrals = 0x04,   // "Neutráli"
    stgAnyCell = 0x08,    // "Všetko"
    stgCaster = 0x10,     // "Sám"
    stgEmptyCell = 0x20,  // "Prázdne políčko"
};

// Spell numbers that have an effect: map spells and the combat spells that mirror them 64 higher.
constexpr int kFirstMapSpell = 1, kLastMapSpell = 61;
constexpr int kFirstCombatSpell = 65, kLastCombatSpell = 125;
constexpr bool IsEffectSpellID(int32_t id) {
    return (id >= kFirstMapSpell && id <= kLastMapSpell) || (id >= kFirstCombatSpell && id <= kLastCombatSpell);
}

struct TSpellPrototype {
    int16_t ID;  // the spell's number: it selects the effect
    int16_t Category;
    char Name[256];
    char Description[2048];
    int32_t Targets;
    int16_t Level;  // 1 .. 8
    int16_t ManaCost;
    int16_t ActionPointCost;
    int16_t CastExperience;
    int16_t Type;
    int32_t IconSprite;  // spell sprite list; 0: no icon
    int32_t CastSprite;
    TAudioStreamPtr CastSound;
    int32_t CastFrameRepeat;
    int32_t TravelSprite;
    TAudioStreamPtr TravelSound;
    int32_t TravelFrameRepeat;
    int32_t TravelSpeed;  // percent
    int32_t ImpactSprite;
    TAudioStreamPtr ImpactSound;
    int32_t ImpactFrameRepeat;
    int16_t Params[10];  // read by the effect of the spell's number; the tenth is the area radius
};

}  // namespace GameData
