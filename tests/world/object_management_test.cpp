// The scenario's object and unit lists kept consistent: draw order while objects move, placing
// and removing units, repairing who holds a unit after a load, and the cell and spell tests the
// map window and the computer players ask.
#include <gtest/gtest.h>

#include <string>

#include "definitions/spell_prototype.h"
#include "support/group_world.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/fog.h"
#include "world/location.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;
using GroupTest::kNeutral;

namespace {

class ObjectManagement : public GroupWorld {
protected:
    Gfx::TSprite picture{0};

    TCity* NewCity(int column, int row, int owner) {
        auto* city = new TCity(scenario.get());
        city->OwnCells->AddCell(int16_t(column), int16_t(row));
        city->Owner = uint8_t(owner);
        scenario->AddObject(city);
        return city;
    }

    TBuilding* NewBuilding(int column, int row) {
        auto* building = new TBuilding(scenario.get());
        building->OwnCells->AddCell(int16_t(column), int16_t(row));
        scenario->AddObject(building);
        return building;
    }

    // A drawing whose picture covers the whole cell, as a doodle standing on it would.
    TDrawing* NewDrawing(int column, int row) {
        picture.Width = picture.Height = 40;
        picture.HotX = picture.HotY = 20;
        picture.Frames.resize(1);
        auto* drawing = new TDrawing(scenario.get());
        drawing->Setup(&picture, 0, kDefaultDrawLayer, int16_t(row * 40 + 20), int16_t(column * 40 + 20));
        scenario->AddObject(drawing);
        return drawing;
    }

