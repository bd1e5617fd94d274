// A small scenario for the group, movement, order and path-finding tests: flat ground of a given
// size, three players (neutral, the one whose turn it is, an enemy), units of two kinds, and
// sprites with a chosen number of frames so that animation and payment can be watched tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/sprite.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GroupTest {

// Real sprites (the group asks their frame counts), one per sprite ID.
class FrameSprites : public GameData::TUnitSpriteSource {
public:
    int framesPerSprite = 8;
    Gfx::TSprite* Get(int32_t id) override;
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite* sprite) override;

private:
    std::map<int32_t, std::unique_ptr<Gfx::TSprite>> sprites_;
};

// Player indices of the fixture.
constexpr int kNeutral = 0;
constexpr int kHuman = 1;
constexpr int kEnemy = 2;

// Unit prototypes: a plain fighter and a creature whose class needs the large camp.
constexpr int32_t kFighter = 1;
constexpr int32_t kGolem = 2;

class GroupWorld : public ::testing::Test {
protected:
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    Data::TDynamicArray<GameData::TSkillPrototype> skills;
    GameData::TUnitDefinitions definitions;
    FrameSprites sprites;
    std::unique_ptr<GameData::TScenario> scenario;

    void SetUp() override;
    void TearDown() override;

    // Flat ground of cost 10 and height 0; layers sized for the map.
    void MakeMap(int width, int height);
    GameData::TPlayer* Player(int index) { return scenario->Players[index]; }
    // A unit registered in the scenario with a fresh ID; not yet in any group.
    GameData::TUnit* NewUnit(int16_t actionPoints = 100, bool hero = false, int32_t prototype = kFighter);
    // A packed group at the centre of the cell, holding the given units, added to the map.
    GameData::TGroup* NewGroup(int column, int row, int player, std::vector<GameData::TUnit*> members);
    // One group of one fresh unit.
    GameData::TGroup* NewGroup(int column, int row, int player, int16_t actionPoints = 100);
    void Tick(int count = 1);
    // What the player's mailbox holds: the answer a group posted (kind 0 while none).
    const GameData::TPlayerAction& Posted(int player) { return Player(player)->Mailbox; }
    // The code of a posted result; 0 when nothing or something else was posted.
    int32_t PostedResult(int player);
    // Empties the mailbox, as the session does when it takes the action.
    void TakePosted(int player);
    // Ticks until something is posted to the player (or the limit); returns the ticks taken.
    int TickUntilAnswered(int player, int limit = 20000);
    void SetCost(int column, int row, uint8_t cost);
    void SetHeight(int column, int row, int16_t height);
};

}  // namespace GroupTest
