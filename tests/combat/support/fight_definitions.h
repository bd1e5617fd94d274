// Definitions for fights outside the test programs' fixture (the fuzz target and the planner's
// benchmark): the rule constants a fight reads, one unit kind and combat spells added on demand,
// installed for the unit rules while the object lives. Needs no test framework.
#pragma once

#include <cstring>

#include "definitions/rule_constants.h"
#include "foundation/containers.h"
#include "world/unit_globals.h"

namespace FightSupport {

struct TFightDefinitions {
    Data2::TRuleConstants rules{};
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    GameData::TUnitDefinitions definitions;

    // One human kind at the level given, knowing every spell, with the numbers given.
    TFightDefinitions(int16_t level, int16_t hp, int16_t mana, int16_t ap, int16_t attack, int16_t counter,
                      int16_t defence) {
        rules.Values[Data2::rcDefaultMorale] = 50;
        rules.Values[Data2::rcMaxMorale] = 100;
        rules.Values[Data2::rcAttackCost] = 3;
        rules.Values[Data2::rcKillMoraleBase] = 2;
        rules.Values[Data2::rcKillMoraleFactor] = 1;
        rules.Values[Data2::rcDamageExperience] = 1;
        rules.Values[Data2::rcKillExperience] = 10;
        for (int i = 0; i < 3; ++i) rules.Values[Data2::rcDifficultyPercent + i] = 100;
        GameData::TUnitPrototype p{};
        p.ID = 1;
        std::strcpy(p.Name, "Mág");
        p.UnitType = 1;
        GameData::TUnitStats& s = p.Stats;
        s.Level = level;
        s.Morale = 50;
        s.HitPoints = {hp, hp, 0, 0};
        s.Mana = {mana, mana, 0, 0};
        s.ActionPoints = {ap, ap, 0, 0};
        s.Attack = {attack, attack, 0, 0};
        s.CounterAttack = {counter, counter, 0, 0};
        s.Defence = {defence, defence, 0, 0};
        s.ExperienceBase = 100;
        s.ExperienceDelta = 50;
        s.LearnableSpells = s.KnownSpells = ~uint64_t(0);
        units.Add(p);
        definitions.Rules = &rules;
        definitions.Units = &units;
        definitions.Spells = &spells;
        GameData::SetUnitDefinitions(&definitions);
    }
    ~TFightDefinitions() { GameData::SetUnitDefinitions(nullptr); }
    TFightDefinitions(const TFightDefinitions&) = delete;
    TFightDefinitions& operator=(const TFightDefinitions&) = delete;

    GameData::TSpellPrototype& AddSpell(int16_t id, int16_t level, int16_t type, int32_t targets) {
        GameData::TSpellPrototype sp{};
        sp.ID = id;
        sp.Category = GameData::scCombat;
        sp.Level = level;
        sp.Type = type;
        sp.Targets = targets;
        sp.ManaCost = 5;
        sp.ActionPointCost = 2;
        spells.Add(sp);
        return spells[spells.Count() - 1];
    }
};

}  // namespace FightSupport
