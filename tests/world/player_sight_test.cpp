// A player's selection, whether it is present in a city, which cells it sees, the kinds of units
// it has met, the discovery pass that marks what came into view, and what it sees and has drawn.
#include <gtest/gtest.h>

#include <vector>

#include "world/conversation.h"
#include "world/decoration.h"
#include "world/fog.h"
#include "world/support/city_fixture.h"

using namespace GameData;
using CityTest::CityFixture;

namespace {

// A group that counts how often it is selected and deselected.
class CountingGroup : public TGroup {
public:
    using TGroup::TGroup;
    // The counters go up before the base method runs, so the group still behaves as a real one
    // while a test can tell a fresh selection from a repeated one.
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
    // Puts the group in the middle of its cell, column 3 giving X = 140, and adds it to the
    // scenario before it receives its unit.
    CountingGroup* Group(uint8_t player, int column, int row) {
        auto* g = new CountingGroup(scenario.get());
        g->PlayerIndex = player;
        g->X = int16_t(40 * column + 20);
        g->Y = int16_t(40 * row + 20);
        scenario->AddObject(g);
        // The ID is built from the number of units so far, which keeps it distinct while units are
        // only added. Tests that name their own IDs start at 3100 to stay clear of these.
        g->AddUnit(NewUnit(3000 + scenario->Units.Count(), player), false, false, false);
        return g;
    }
    // Sizes the fog to the map on first use. On a fog of the right size resize changes nothing, so
    // repeated calls add visible cells and keep the earlier ones.
    void Visible(TPlayer& p, int column, int row) {
        p.Fog->Width = scenario->Width;
        p.Fog->Height = scenario->Height;
        p.Fog->Cells.resize(size_t(scenario->Width) * scenario->Height, kFogUnexplored);
        p.Fog->Cells[size_t(row * scenario->Width + column)] = kFogVisible;
    }
    // One cell's state; a fog that knows no cells gets them all unexplored first.
    void SetFog(TPlayer& p, int column, int row, uint8_t state) {
        // Visible is borrowed here for sizing the fog. It also marks the cell visible, which is
        // taken back before the wanted state is written.
        if (p.Fog->Cells.empty()) {
            Visible(p, column, row);
            p.Fog->Cells[size_t(scenario->CellIndex(column, row))] = kFogUnexplored;
        }
        p.Fog->Cells[size_t(scenario->CellIndex(column, row))] = state;
    }
    // Indexes the fog directly, so the fog must have been sized by Visible or SetFog before.
    uint8_t FogAt(TPlayer& p, int column, int row) { return p.Fog->Cells[size_t(scenario->CellIndex(column, row))]; }
    // A conversation that the player's trigger of the type and key queues.
    TConversation* Talk(int32_t id, int32_t type, int32_t key, int player) {
        // The tests use type 1 with a unit's ID, 3 with a city's and 5 with an area's.
        // TargetPlayers is a bit mask: player 2 gives 4.
        auto* c = new TConversation();
        c->ID = id;
        c->OwnerType = type;
        c->OwnerID = key;
        c->TargetPlayers = uint16_t(1u << player);
        scenario->Conversations.Add(c);
        return c;
    }
    // Popping empties the queue, so a second call returns just what was queued since the first.
    std::vector<TConversation*> Queued() {
        std::vector<TConversation*> out;
        while (TConversation* c = scenario->PopConversation()) out.push_back(c);
        return out;
    }
    TCorpse* Corpse(int column, int row) {
        auto* c = new TCorpse(scenario.get());
        c->X = int16_t(40 * column + 20);
        c->Y = int16_t(40 * row + 20);
        scenario->AddObject(c);
        return c;
    }
};

}  // namespace

