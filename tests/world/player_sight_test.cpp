// A player's selection, whether it is present in a city, which cells it sees, and the kinds of
// units it has met.
#include <gtest/gtest.h>

#include "world/fog.h"
#include "world/support/city_fixture.h"

using namespace GameData;
using CityTest::CityFixture;

namespace {

// A group that counts how often it is selected and deselected.
class CountingGroup : public TGroup {
public:
    using TGroup::TGroup;
    int selects = 0, deselects = 0;
    void Select() override {
        ++selects;
        TGroup::Select();
    }
    void Deselect() override {
        ++deselects;
        TGroup::Deselect();
    }
};

class Sight : public CityFixture {
protected:
    CountingGroup* Group(uint8_t player, int column, int row) {
        auto* g = new CountingGroup(scenario.get());
        g->PlayerIndex = player;
        g->X = int16_t(40 * column + 20);
        g->Y = int16_t(40 * row + 20);
        scenario->AddObject(g);
        g->AddUnit(NewUnit(3000 + scenario->Units.Count(), player), false, false, false);
        return g;
    }
    void Visible(TPlayer& p, int column, int row) {
        p.Fog->Width = scenario->Width;
        p.Fog->Height = scenario->Height;
        p.Fog->Cells.resize(size_t(scenario->Width) * scenario->Height, kFogUnexplored);
        p.Fog->Cells[size_t(row * scenario->Width + column)] = kFogVisible;
    }
};

}  // namespace

TEST_F(Sight, SelectingAgainRecomputesTheRangeWithoutDeselecting) {
    TPlayer& p = P(1);
    CountingGroup* g = Group(1, 3, 3);
    p.SelectObject(g);
    EXPECT_EQ(g->selects, 1);
    EXPECT_EQ(scenario->RangeLayer[size_t(scenario->CellIndex(3, 3))], 0) << "the range starts at the group";

    std::fill(scenario->RangeLayer.begin(), scenario->RangeLayer.end(), uint8_t(kRangeUnreachable));
    p.SelectObject(g);
    EXPECT_EQ(g->selects, 1);
    EXPECT_EQ(g->deselects, 0);
    EXPECT_EQ(scenario->RangeLayer[size_t(scenario->CellIndex(3, 3))], 0);

    CountingGroup* other = Group(1, 8, 8);
    p.SelectObject(other);
    EXPECT_EQ(g->deselects, 1);
    EXPECT_EQ(other->selects, 1);
    EXPECT_EQ(p.GetSelectedGroup(), other);
    p.SelectObject(nullptr);
    EXPECT_EQ(other->deselects, 1);
    EXPECT_EQ(p.SelectedObject, nullptr);
    EXPECT_EQ(p.GetActiveGroup(), nullptr);
}

TEST_F(Sight, APlayerIsPresentInACityItOwnsOrBefriendsOrHasUnitsIn) {
    P(2).Relations[1] = kRelationEnemy;
    EXPECT_TRUE(P(1).IsPresentInCity(city));
    EXPECT_FALSE(P(2).IsPresentInCity(city));
    P(3).Relations[1] = kRelationFriend;
    EXPECT_TRUE(P(3).IsPresentInCity(city));

    // One of its own units inside an enemy city.
    TUnit* spy = Inside(2001, 2);
    EXPECT_TRUE(P(2).IsPresentInCity(city));
    city->RemoveUnitInside(spy, false, false);
    EXPECT_FALSE(P(2).IsPresentInCity(city));
    city->StandingGroup->AddUnit(spy, false, false, false);
    EXPECT_TRUE(P(2).IsPresentInCity(city));
    EXPECT_FALSE(P(4).IsPresentInCity(nullptr));
}

TEST_F(Sight, CellsAreVisibleOnlyWhileTheFogShowsThem) {
    TPlayer& p = P(1);
    EXPECT_FALSE(p.IsCellVisible(2, 2)) << "a fog that knows no cells";
    Visible(p, 2, 2);
    p.Fog->Cells[size_t(scenario->CellIndex(3, 2))] = kFogExplored;
    EXPECT_TRUE(p.IsCellVisible(2, 2));
    EXPECT_FALSE(p.IsCellVisible(3, 2)) << "explored is not visible";
    EXPECT_FALSE(p.IsCellVisible(-1, 2));
    EXPECT_FALSE(p.IsCellVisible(16, 2));
}

TEST_F(Sight, TheBestiaryRemembersEachKindOnceAndOnlyForALocalHuman) {
    TPlayer& p = P(1);
    Group(2, 4, 4);
    Group(2, 4, 4)->AddUnit(NewUnit(3100, 2, 50, CityTest::kCreature), false, false, false);
    Inside(3200, 3, CityTest::kHeroKind);
    NewUnit(3300, 2, 50, CityTest::kHeroKind);  // off the map: never seen

    p.Controller = kControllerComputer;
    p.RecordSeenPrototypes();
    EXPECT_EQ(p.SeenPrototypes.Count(), 0);

    p.Controller = kControllerHuman;
    Visible(p, 4, 4);
    for (const TField& f : city->OwnCells->Cells) p.Fog->Cells[size_t(scenario->CellIndex(f.Column, f.Row))] = kFogExplored;
    p.RecordSeenPrototypes();
    // The scenario's unit list in ID order: the two humans of the groups, the creature, and the
    // hero inside the city, which the player may see.
    ASSERT_EQ(p.SeenPrototypes.Count(), 3);
    EXPECT_EQ(p.SeenPrototypes[0], CityTest::kHuman);
    EXPECT_EQ(p.SeenPrototypes[1], CityTest::kCreature);
    EXPECT_EQ(p.SeenPrototypes[2], CityTest::kHeroKind);
    p.AddSeenPrototype(nullptr);
    TUnit bare;
    p.AddSeenPrototype(&bare);
    EXPECT_EQ(p.SeenPrototypes.Count(), 3);
}
