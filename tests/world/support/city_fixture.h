// A small world for the city, merchant and player-sight tests: rule constants and unit, spell and
// skill definitions, five players whose relations the tests set, and a city on a 16 x 16 map.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundation/random.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/support/map_fixture.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace CityTest {

// Unit definitions: a human (who drinks), a hero, and a creature.
constexpr int32_t kHuman = 1;
constexpr int32_t kHeroKind = 2;
constexpr int32_t kCreature = 3;

// SetUp publishes pointers to these members through a process-wide setting, so the members must
// outlive every use of it and TearDown withdraws it before they are destroyed. The helpers below
// work only after SetUp, because they look up prototypes and add to the city.
class CityFixture : public ::testing::Test {
protected:
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> prototypes;
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    Data::TDynamicArray<GameData::TSkillPrototype> skills;
    GameData::TUnitDefinitions definitions;
    // Made with the fixture object, before SetUp runs, with only its size, heights and costs
    // filled in.
    std::unique_ptr<GameData::TScenario> scenario = MapTest::MakeScenario(16, 16);
    GameData::TCity* city = nullptr;  // owned by the scenario's objects

    void SetUp() override {
        using namespace Data2;
        rules.Values[rcDefaultMorale] = 50;
        rules.Values[rcMaxMorale] = 100;
        rules.Values[rcMinDefenderMorale] = 30;
        rules.Values[rcCityEnterCost] = 6;
        rules.Values[rcBuildingEnterCost] = 3;
        rules.Values[rcDrinkMorale] = 10;
        rules.Values[rcDrinkPenalty] = 2;
        rules.Values[rcDrinkTurns] = 3;
        rules.Values[rcDrinkMoraleLimit] = 100;
        // Units keep a pointer to their entry in this array, so all three prototypes are added
        // before any unit is made; growing the array later could move its elements.
        AddPrototype(kHuman, 1, "Pesiak");
        AddPrototype(kHeroKind, 1, "Rytier");
        AddPrototype(kCreature, 4, "Golem");
        definitions.Rules = &rules;
        definitions.Units = &prototypes;
        definitions.Spells = &spells;
        definitions.Skills = &skills;
        GameData::SetUnitDefinitions(&definitions);
        // A fixed seed makes the game's random draws repeat from run to run.
        Base::SeedRandom(Base::GameRandom, 7);

        size_t cells = size_t(scenario->Width) * size_t(scenario->Height);
        // MakeScenario leaves these three working layers unsized. Each needs one entry per cell,
        // here 16 x 16 = 256.
        scenario->Occupancy.assign(cells, nullptr);
        scenario->RangeLayer.assign(cells, GameData::kRangeUnreachable);
        scenario->CostMap.assign(cells, 0);
        for (int i = 0; i < GameData::kMaxPlayers; ++i) scenario->Players.Add(new GameData::TPlayer(scenario.get()));
        // The same index as the city's owner below, so the city belongs to the player whose turn
        // it is.
        scenario->CurrentPlayerIndex = 1;
        city = new GameData::TCity(scenario.get());
        city->ID = 1100;
        city->Name = "Brod";
        city->Owner = 1;
        // Positions are in pixels and cells are 40 wide, so 200, 200 is the top left corner of
        // cell (5, 5), the middle one of the three the city stands on.
        city->X = 200;
        city->Y = 200;
        for (int c = 4; c <= 6; ++c) city->OwnCells->AddCell(c, 5);
        // Both entries lie outside the city's own cells: one directly below the middle cell, the
        // other just right of the last.
        city->EntryCells->AddCell(5, 6);
        city->EntryCells->AddCell(7, 5);
        // From here the scenario owns the city, and the raw pointer is valid only while the
        // scenario lives.
        scenario->Objects.Add(city);
    }
    void TearDown() override { GameData::SetUnitDefinitions(nullptr); }