TEST_F(Sight, SelectingAgainRecomputesTheRangeWithoutDeselecting) {
    TPlayer& p = P(1);
    CountingGroup* g = Group(1, 3, 3);
    p.SelectObject(g);
    EXPECT_EQ(g->selects, 1);
    EXPECT_EQ(scenario->RangeLayer[size_t(scenario->CellIndex(3, 3))], 0) << "the range starts at the group";

    // The layer is wiped to make the recomputation visible: without it the 0 from the first
    // selection would still stand there and the last check would prove nothing.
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
    // Selecting nothing still deselects the old group, and afterwards both the selected object and
    // the active group are null.
    p.SelectObject(nullptr);
    EXPECT_EQ(other->deselects, 1);
    EXPECT_EQ(p.SelectedObject, nullptr);
    EXPECT_EQ(p.GetActiveGroup(), nullptr);
}

TEST_F(Sight, APlayerIsPresentInACityItOwnsOrBefriendsOrHasUnitsIn) {
    // An enemy relation is set so that player 2 has no claim to the city through friendship; what
    // changes the answer further down is its unit alone.
    P(2).Relations[1] = kRelationEnemy;
    EXPECT_TRUE(P(1).IsPresentInCity(city));
    EXPECT_FALSE(P(2).IsPresentInCity(city));
    P(3).Relations[1] = kRelationFriend;
    EXPECT_TRUE(P(3).IsPresentInCity(city));

    // One of its own units inside an enemy city.
    TUnit* spy = Inside(2001, 2);
    EXPECT_TRUE(P(2).IsPresentInCity(city));
    // The unit outlives its removal, so the same one can go into the standing group next. A unit
    // there counts as presence just like one inside.
    city->RemoveUnitInside(spy, false, false);
    EXPECT_FALSE(P(2).IsPresentInCity(city));
    city->StandingGroup->AddUnit(spy, false, false, false);
    EXPECT_TRUE(P(2).IsPresentInCity(city));
    // A null city is a valid question and the answer is no.
    EXPECT_FALSE(P(4).IsPresentInCity(nullptr));
}

TEST_F(Sight, CellsAreVisibleOnlyWhileTheFogShowsThem) {
    TPlayer& p = P(1);
    // Before its first sizing the fog has an empty cell list, and the query must answer false
    // without indexing into it.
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

    // The same objects are on the map in both passes, so the empty list comes from the controller
    // alone.
    p.Controller = kControllerComputer;
    p.RecordSeenPrototypes();
    EXPECT_EQ(p.SeenPrototypes.Count(), 0);

    p.Controller = kControllerHuman;
    Visible(p, 4, 4);
    // Explored cells are enough here: a city counts as seen once none of its cells is unexplored,
    // and with it the hero inside. A foreign group would need a visible cell.
    for (const TField& f : city->OwnCells->Cells) p.Fog->Cells[size_t(scenario->CellIndex(f.Column, f.Row))] = kFogExplored;
    p.RecordSeenPrototypes();
    // The scenario's unit list in ID order: the two humans of the groups, the creature, and the
    // hero inside the city, which the player may see.
    ASSERT_EQ(p.SeenPrototypes.Count(), 3);
    EXPECT_EQ(p.SeenPrototypes[0], CityTest::kHuman);
    EXPECT_EQ(p.SeenPrototypes[1], CityTest::kCreature);
    EXPECT_EQ(p.SeenPrototypes[2], CityTest::kHeroKind);
    // Neither a null unit nor one that was given no prototype adds an entry, so the count stays at
    // 3.
    p.AddSeenPrototype(nullptr);
    TUnit bare;
    p.AddSeenPrototype(&bare);
    EXPECT_EQ(p.SeenPrototypes.Count(), 3);
}

