/*
 * Builds a scenario in memory with its own rule constants and a single unit prototype, and
 * installs them as the unit definitions for as long as the object lives. The constructor prepares
 * the definitions first, then the map and the players; tests then make units with NewUnit and put
 * them on the map with AddGroup. As the installed definitions are global, two such worlds must not
 * be alive at once.
 */
#include "small_world.h"

#include "definitions/archive_set.h"
#include "support/map_fixture.h"

namespace WorldTest {

using namespace GameData;

SmallWorld::SmallWorld(int width, int height, int players) {
    // The sample data's rule constants (data/rules.txt) for what the world rules read.
    rules_.Values[Data2::rcDefaultMorale] = 50;
    rules_.Values[Data2::rcMaxMorale] = 100;
    rules_.Values[Data2::rcSightAngleTolerance] = 5;
    rules_.Values[Data2::rcSightEyeHeight] = 2;
    rules_.Values[Data2::rcSightDistanceScale] = 10;
    rules_.Values[Data2::rcHeightStep1] = 2;
    rules_.Values[Data2::rcHeightStep2] = 4;
    rules_.Values[Data2::rcHeightStep3] = 8;
    rules_.Values[Data2::rcCorpseLifetime] = 3;
    prototypes_.SetLength(1);
    prototypes_[0].ID = 1;
    // The installed definitions point at members of this object. The table keeps its one entry
    // from here on, so the prototype address given to the units stays valid.
    definitions_.Rules = &rules_;
    definitions_.Units = &prototypes_;
    SetUnitDefinitions(&definitions_);

    scenario_ = MapTest::MakeScenario(width, height);
    TScenario& s = *scenario_;
    const size_t cells = size_t(width) * size_t(height);
    s.Occupancy.assign(cells, nullptr);
    s.RangeLayer.assign(cells, uint8_t(kRangeUnreachable));
    s.CostMap.assign(cells, 0);
    for (int i = 0; i < players; ++i) {
        auto* p = new TPlayer(&s);
        p->ID = s.NewID();
        p->Color = uint8_t(i);
        s.Players.Add(p);
    }
}

SmallWorld::~SmallWorld() {
    // The scenario goes first, while the definitions its units point into are still installed.
    scenario_.reset();
    SetUnitDefinitions(nullptr);
}

void SmallWorld::SetHeight(int column, int row, int16_t height) {
    scenario_->SavedHeights[size_t(scenario_->CellIndex(column, row))] = height;
    scenario_->Heights[size_t(scenario_->CellIndex(column, row))] = height;
}

TUnit* SmallWorld::NewUnit(int32_t sight, int16_t hitPoints, int16_t actionPoints, int16_t mana) {
    auto* unit = new TUnit();
    unit->ID = nextUnitID_++;
    unit->Prototype = &prototypes_[0];
    // Both blocks get equal values, so Stats can be read without a RecalcStats call first.
    for (TUnitStats* block : {&unit->BaseStats, &unit->Stats}) {
        block->Level = 1;
        block->Sight = {int16_t(sight), int16_t(sight), 0, 0};
        block->HitPoints = {hitPoints, hitPoints, 0, 0};
        block->ActionPoints = {actionPoints, actionPoints, 0, 0};
        block->Mana = {mana, mana, 0, 0};
        block->Morale = 50;
    }
    scenario_->Units.Add(unit);
    return unit;
}

TGroup* SmallWorld::AddGroup(int player, int column, int row, std::vector<TUnit*> units) {
    if (units.empty()) units.push_back(NewUnit());
    auto* group = new TGroup(scenario_.get());
    group->ID = scenario_->NewID();
    // The centre of a 40-unit cell: column 2 gives 100. Columns above 818 would not fit int16_t.
    group->X = int16_t(column * 40 + 20);
    group->Y = int16_t(row * 40 + 20);
    group->PlayerIndex = uint8_t(player);
    // Units beyond kGroupSlots get neither a slot nor this owner.
    for (size_t i = 0; i < units.size() && i < size_t(kGroupSlots); ++i) {
        group->Units[i] = units[i];
        units[i]->Owner = group;
    }
    scenario_->Objects.Add(group);
    return group;
}

void SmallWorld::SetRelation(int a, int b, int relation) {
    Player(a).Relations[b] = uint8_t(relation);
    Player(b).Relations[a] = uint8_t(relation);
}

// The former pointer is kept and put back, so nested instances must end in reverse order.
StandInDefinitions::StandInDefinitions() : saved_(Data2::GlobalData) { Data2::GlobalData = &definitions_; }
StandInDefinitions::~StandInDefinitions() { Data2::GlobalData = saved_; }

}  // namespace WorldTest
