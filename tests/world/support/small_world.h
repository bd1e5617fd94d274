// A small scenario built in memory for the world tests: a map of a chosen size and ground, its
// players, and groups of units whose statistics the test sets, with the sample data's rule
// constants unless a test changes them.
#pragma once

#include <memory>
#include <vector>

#include "definitions/global_data.h"
#include "definitions/rule_constants.h"
#include "engine/sprite.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace WorldTest {

class SmallWorld {
public:
    // A flat map of width x height cells with the given number of players (0 the neutral side).
    SmallWorld(int width, int height, int players = 3);
    ~SmallWorld();
    SmallWorld(const SmallWorld&) = delete;
    SmallWorld& operator=(const SmallWorld&) = delete;

    GameData::TScenario& Scenario() { return *scenario_; }
    GameData::TPlayer& Player(int index) { return *scenario_->Players[index]; }
    Data2::TRuleConstants& Rules() { return rules_; }
    // The one unit definition (ID 1) of the world's units.
    GameData::TUnitPrototype& Prototype() { return prototypes_[0]; }

    // Ground height of a cell, in the saved and the working layer.
    void SetHeight(int column, int row, int16_t height);
    // A unit registered in the scenario, with the given SIGHT and hit, action and mana points.
    GameData::TUnit* NewUnit(int32_t sight = 2, int16_t hitPoints = 10, int16_t actionPoints = 10, int16_t mana = 0);
    // A group of the player at the cell's centre holding the given units (none: one unit of SIGHT 2),
    // added at the end of the object list.
    GameData::TGroup* AddGroup(int player, int column, int row, std::vector<GameData::TUnit*> units = {});
    // Makes the two players friends of each other (or enemies).
    void SetRelation(int a, int b, int relation);

private:
    Data2::TRuleConstants rules_;
    Data::TDynamicArray<GameData::TUnitPrototype> prototypes_;
    GameData::TUnitDefinitions definitions_;
    std::unique_ptr<GameData::TScenario> scenario_;
    int32_t nextUnitID_ = 1;
};

// Game definitions with no tables loaded, installed as the global ones while they live, for
// tests that place interface sprites and badge sizes of their own.
class StandInDefinitions {
public:
    StandInDefinitions();
    ~StandInDefinitions();
    StandInDefinitions(const StandInDefinitions&) = delete;
    StandInDefinitions& operator=(const StandInDefinitions&) = delete;

    Data2::TGlobalData& Get() { return definitions_; }

private:
    Data2::TGlobalData definitions_{Data2::TGlobalData::EmptyTag{}};
    Data2::TGlobalData* saved_;
};

// A one-frame sprite of 16-bit pixels; pixel(x, y) gives each pixel, key the transparent value
// (Gfx::NoColorKey: none).
template <typename Pixel>
std::unique_ptr<Gfx::TSprite> MakeSprite(int width, int height, Pixel pixel, uint32_t key = Gfx::NoColorKey,
                                         int frames = 1);

}  // namespace WorldTest

#include "small_world_sprites.h"