TEST_F(Sight, TheDiscoveryPassMarksWhatCameIntoViewFiresItsTriggersAndTellsThePlayerAndItsFriends) {
    TPlayer& p = P(2);
    p.Relations[3] = kRelationFriend;
    p.Relations[4] = kRelationEnemy;
    // The hero has the higher ID and is listed second, so the order of the queue checked below
    // cannot come from IDs or from the order of creation.
    TGroup* stranger = NewGroup(1, 9, 9, {NewUnit(3001, 1), NewUnit(3002, 1, 50, CityTest::kHeroKind)});
    TGroup* far = NewGroup(3, 12, 12, {NewUnit(3003, 3)});
    TGroup* own = NewGroup(2, 2, 12, {NewUnit(3004, 2)});
    TCorpse* seenCorpse = Corpse(10, 10);
    TCorpse* hiddenCorpse = Corpse(13, 13);
    auto* area = new TArea();
    area->ID = 500;
    area->AddCell(9, 9);
    scenario->Areas.Add(area);
    Visible(p, 9, 9);
    // The city covers (4, 5), (5, 5) and (6, 5). Just the first is in view, which lets the test
    // see the other two being explored by the pass.
    SetFog(p, 4, 5, kFogVisible);  // one cell of the city
    SetFog(p, 12, 12, kFogExplored);
    SetFog(p, 2, 12, kFogVisible);
    SetFog(p, 10, 10, kFogVisible);
    TConversation* place = Talk(1, 3, city->ID, 2);
    TConversation* field = Talk(2, 5, 500, 2);
    // The hero leads its group: its trigger fires first.
    TConversation* hero = Talk(3, 1, 3002, 2);
    TConversation* soldier = Talk(4, 1, 3001, 2);
    Talk(5, 1, 3003, 2);
    Talk(6, 1, 3004, 2);
    // Its key is a unit that does come into view, so the target player is the one reason for it to
    // stay out of the queue.
    Talk(7, 1, 3001, 1);  // another player's

    p.UpdateDiscoveries(true);
    EXPECT_EQ(stranger->SeenMark, 1);
    EXPECT_EQ(far->SeenMark, 0) << "explored is not visible";
    EXPECT_EQ(own->SeenMark, 0) << "the player's own groups are not discovered";
    EXPECT_EQ(seenCorpse->SeenMark, 1);
    EXPECT_EQ(hiddenCorpse->SeenMark, 0);
    // The whole city is explored once a cell of it is in view; the seen cell stays visible.
    EXPECT_EQ(FogAt(p, 4, 5), kFogVisible);
    EXPECT_EQ(FogAt(p, 5, 5), kFogExplored);
    EXPECT_EQ(FogAt(p, 6, 5), kFogExplored);
    // The conversations of the unit on the explored cell, of the player's own unit and of the
    // other player are missing. The rest come out by kind: city, area, then the units of the
    // group.
    EXPECT_EQ(Queued(), (std::vector<TConversation*>{place, field, hero, soldier}));
    // The group came last: the walk's message names a unit.
    EXPECT_EQ(p.Discovery, 1);
    // The city was discovered in the same pass, but the group handled after it replaced the place
    // flag by the unit flag.
    EXPECT_EQ(p.UnitDiscovered, 1);
    EXPECT_EQ(p.LocationDiscovered, 0);
    // One note per unit, to the player and to its friend only.
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        ASSERT_EQ(P(i).GetNotificationCount(), 2);
        TNotification* first = P(i).GetNotification(0);
        EXPECT_EQ(first->Kind, nkUnitDiscovered);
        EXPECT_EQ(first->Column, 9);
        EXPECT_EQ(first->Row, 9);
        // Compared with the group's own list instead of fixed IDs, because the hero moves to the
        // front when it leads.
        EXPECT_EQ(first->UnitID, stranger->Units[0]->ID);
        EXPECT_EQ(P(i).GetNotification(1)->UnitID, stranger->Units[1]->ID);
    }
    EXPECT_EQ(P(1).GetNotificationCount(), 0);
    EXPECT_EQ(P(4).GetNotificationCount(), 0);

    // Again: only the area in view fires; what is marked and explored stays quiet.
    p.Discovery = p.UnitDiscovered = 0;
    p.UpdateDiscoveries(true);
    EXPECT_EQ(Queued(), (std::vector<TConversation*>{field}));
    EXPECT_EQ(p.Discovery, 0);
    EXPECT_EQ(P(2).GetNotificationCount(), 2);
}