    // Appends one entry and returns a reference to it, for a test that wants to set more fields.
    // Use the reference before adding another prototype.
    GameData::TUnitPrototype& AddPrototype(int32_t id, int16_t unitType, const char* name) {
        prototypes.SetLength(prototypes.Count() + 1);
        GameData::TUnitPrototype& p = prototypes[prototypes.Count() - 1];
        p = GameData::TUnitPrototype{};
        p.ID = id;
        p.UnitType = unitType;
        std::snprintf(p.Name, sizeof p.Name, "%s", name);
        return p;
    }
    // Scans in order and returns the first match, or null for an unknown ID.
    const GameData::TUnitPrototype* Prototype(int32_t id) {
        for (const auto& p : prototypes)
            if (p.ID == id) return &p;
        return nullptr;
    }

    // A level-1 unit registered in the scenario; owner is its owner index (255: the city's owner).
    GameData::TUnit* NewUnit(int32_t id, uint8_t owner, int16_t morale = 50, int32_t kind = kHuman) {
        auto* u = new GameData::TUnit;
        u->ID = id;
        u->Prototype = Prototype(kind);
        u->Hero = kind == kHeroKind;
        u->Name = kind == kHeroKind ? "Hrdina" : "Vojak";
        GameData::TUnitStats& s = u->BaseStats;
        s.Level = 1;
        s.Morale = morale;
        s.HirePrice = 25;
        s.HitPoints = {10, 10, 0, 0};
        s.Mana = {10, 10, 0, 0};
        s.ActionPoints = {12, 12, 0, 0};
        s.MoraleRegenerate = {0, 0, 0, 0};
        s.Attack = {8, 8, 0, 0};
        s.CounterAttack = {5, 5, 0, 0};
        s.Defence = {4, 4, 0, 0};
        s.Sight = {3, 3, 0, 0};
        // Called once the base stats are complete, so that the recalculation sees the final
        // values.
        u->RecalcStats(true);
        u->OwnerIndex = owner;
        // Sorted insertion keeps the unit list in ID order whatever order a test creates units in.
        // The ID is taken as given, with no check for duplicates.
        scenario->Units.List().AddSorted(u, Data::TDataList<GameData::TUnit>::CompareItemIDs);
        return u;
    }
    GameData::TUnit* Inside(int32_t id, uint8_t owner, int32_t kind = kHuman) {
        GameData::TUnit* u = NewUnit(id, owner, 50, kind);
        city->AddUnit(u, false, false, false);
        return u;
    }
    // Takes a morale, unlike Inside, so a test can place a defender on either side of the minimum
    // of 30 set in SetUp; the default of 50 is above it.
    GameData::TUnit* Defender(int row, int32_t id, uint8_t owner, int16_t morale = 50, int32_t kind = kHuman) {
        GameData::TUnit* u = NewUnit(id, owner, morale, kind);
        city->AddDefender(row, u, false, false, false);
        return u;
    }
    GameData::TUnit* ForHire(int32_t id, uint8_t owner = GameData::kNoPlayer) {
        GameData::TUnit* u = NewUnit(id, owner);
        city->AddUnitForHire(u, false, false, false);
        return u;
    }
    // A group of the player on the map at a cell, with the given units.
    GameData::TGroup* NewGroup(uint8_t player, int32_t column, int32_t row, std::initializer_list<GameData::TUnit*> units) {
        auto* g = new GameData::TGroup(scenario.get());
        g->PlayerIndex = player;
        // The centre of the cell: column 5 gives 40 * 5 + 20 = 220.
        g->X = int16_t(40 * column + 20);
        g->Y = int16_t(40 * row + 20);
        scenario->AddObject(g);
        for (GameData::TUnit* u : units) g->AddUnit(u, false, false, false);
        return g;
    }
    GameData::TPlayer& P(int i) { return *scenario->Players[i]; }
    // Searches by ID and not by pointer, so a test can ask about a unit that has already been
    // deleted.
    bool InScenario(int32_t id) { return scenario->Units.FindByID(id) != nullptr; }
};

}  // namespace CityTest
