/*
 * Builds a fresh world for each test and drives it by hand, one tick at a time. SetUp fills the
 * rules and prototypes, installs them with the sprite source as global state, and then calls
 * MakeMap for the scenario and its players. Tests add units and groups, call Tick, and read what a
 * group answered from the player's mailbox. The scenario owns what is added to it, so replacing or
 * resetting it ends those objects too.
 */
#include "support/group_world.h"

#include <cstring>

#include "ai/ai_handler_maker.h"
#include "foundation/random.h"
#include "platform/random.h"
#include "services/game_settings.h"
#include "world/fog.h"
#include "world/rule_helpers.h"

namespace GroupTest {

using namespace GameData;

// Creates a sprite on the first request and returns the same one afterwards, so pointers can be
// compared. The frame count is read only at creation: a test that changes framesPerSprite must do
// so before the sprite is first asked for. ID 0 means no sprite.
Gfx::TSprite* FrameSprites::Get(int32_t id) {
    if (id == 0) return nullptr;
    auto& slot = sprites_[id];
    if (!slot) {
        slot = std::make_unique<Gfx::TSprite>(0);
        slot->ID = id;
        slot->Frames.resize(framesPerSprite);
    }
    return slot.get();
}

// The reverse of Get, including null for 0.
int32_t FrameSprites::GetID(const Gfx::TSprite* sprite) { return sprite ? sprite->ID : 0; }

namespace {

// Only the first action-point number follows the argument. The second stays at 200, so a unit made
// with the default of 100 has two different numbers there.
TUnitStats Fighter(int16_t actionPoints) {
    TUnitStats s;
    s.Level = 1;
    s.Morale = 50;
    s.HitPoints = {20, 20, 0, 0};
    s.Mana = {10, 10, 0, 0};
    s.ActionPoints = {actionPoints, 200, 0, 0};
    s.Attack = {10, 10, 0, 0};
    s.CounterAttack = {6, 6, 0, 0};
    s.Defence = {5, 5, 0, 0};
    s.Sight = {2, 2, 0, 0};
    return s;
}

}  // namespace

void GroupWorld::SetUp() {
    rules.Values[Data2::rcDefaultMorale] = 50;
    rules.Values[Data2::rcMaxMorale] = 100;
    rules.Values[Data2::rcSightAngleTolerance] = 5;
    rules.Values[Data2::rcSightEyeHeight] = 2;
    rules.Values[Data2::rcSightDistanceScale] = 1;
    rules.Values[Data2::rcHeightStep1] = 2;
    rules.Values[Data2::rcHeightStep2] = 5;
    rules.Values[Data2::rcHeightStep3] = 10;
    rules.Values[Data2::rcAttackCost] = 4;
    rules.Values[Data2::rcCityEnterCost] = 6;
    rules.Values[Data2::rcBuildingEnterCost] = 3;
    rules.Values[Data2::rcLeaveFightCost] = 5;
    rules.Values[Data2::rcCorpseLifetime] = 3;
    units.SetLength(2);
    units[0] = TUnitPrototype{};
    units[1] = TUnitPrototype{};
    for (int i = 0; i < 2; ++i) {
        TUnitPrototype& p = units[i];
        p.ID = i + 1;
        std::strcpy(p.Name, i ? "Golem" : "Orc");
        // Gives each prototype, set and d its own non-zero ID, so Get never returns null for them.
        // For the second prototype, set 3 and d 4 give 2000 + 30 + 5 = 2035.
        for (int set = 0; set < ussCount; ++set)
            for (int d = 0; d < 8; ++d) p.Sprites[set][d] = (i + 1) * 1000 + set * 10 + d + 1;
        p.IdleAnimationMode = 0;
        p.IdleAnimationPeriod = 10;
    }
    units[1].UnitType = 4;
    definitions.Rules = &rules;
    definitions.Units = &units;
    definitions.Spells = &spells;
    definitions.Skills = &skills;
    SetUnitDefinitions(&definitions);
    SetUnitSpriteSource(&sprites);
    // There are two separate generators, and both need a fixed seed for runs to repeat.
    Base::SeedRandom(Base::GameRandom, 7);
    Platform::RandomSeed(11);
    // The settings are global, so they are reset here to keep one test's changes from reaching the
    // next.
    Main::GameSettings = Main::TGameSettings{};
    MakeMap(16, 16);
}

// The scenario goes first, while the sprite source and definitions are still installed, so that
// anything its objects use during destruction is still there.
void GroupWorld::TearDown() {
    scenario.reset();
    SetUnitSpriteSource(nullptr);
    SetUnitDefinitions(nullptr);
}

// Replaces the current scenario, so a test may call it again for another size, but every unit,
// group and player pointer taken before is then invalid.
void GroupWorld::MakeMap(int width, int height) {
    scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    TScenario& s = *scenario;
    s.Width = int16_t(width);
    s.Height = int16_t(height);
    size_t cells = size_t(width) * height;
    s.SavedHeights.assign(cells, 0);
    s.Heights.assign(cells, 0);
    s.SavedCosts.assign(cells, 10);
    s.Costs.assign(cells, 10);
    s.Occupancy.assign(cells, nullptr);
    s.RangeLayer.assign(cells, kRangeUnreachable);
    s.CostMap.assign(cells, 0);
    for (int i = 0; i < 3; ++i) {
        auto* player = new TPlayer(&s);
        // IDs run from 100 to 102 while the list and the relations use indices 0 to 2; the two are
        // not interchangeable.
        player->ID = 100 + i;
        s.Players.Add(player);
        player->Fog->Width = width;
        player->Fog->Height = height;
        player->Fog->Cells.assign(cells, 0);
    }
    // The human and the enemy are enemies; both are neutral to the neutral side.
    Player(kHuman)->Relations[kEnemy] = kRelationEnemy;
    // Each player stores its own view of the others, so the hostility has to be set on both sides.
    Player(kEnemy)->Relations[kHuman] = kRelationEnemy;
    s.CurrentPlayerIndex = kHuman;
}

TUnit* GroupWorld::NewUnit(int16_t actionPoints, bool hero, int32_t prototype) {
    auto* unit = new TUnit;
    // The result is dereferenced on the next line, so the prototype must be one of the two IDs
    // that SetUp defines.
    unit->Prototype = FindUnitPrototype(prototype);
    unit->UnitType = unit->Prototype->UnitType;
    unit->Hero = hero;
    unit->Name = hero ? "Hero" : "Unit";
    unit->BaseStats = Fighter(actionPoints);
    unit->RecalcStats(false);
    scenario->RegisterUnit(unit, true);
    return unit;
}

TGroup* GroupWorld::NewGroup(int column, int row, int player, std::vector<TUnit*> members) {
    auto* group = new TGroup(scenario.get());
    group->X = int16_t(column * kCellSize + kCellSize / 2);
    group->Y = int16_t(row * kCellSize + kCellSize / 2);
    group->PlayerIndex = uint8_t(player);
    scenario->AddObject(group);
    for (TUnit* unit : members) group->AddUnit(unit, false, false, false);
    // Done last, when the group has its position and members, so that the occupancy layer matches
    // the map before the test goes on.
    scenario->RebuildOccupancy();
    return group;
}

TGroup* GroupWorld::NewGroup(int column, int row, int player, int16_t actionPoints) {
    return NewGroup(column, row, player, {NewUnit(actionPoints)});
}

void GroupWorld::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        // The scenario's own tick belongs to another part of the world; the groups' ticks are
        // what these tests drive, in list order with the count read again each step.
        for (int k = 0; k < scenario->Objects.Count(); ++k) scenario->Objects[k]->Tick();
        // Pending objects join only after the whole pass, so they get their first tick in the next
        // round.
        for (TMapObject* pending : scenario->PendingObjects) scenario->AddObject(pending);
        scenario->PendingObjects.Clear();
    }
}

