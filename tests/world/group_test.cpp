// A group's slots, leader, joining rules, split and join, camp cells and its record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/codepage.h"
#include "platform/stream.h"
#include "support/group_world.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;

namespace {

// Calls the methods of a group directly and reads the changed state back, mostly without running a
// tick. A group has three slots, filled from the front with heroes first, and each unit's Owner is
// expected to follow it through adding, removing, splitting, joining and loading. The split marks
// choose the units that stay behind, and so also whose points count for a walk. Splitting adds a
// group to the scenario's objects and joining takes one away, which the tests check by counting.
class Group : public GroupWorld {};

TEST_F(Group, SlotsStayCompactWithHeroesFirstAndAFourthUnitRefused) {
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TUnit* hero = NewUnit(100, true);
    // The hero is passed last but lands in slot 0, and the two others move back in their old
    // order.
    TGroup* group = NewGroup(3, 3, kHuman, {a, b, hero});
    EXPECT_EQ(group->Units[0], hero);
    EXPECT_EQ(group->Units[1], a);
    EXPECT_EQ(group->Units[2], b);
    EXPECT_EQ(hero->Owner, group);
    TUnit* extra = NewUnit();
    try {
        // The refusal is an exception and must change nothing: the count stays 3 and the extra
        // unit stays without an owner.
        group->AddUnit(extra, false, false, false);
        ADD_FAILURE() << "a fourth unit was taken";
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Maximum number of units in group reached.");
    }
    EXPECT_EQ(group->GetUnitCount(), 3);
    EXPECT_EQ(extra->Owner, nullptr);
    // Removing a unit that is not in the group is allowed and does nothing.
    group->RemoveUnitByPointer(extra, false, false);
    EXPECT_EQ(group->GetUnitCount(), 3);
    // The later units close the gap and the last slot becomes null. The removed unit still exists,
    // but has no owner.
    group->RemoveUnit(0, false, false);
    EXPECT_EQ(group->Units[0], a);
    EXPECT_EQ(group->Units[1], b);
    EXPECT_EQ(group->Units[2], nullptr);
    EXPECT_EQ(hero->Owner, nullptr);
}

// The name shown over a group is kept from tick to tick and built anew as soon as anything it
// shows changes: the viewer or its relation to the owner, the units, their names and levels.
TEST_F(Group, ItsShownNameFollowsEveryChangeOfWhatItShows) {
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TGroup* group = NewGroup(3, 3, kEnemy, {a, b});
    scenario->ViewingPlayer = Player(kHuman);
    // The suffix is taken from one unit and used for the others too, so it relies on NewUnit
    // giving them all the same level.
    const std::string level = " (" + std::to_string(a->Stats.Level) + ")";
    struct Step {
        const char* what;
        // Each change runs only when its step is reached, and the steps build on one another, so
        // their order matters.
        std::function<void()> change;
        std::string shown;
    };
    const Step steps[] = {
        {"first tick", [] {}, "Nepriateľská skupina:\nUnit" + level + ", Unit" + level},
        {"a quiet tick", [] {}, "Nepriateľská skupina:\nUnit" + level + ", Unit" + level},
        {"a name", [&] { a->Name = "Jano"; }, "Nepriateľská skupina:\nJano" + level + ", Unit" + level},
        {"a level", [&] { b->Stats.Level = 7; }, "Nepriateľská skupina:\nJano" + level + ", Unit (7)"},
        {"a unit fewer", [&] { group->RemoveUnitByPointer(a, false, false); }, "Nepriateľská skupina:\nUnit (7)"},
        {"a unit more", [&] { group->AddUnit(NewUnit(), false, false, false); },
         "Nepriateľská skupina:\nUnit (7), Unit" + level},
        {"the relation", [&] { Player(kHuman)->Relations[kEnemy] = kRelationFriend; },
         "Priateľská skupina:\nUnit (7), Unit" + level},
        {"the viewer", [&] { scenario->ViewingPlayer = Player(kEnemy); }, "Tvoja skupina:\nUnit (7), Unit" + level},
        {"no viewer", [&] { scenario->ViewingPlayer = nullptr; }, "Skupina:\nUnit (7), Unit" + level},
    };
    for (const Step& step : steps) {
        step.change();
        // The name is brought up to date by the tick, not by the change itself.
        Tick();
        // The expected text is written in UTF-8, while the group keeps its name in code page 1250.
        EXPECT_EQ(group->DisplayName, Platform::Utf8ToCp1250(step.shown)) << step.what;
    }
}

TEST_F(Group, LeaderIsTheLastHeroElseTheFirstElseTheLastLiving) {
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TUnit* c = NewUnit();
    TGroup* group = NewGroup(3, 3, kHuman, {a, b, c});
    EXPECT_EQ(group->GetLeader(), a);
    a->BaseStats.HitPoints.Value = 0;
    // The base value alone is not enough; the stats are recalculated so that the unit counts as
    // dead.
    a->RecalcStats(false);
    // With the first unit dead and no hero, the choice jumps to the last living unit, c, and not
    // to the next one, b.
    EXPECT_EQ(group->GetLeader(), c);
    c->Hero = 1;
    EXPECT_EQ(group->GetLeader(), c);
    // The vector is spelled out because bare braces could also be read as a points value of zero.
    TGroup* empty = NewGroup(5, 5, kHuman, std::vector<TUnit*>{});
    EXPECT_EQ(empty->GetLeader(), nullptr);
    EXPECT_TRUE(empty->IsDead());
}

TEST_F(Group, JoinAndAddAnswerWithTheirCodes) {
    TGroup* two = NewGroup(3, 3, kHuman, {NewUnit(), NewUnit()});
    TGroup* one = NewGroup(4, 3, kHuman, {NewUnit()});
    TGroup* heroic = NewGroup(5, 3, kHuman, {NewUnit(100, true)});
    // The answers are codes: 0 means yes, 1 is given for a group joining itself or for a full
    // group, 2 for a second hero. Here 1 + 2 units just fill the three slots.
    EXPECT_EQ(one->CanJoin(two), 0);
    EXPECT_EQ(two->CanJoin(two), 1);
    EXPECT_EQ(heroic->CanJoin(one), 0);
    one->Units[0]->Hero = 1;
    EXPECT_EQ(heroic->CanJoin(one), 2);
    // Only the units that walk count when the marks are mixed.
    two->SplitMarks[0] = 1;
    EXPECT_EQ(two->CanJoin(one), 0);
    EXPECT_EQ(two->CanAddUnit(NewUnit()), 0);
    EXPECT_EQ(one->CanAddUnit(NewUnit(100, true)), 2);
    TGroup* full = NewGroup(6, 3, kHuman, {NewUnit(), NewUnit(), NewUnit()});
    EXPECT_EQ(full->CanAddUnit(NewUnit()), 1);
}

TEST_F(Group, ActionPointsCountTheUnmarkedUnits) {
    TGroup* group = NewGroup(3, 3, kHuman, {NewUnit(30), NewUnit(20), NewUnit(40)});
    // A group can spend only what its poorest walking unit has: the least of 30, 20 and 40 is 20,
    // while the total is 90.
    EXPECT_EQ(group->GetActionPoints(), 20);
    EXPECT_EQ(group->GetTotalActionPoints(), 90);
    group->SplitMarks[1] = 1;
    // Marking the unit with 20 leaves 30 and 40, so the least is now 30.
    EXPECT_EQ(group->GetActionPoints(), 30);
    group->SplitMarks[0] = group->SplitMarks[2] = 1;
    // With every unit marked nobody walks, and -1 tells this apart from units that have 0 points.
    EXPECT_EQ(group->GetActionPoints(), -1);
}

TEST_F(Group, CampVariantIsLargeForGolemsAndOtherwiseDrawn) {
    TGroup* plain = NewGroup(3, 3, kHuman, {NewUnit()});
    EXPECT_GE(plain->CampVariant, 0);
    EXPECT_LE(plain->CampVariant, 3);
    // One golem is enough for the large camp, even behind another unit.
    TGroup* golems = NewGroup(5, 3, kHuman, {NewUnit(), NewUnit(100, false, GroupTest::kGolem)});
    EXPECT_EQ(golems->CampVariant, 4);
}

TEST_F(Group, SplitLeavesTheMarkedUnitsInTheCamp) {
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TUnit* c = NewUnit();
    TGroup* group = NewGroup(5, 5, kHuman, {a, b, c});
    // The state is set directly, which skips the points and ticks that unfolding would take.
    group->DeploymentState = kDeploymentCamp;
    group->Split();
    EXPECT_EQ(scenario->Objects.Count(), 1) << "unmarked: nothing to split";
    // Slots 0 and 2 stay in the camp and close up there as a, c; b moves up to slot 0 of the old
    // group, which is packed again.
    group->SplitMarks[0] = group->SplitMarks[2] = 1;
    group->Split();
    ASSERT_EQ(scenario->Objects.Count(), 2);
    TGroup* camp = static_cast<TGroup*>(a->Owner);
    ASSERT_NE(camp, group);
    EXPECT_EQ(camp->Units[0], a);
    EXPECT_EQ(camp->Units[1], c);
    EXPECT_EQ(camp->DeploymentState, kDeploymentCamp);
    EXPECT_EQ(camp->X, group->X);
    EXPECT_EQ(group->Units[0], b);
    EXPECT_EQ(group->GetUnitCount(), 1);
    EXPECT_EQ(group->DeploymentState, kDeploymentPacked);
    EXPECT_FALSE(group->HasMixedMarks());
    // Units are moved and not copied, so the scenario still has three.
    EXPECT_EQ(scenario->Units.Count(), 3);
}

TEST_F(Group, JoinPutsTheOthersUnitsFirstAndDeletesIt) {
    TUnit* mover = NewUnit();
    TUnit* x = NewUnit();
    TUnit* y = NewUnit();
    TGroup* group = NewGroup(3, 3, kHuman, {mover});
    TGroup* other = NewGroup(4, 3, kHuman, {x, y});
    // A facing set by hand shows that the merged group takes over the facing of the one it joined.
    other->Facing = 6;
    // The other group is deleted here, so only its units may be used afterwards.
    group->Join(other);
    ASSERT_EQ(scenario->Objects.Count(), 1);
    EXPECT_EQ(group->Units[0], x);
    EXPECT_EQ(group->Units[1], y);
    EXPECT_EQ(group->Units[2], mover);
    EXPECT_EQ(x->Owner, group);
    EXPECT_EQ(group->Facing, 6);
    TGroup* pair = NewGroup(6, 3, kHuman, {NewUnit(), NewUnit()});
    TGroup* pair2 = NewGroup(7, 3, kHuman, {NewUnit(), NewUnit()});
    pair->Join(pair2);
    // Four units do not fit three slots, so both pairs remain beside the group merged before:
    // three objects.
    EXPECT_EQ(scenario->Objects.Count(), 3) << "2 + 2 does not join";
}

TEST_F(Group, CampsClaimNineCellsAndNeedFreeFlatGround) {
    // Camps stand on ground that costs at most 9.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) SetCost(c, r, 9);
    TGroup* group = NewGroup(5, 5, kHuman);
    EXPECT_TRUE(group->CanUnfold());
    EXPECT_FALSE(group->IsCellTaken(5, 5)) << "a packed group does not find itself";
    group->DeploymentState = kDeploymentCamp;
    // The cells are entered anew after the change of state, so that (4, 6) and (6, 4), two corners
    // of the nine, lead to the camp.
    scenario->RebuildOccupancy();
    EXPECT_EQ(scenario->FindGroupAt(4, 6, nullptr), group);
    // Once it is a camp, the group does find itself on its own cell.
    EXPECT_TRUE(group->IsCellTaken(5, 5));
    EXPECT_EQ(scenario->Occupancy[scenario->CellIndex(6, 4)], group);
    group->DeploymentState = kDeploymentPacked;
    SetCost(6, 6, 12);
    EXPECT_FALSE(group->CanUnfold());
    // Each obstacle is put back before the next, so that every refusal has one cause.
    SetCost(6, 6, 9);
    EXPECT_TRUE(group->CanUnfold());
    SetHeight(4, 4, 10);
    EXPECT_FALSE(group->CanUnfold());
    SetHeight(4, 4, 0);
    NewGroup(4, 5, kEnemy);
    EXPECT_FALSE(group->CanUnfold());
    // A camp on column 0 would need cells in column -1, off the map.
    TGroup* edge = NewGroup(0, 9, kHuman);
    EXPECT_FALSE(edge->CanUnfold());
}

TEST_F(Group, RecordRoundTripsAndRejectsWhatItCannotHold) {
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TGroup* group = NewGroup(5, 5, kHuman, {a, b});
    group->Facing = 3;
    group->DeploymentState = kDeploymentCamp;
    group->CampVariant = 2;
    group->StopCell = {7, 8};
    group->PathIndex = 12;
    Platform::MemoryStream out;
    group->SaveToStream(out);
    // The fixed part is 71 bytes and each unit adds a 4-byte ID, so two units make 79.
    EXPECT_EQ(out.Bytes().size(), 71u + 4 * 2);
    TGroup copy(scenario.get());
    // Writing left the position at the end, so the stream is rewound before reading.
    out.SetPosition(0);
    copy.LoadFromStream(out);
    EXPECT_EQ(copy.Facing, 3);
    // The record holds unit IDs that are looked up in the scenario, so the copy points to the same
    // units and becomes their owner.
    EXPECT_EQ(copy.Units[0], a);
    EXPECT_EQ(copy.Units[1], b);
    EXPECT_EQ(copy.DeploymentState, kDeploymentCamp);
    EXPECT_EQ(copy.CampVariant, 2);
    EXPECT_EQ(copy.StopCell.Row, 8);
    EXPECT_EQ(copy.PathIndex, 12);
    EXPECT_EQ(a->Owner, &copy);
    // Offsets from the start of the group's own fields (after the 12-byte object record).
    struct Bad {
        // Fields behind the unit IDs move with the number of units, so these offsets hold for two
        // units only. The camp variant comes last: 12 + 63 + 4 = 79 bytes.
        int offset;
        int size;
        int32_t value;
        const char* message;
    } bad[] = {
        {0, 1, 8, "Invalid data."},                                // facing
        {2, 4, 4, "Invalid data."},                                // unit count
        {6, 4, 424242, "Object with given ID not found (424242)."}, // unit ID
        {22, 1, 9, "Invalid data."},                                // state
        {45, 2, 300, "Invalid data."},                              // path index
        {63, 4, 5, "Invalid data."},                                // camp variant
    };
    for (const Bad& b : bad) {
        // Each round saves a whole record anew, so just one field is bad at a time.
        Platform::MemoryStream stream;
        group->SaveToStream(stream);
        stream.SetPosition(12 + b.offset);
        // Only the first bytes of the value are written, which are its low bytes on a
        // little-endian machine: 300 in two bytes becomes 2C 01.
        stream.WriteBuffer(&b.value, b.size);
        stream.SetPosition(0);
        TGroup broken(scenario.get());
        try {
            broken.LoadFromStream(stream);
            ADD_FAILURE() << "accepted a bad field at " << b.offset;
        } catch (const Platform::Exception& e) {
            EXPECT_STREQ(e.what(), b.message) << "offset " << b.offset;
        }
    }
}

}  // namespace