TEST_F(Sight, ADiscoveryWithoutReportMarksAndFiresButSetsNoFlagAndTellsNobody) {
    // Both rounds run on the same scenario, so fog, flags, conversations, notifications and the
    // stranger of the first round are reset or deleted. Otherwise the city would already be
    // explored and its trigger would stay quiet.
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        TPlayer& p = P(2);
        p.Fog->Cells.clear();
        p.Discovery = p.LocationDiscovered = p.UnitDiscovered = 0;
        SetFog(p, 6, 5, kFogVisible);
        // The bool adds 0 or 1, so the rounds use the units 3010 and 3011.
        TGroup* stranger = NewGroup(1, 9, 9, {NewUnit(3010 + report, 1)});
        SetFog(p, 9, 9, kFogVisible);
        scenario->Conversations.Clear();
        TConversation* place = Talk(1, 3, city->ID, 2);
        TConversation* unit = Talk(2, 1, stranger->Units[0]->ID, 2);
        p.ClearNotifications();
        p.UpdateDiscoveries(report);
        EXPECT_EQ(stranger->SeenMark, 1);
        EXPECT_EQ(Queued(), (std::vector<TConversation*>{place, unit}));
        EXPECT_EQ(p.Discovery, report);
        EXPECT_EQ(p.UnitDiscovered, report);
        // The pass finds a city and a group of one unit, but the single note is for the unit:
        // places leave none.
        EXPECT_EQ(p.GetNotificationCount(), report ? 1 : 0);
        scenario->DeleteObject(stranger, false);
    }
    // Only a place in view: the walk's message names a place.
    TPlayer& p = P(3);
    // Fog is kept per player, so the city is new to player 3 although player 2 has discovered it
    // twice.
    SetFog(p, 5, 5, kFogVisible);
    p.UpdateDiscoveries(true);
    EXPECT_EQ(p.Discovery, 1);
    EXPECT_EQ(p.LocationDiscovered, 1);
    EXPECT_EQ(p.UnitDiscovered, 0);
}

TEST_F(Sight, WhatAPlayerSeesDependsOnTheKindOfObject) {
    TPlayer& p = P(2);
    TGroup* own = NewGroup(2, 1, 1, {NewUnit(3020, 2)});
    TGroup* foreign = NewGroup(1, 3, 3, {NewUnit(3021, 1)});
    TGroup* offMap = NewGroup(1, 3, 3, {NewUnit(3022, 1)});
    offMap->X = -20;
    TCorpse* corpse = Corpse(8, 8);
    auto* drawing = new TDrawing(scenario.get());
    drawing->X = 40 * 10 + 20;
    drawing->Y = 40 * 10 + 20;
    scenario->AddObject(drawing);
    SetFog(p, 0, 0, kFogUnexplored);

    // The rows build on each other: each `set` changes the fog, turn or marks left by the rows
    // before, so their order matters. `seen` is the answer of CanSee, `drawn` that of
    // IsObjectDrawn; they differ for the drawing in the dark.
    struct Row {
        const char* what;
        std::function<void()> set;
        TMapObject* object;
        bool seen, drawn;
    } rows[] = {
        {"own group in the dark", [] {}, own, true, true},
        {"group off the map", [&] { SetFog(p, 0, 0, kFogVisible); }, offMap, false, false},
        {"foreign group on a visible cell", [&] { SetFog(p, 3, 3, kFogVisible); }, foreign, true, true},
        {"foreign group on an explored cell", [&] { SetFog(p, 3, 3, kFogExplored); }, foreign, false, false},
        // The viewing player in its own turn sees only what its discovery pass marked.
        {"unmarked, own turn, visible", [&] {
             SetFog(p, 3, 3, kFogVisible);
             scenario->ViewingPlayer = &p;
             // From here the player views its own turn, so the visible cell no longer suffices and
             // the unset mark hides the group.
             scenario->CurrentPlayerIndex = 2;
         }, foreign, false, false},
        {"marked, own turn, dark", [&] {
             SetFog(p, 3, 3, kFogUnexplored);
             // Stands in for a discovery pass. The mark outlasts the view: the group stays seen on
             // a dark cell until the turn passes to another player.
             foreign->SeenMark = 1;
         }, foreign, true, true},
        {"marked, another's turn, dark", [&] { scenario->CurrentPlayerIndex = 1; }, foreign, false, false},
        {"corpse on a visible cell, unmarked", [&] { SetFog(p, 8, 8, kFogVisible); }, corpse, false, false},
        {"corpse marked, in the dark", [&] {
             SetFog(p, 8, 8, kFogUnexplored);
             // It is another player's turn by now and the cell is dark, yet the corpse is seen:
             // for corpses the mark decides alone, whatever the turn or fog.
             corpse->SeenMark = 1;
         }, corpse, true, true},
        {"city partly explored", [&] {
             SetFog(p, 4, 5, kFogExplored);
             // Two of the city's three cells are known and (6, 5) is still unexplored, which is
             // enough to hide the city. Exploring it in the next row completes the set, with
             // explored and visible cells counting alike.
             SetFog(p, 5, 5, kFogVisible);
         }, city, false, false},
        {"city all explored", [&] { SetFog(p, 6, 5, kFogExplored); }, city, true, true},
        // A visibility area of its own replaces the city's cells.
        {"city by its visibility area", [&] { city->VisibilityArea->AddCell(12, 1); }, city, false, false},
        {"other object in the dark: drawn under the fog", [] {}, drawing, false, true},
        {"other object on a visible cell", [&] { SetFog(p, 10, 10, kFogVisible); }, drawing, true, true},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.set();
        EXPECT_EQ(p.CanSee(r.object), r.seen);
        EXPECT_EQ(p.IsObjectDrawn(r.object), r.drawn);
    }
}