// A posted result whose code is itself 0 looks the same as no result; check Posted when the
// difference matters.
int32_t GroupWorld::PostedResult(int player) {
    const TPlayerAction& action = Posted(player);
    return action.Kind == paResult ? action.Args[0] : 0;
}

void GroupWorld::TakePosted(int player) {
    TPlayerAction action{};
    Player(player)->TakeAction(action);
}

// Ticks before it looks, so an answer already waiting gives 1; empty the mailbox with TakePosted
// first. An answer posted during the third tick gives 3, and reaching the limit gives -1.
int GroupWorld::TickUntilAnswered(int player, int limit) {
    for (int i = 1; i <= limit; ++i) {
        Tick();
        if (Posted(player).Kind != paNone) return i;
    }
    return -1;
}

// Writes the working and the saved layer alike, so the change survives if one is restored from the
// other. SetHeight does the same.
void GroupWorld::SetCost(int column, int row, uint8_t cost) {
    scenario->Costs[scenario->CellIndex(column, row)] = cost;
    scenario->SavedCosts[scenario->CellIndex(column, row)] = cost;
}

void GroupWorld::SetHeight(int column, int row, int16_t height) {
    scenario->Heights[scenario->CellIndex(column, row)] = height;
    scenario->SavedHeights[scenario->CellIndex(column, row)] = height;
}

}  // namespace GroupTest