    std::string PlaceError(TUnit* unit, int x, int y) {
        try {
            scenario->PlaceUnit(unit, x, y, kHuman, false, false, false);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ObjectManagement, MovedObjectsKeepTheDrawOrder) {
    // Three groups on one row and one below: the list runs by y, and right to left on a row.
    TGroup* left = NewGroup(2, 5, kHuman);
    TGroup* middle = NewGroup(5, 5, kHuman);
    TGroup* right = NewGroup(8, 5, kHuman);
    TGroup* below = NewGroup(5, 9, kHuman);
    auto order = [&] {
        std::string s;
        for (TMapObject* o : scenario->Objects)
            s += o == left ? 'L' : o == middle ? 'M' : o == right ? 'R' : o == below ? 'B' : '?';
        return s;
    };
    ASSERT_EQ(order(), "RMLB");
    // Down past every object of a smaller y, then back up; along the row to a larger x moves forward.
    scenario->MoveObject(scenario->Objects.IndexOf(left), left->X, 10 * 40 + 20);
    EXPECT_EQ(order(), "RMBL");
    scenario->MoveObject(scenario->Objects.IndexOf(left), 9 * 40 + 20, 5 * 40 + 20);
    EXPECT_EQ(order(), "LRMB");
    scenario->MoveObject(scenario->Objects.IndexOf(below), below->X, 2 * 40 + 20);
    EXPECT_EQ(order(), "BLRM");
    // The occupancy follows the move.
    EXPECT_EQ(scenario->Occupancy[scenario->CellIndex(5, 2)], below);
    EXPECT_EQ(scenario->Occupancy[scenario->CellIndex(5, 9)], nullptr);
}

TEST_F(ObjectManagement, UnitsArePlacedIntoGroupsCitiesOrANewGroup) {
    TGroup* full = NewGroup(3, 3, kHuman, {NewUnit(), NewUnit(), NewUnit()});
    TCity* city = NewCity(8, 8, kHuman);
    int objects = scenario->Objects.Count();

    // A full group refuses with its own message, and no group is made.
    TUnit* extra = NewUnit();
    EXPECT_EQ(PlaceError(extra, 3 * 40 + 20, 3 * 40 + 20), "Maximum number of units in group reached.");
    EXPECT_EQ(scenario->Objects.Count(), objects);
    EXPECT_EQ(full->GetUnitCount(), 3);

    // A city takes the unit inside, the unit following the city's owner.
    extra->OwnerIndex = kEnemy;
    EXPECT_EQ(PlaceError(extra, 8 * 40 + 5, 8 * 40 + 30), "");
    EXPECT_EQ(extra->Owner, city);
    EXPECT_EQ(extra->OwnerIndex, kNoPlayer);

    // An empty place gets a new group at the cell's centre.
    TUnit* lone = NewUnit();
    EXPECT_EQ(PlaceError(lone, 12 * 40 + 3, 6 * 40 + 37), "");
    auto* group = static_cast<TGroup*>(lone->Owner);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->X, 12 * 40 + 20);
    EXPECT_EQ(group->Y, 6 * 40 + 20);
    EXPECT_EQ(group->PlayerIndex, kHuman);
    EXPECT_GE(scenario->Objects.IndexOf(group), 0);

    // A taken ID is refused and the list stays as it was.
    auto* twin = new TUnit;
    twin->ID = lone->ID;
    int units = scenario->Units.Count();
    try {
        scenario->RegisterUnit(twin, false);
        ADD_FAILURE() << "a second unit of one ID was registered";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Object with given ID is already in list (" + std::to_string(lone->ID) + ").");
    }
    EXPECT_EQ(scenario->Units.Count(), units);
    delete twin;
}

TEST_F(ObjectManagement, RemovingUnitsTakesEmptyGroupsOffTheMapButNotACitysStandingGroup) {
    TGroup* group = NewGroup(3, 3, kHuman);
    TUnit* unit = group->Units[0];
    Player(kHuman)->SelectObject(group);
    scenario->RemoveUnit(unit, true, false);
    EXPECT_LT(scenario->Objects.IndexOf(group), 0);
    EXPECT_EQ(Player(kHuman)->SelectedObject, nullptr);
    EXPECT_EQ(scenario->Units.Count(), 0);
    EXPECT_EQ(scenario->Occupancy[scenario->CellIndex(3, 3)], nullptr);

    TCity* city = NewCity(8, 8, kHuman);
    TUnit* standing = NewUnit();
    city->StandingGroup->AddUnit(standing, false, false, false);
    scenario->RemoveUnit(standing, true, false);
    EXPECT_EQ(city->StandingGroup->GetUnitCount(), 0);
    EXPECT_EQ(city->StandingGroup->Scenario, scenario.get());

    // A reserve unit leaves the reserve, and with the delete flag the unit list too.
    TUnit* reserve = NewUnit();
    scenario->ReserveUnits.Add(reserve);
    scenario->RemoveUnit(reserve, true, false);
    EXPECT_EQ(scenario->ReserveUnits.Count(), 0);
    EXPECT_EQ(scenario->Units.List().IndexOf(reserve), -1);
}

TEST_F(ObjectManagement, ARemovedGroupNoLongerLightsItsPlayersFog) {
    TGroup* scout = NewGroup(10, 10, kHuman);
    NewGroup(2, 2, kHuman);
    scenario->UpdatePlayerFog(Player(kHuman));
    TFog& fog = *Player(kHuman)->Fog;
    ASSERT_EQ(fog.GetCell(10, 10, 0), kFogVisible);
    scenario->DeleteObject(scout, false);
    EXPECT_EQ(fog.GetCell(10, 10, 0), kFogExplored);
    EXPECT_EQ(fog.GetCell(2, 2, 0), kFogVisible);
}

TEST_F(ObjectManagement, RepairLeavesEachUnitInOnePlace) {
    // A unit both in a group and in the reserve, as a damaged save may hold it, stays in the group.
    TGroup* group = NewGroup(3, 3, kHuman);
    TUnit* both = group->Units[0];
    TUnit* reserveOnly = NewUnit();
    scenario->ReserveUnits.Add(both);
    scenario->ReserveUnits.Add(reserveOnly);
    // A unit in two groups stays in the topmost; the group it leaves empty goes.
    TUnit* twice = NewUnit();
    TGroup* first = NewGroup(6, 6, kHuman, {twice});
    TGroup* second = NewGroup(6, 9, kHuman, {twice});
    ASSERT_GT(scenario->Objects.IndexOf(second), scenario->Objects.IndexOf(first));

    EXPECT_TRUE(scenario->RepairOwnership());
    EXPECT_EQ(both->Owner, group);
    EXPECT_EQ(scenario->ReserveUnits.IndexOf(both), -1);
    EXPECT_EQ(scenario->ReserveUnits.IndexOf(reserveOnly), 0);
    EXPECT_EQ(reserveOnly->Owner, nullptr);
    EXPECT_EQ(twice->Owner, second);
    EXPECT_LT(scenario->Objects.IndexOf(first), 0);
    EXPECT_FALSE(scenario->RepairOwnership());
}

TEST_F(ObjectManagement, CellsAreFreeUnlessHeldBlockedOrACitysOrABuildings) {
    NewGroup(2, 2, kHuman);
    TGroup* camp = NewGroup(6, 6, kEnemy);
    camp->DeploymentState = kDeploymentCamp;
    NewCity(10, 2, kHuman);
    NewBuilding(12, 2);
    NewDrawing(4, 10);
    SetCost(8, 12, 255);
    struct Case {
        const char* what;
        int column, row;
        bool free;
    } cases[] = {
        {"open ground", 1, 12, true},   {"a picture on passable ground", 4, 10, true},
        {"a group", 2, 2, false},       {"a camp's neighbour cell", 7, 7, false},
        {"a city", 10, 2, false},       {"a building", 12, 2, false},
        {"impassable ground", 8, 12, false}, {"off the map", 16, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(scenario->IsCellFree(c.column, c.row), c.free) << c.what;
}

TEST_F(ObjectManagement, MapSpellsNeedACasterInRangeAndAFittingTarget) {
    spells.SetLength(2);
    spells[0] = TSpellPrototype{};
    spells[0].ID = 5;
    spells[0].Level = 1;
    spells[0].Targets = stgEnemies;
    spells[1] = TSpellPrototype{};
    spells[1].ID = 33;
    spells[1].Level = 1;
    spells[1].Targets = stgCaster;
    TUnit* caster = NewUnit();
    caster->BaseStats.LearnableSpells = caster->BaseStats.KnownSpells = SetBit(5) | SetBit(33);
    caster->RecalcStats(false);
    TGroup* group = NewGroup(5, 5, kHuman, {caster});
    TGroup* enemy = NewGroup(8, 5, kEnemy);
    NewGroup(5, 8, kNeutral);

    // No active group (nothing selected) and a slot without a unit answer false.
    EXPECT_FALSE(scenario->CanCastMapSpell(0, 5, 8, 5));
    Player(kHuman)->SelectObject(group);
    EXPECT_FALSE(scenario->CanCastMapSpell(1, 5, 8, 5));
    // Level 1 reaches 3 cells: (8, 5) is 3 away, (8, 7) is sqrt(13) away.
    EXPECT_FALSE(scenario->CanCastMapSpell(0, 5, 8, 5)) << "an unseen enemy";
    enemy->SeenMark = 1;
    EXPECT_TRUE(scenario->CanCastMapSpell(0, 5, 8, 5));
    scenario->MoveObject(scenario->Objects.IndexOf(enemy), 8 * 40 + 20, 7 * 40 + 20);
    EXPECT_FALSE(scenario->CanCastMapSpell(0, 5, 8, 7)) << "out of reach";
    EXPECT_FALSE(scenario->CanCastMapSpell(0, 5, 5, 8)) << "a neutral group is no enemy";
    EXPECT_FALSE(scenario->CanCastMapSpell(0, 6, 8, 5)) << "an unknown spell";
    // Spell 33 goes anywhere, whatever its targets and the distance.
    EXPECT_TRUE(scenario->CanCastMapSpell(0, 33, 15, 15));
}

TEST_F(ObjectManagement, SpellNoticesGoOnceToEachPlayerWhoSeesTheSquare) {
    Player(kHuman)->Fog->Cells[scenario->CellIndex(4, 4)] = kFogVisible;
    Player(kHuman)->Fog->Cells[scenario->CellIndex(5, 5)] = kFogVisible;
    Player(kEnemy)->Fog->Cells[scenario->CellIndex(9, 9)] = kFogVisible;
    scenario->NotifyNearbyPlayers(1, 7, 1234, 2, 3, 5, 5);
    TNotification* note = Player(kHuman)->PopNotification();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Kind, nkSpellSeen);
    EXPECT_EQ(note->Column, 2);
    EXPECT_EQ(note->Row, 3);
    EXPECT_EQ(note->UnitID, 1234);
    EXPECT_EQ(note->Parameter, 7);
    delete note;
    EXPECT_EQ(Player(kHuman)->PopNotification(), nullptr);
    EXPECT_EQ(Player(kEnemy)->PopNotification(), nullptr);
    EXPECT_EQ(Player(kNeutral)->PopNotification(), nullptr);
}

}  // namespace