TEST_F(Sight, AGroupWalkingOutOfAnUnfoldedCampIsHiddenWhileItIsCloserThanACell) {
    TPlayer& p = P(2);
    SetFog(p, 0, 0, kFogVisible);
    // With the whole map visible, fog cannot be what hides the walker. The call above was needed
    // to size the cell list first.
    std::fill(p.Fog->Cells.begin(), p.Fog->Cells.end(), uint8_t(kFogVisible));
    TGroup* camp = NewGroup(1, 6, 8, {NewUnit(3030, 1)});
    camp->DeploymentState = kDeploymentCamp;
    TGroup* walker = NewGroup(1, 6, 8, {NewUnit(3031, 1)});
    // dx is the distance from the camp in pixels. A cell is 40 wide, so 39 still hides a walking
    // group and 40 shows it. At distance 0 the state and command decide: an idle group with a walk
    // order is hidden, one without is drawn.
    struct Row {
        int dx;
        uint8_t state, command;
        bool drawn;
    } rows[] = {
        {39, kGroupWalking, kGroupCommandNone, false},
        {40, kGroupWalking, kGroupCommandNone, true},
        {0, kGroupIdle, kGroupCommandWalk, false},  // about to walk
        {0, kGroupIdle, kGroupCommandNone, true},
        {0, kGroupTurning, kGroupCommandNone, true},
        {0, kGroupTurningInPlace, kGroupCommandNone, true},
        {20, kGroupTurningFirstStep, kGroupCommandNone, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "dx " << r.dx << " state " << int(r.state) << " command " << int(r.command));
        walker->X = int16_t(camp->X + r.dx);
        walker->State = r.state;
        walker->Command = r.command;
        EXPECT_EQ(p.IsObjectDrawn(walker), r.drawn);
        // Hiding concerns the drawing alone; the player can see the group in every row.
        EXPECT_TRUE(p.CanSee(walker));
    }
    // A folded camp hides nothing.
    camp->DeploymentState = kDeploymentPacked;
    // Distance 0 while walking would be hidden beside an unfolded camp, so being drawn here is due
    // to the camp's state.
    walker->X = camp->X;
    walker->State = kGroupWalking;
    EXPECT_TRUE(p.IsObjectDrawn(walker));
}
