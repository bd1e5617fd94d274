// A small world for the fight tests: rule constants, unit and spell definitions of their own,
// a scenario with three players (neutral, a human, a computer enemy) and groups made on demand,
// with the unit rules seeing the real groups and players.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/fight_state.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

// The tests name only the numbers that matter to them; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace FightTest {

constexpr int kNeutral = 0;
constexpr int kHuman = 1;
constexpr int kEnemy = 2;

// Unit prototypes: a human soldier, a beast, an undead, a hero and a form to change into.
constexpr int32_t kSoldier = 1;
constexpr int32_t kBeast = 2;
constexpr int32_t kUndead = 3;
constexpr int32_t kHeroKind = 4;
constexpr int32_t kDragonForm = 5;

// A unit's numbers, at level 1 unless changed: what the tests set and read most.
struct Numbers {
    int16_t level = 1;
    int16_t hp = 40;
    int16_t mana = 30;
    int16_t ap = 20;
    int16_t attack = 12;
    int16_t counter = 8;
    int16_t defence = 4;
    int16_t morale = 50;
};

// Set: the unit rules raise an error whenever a unit gains experience (a trial that fails).
extern bool gExperienceFails;

class FightWorld : public ::testing::Test {
protected:
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    Data::TDynamicArray<GameData::TSkillPrototype> skills;
    GameData::TUnitDefinitions definitions;
    std::unique_ptr<GameData::TScenario> scenario;
    GameData::TFightState fight;

    void SetUp() override;
    void TearDown() override;

    GameData::TPlayer* Player(int index) { return scenario->Players[index]; }
    // A unit registered in the scenario with a fresh ID.
    GameData::TUnit* NewUnit(const Numbers& n = {}, int32_t prototype = kSoldier);
    GameData::TGroup* NewGroup(int player, std::vector<GameData::TUnit*> members);
    // Groups of fresh units with the given numbers; the fight is set up on them.
    void Fight(std::vector<Numbers> attackers, std::vector<Numbers> defenders);
    GameData::TUnit* U(int slot) { return fight.GetUnit(slot); }

    // A combat spell definition (class 2) with all-zero parameters; the unit learns its bit.
    GameData::TSpellPrototype& AddSpell(int16_t id, int16_t level = 1, int16_t type = GameData::stOffensive,
                                        int32_t targets = GameData::stgEnemies, int16_t mana = 2, int16_t ap = 2);
    GameData::TSpellPrototype& Spell(int16_t id);
    static void Teach(GameData::TUnit* unit, int32_t spellID);
};

}  // namespace FightTest
