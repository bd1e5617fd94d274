// Orders and their answers: what answers at once, what the walk answers later, and the stops
// that the points to spend decide before the walk begins.
#include <gtest/gtest.h>

#include "world/conversation.h"
#include "support/group_world.h"
#include "world/city.h"
#include "world/location.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;

namespace {

// Gives orders to groups on a small map and checks the answer that the owning player receives. A
// test reads that answer right after the order when no walk is needed, and otherwise runs
// TickUntilAnswered first. Where one test gives several orders, TakePosted clears the old answer
// in between, so that it cannot pass for the next one. Fights are switched on for every test here,
// and a step onto a plain neighbouring cell costs 10 points, which the expected end columns and
// remaining points rest on.
class Orders : public GroupWorld {
protected:
    // The base set-up goes first, because the flag is written to the scenario that the test will
    // then use.
    void SetUp() override {
        GroupWorld::SetUp();
        scenario->FightRunning = true;
    }
};

TEST_F(Orders, OrdersThatCannotOrNeedNotWalkAnswerAtOnce) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*prepare)(TGroup&);
        int column, row;
        int32_t answer;
    } cases[] = {
        {"own cell", [](TGroup&) {}, 5, 5, arDone},
        {"camp", [](TGroup& g) { g.DeploymentState = kDeploymentCamp; }, 7, 5, arCampInTheWay},
        {"engaged", [](TGroup& g) { g.Engagement = 1; }, 7, 5, arBlocked},
        {"in a fight", [](TGroup& g) { g.InFight = 1; }, 7, 5, arBlocked},
        {"walled in", [](TGroup&) {}, 12, 12, arCannotGo},
    };
    for (const Case& c : cases) {
        // A new map for each case keeps the groups and states of earlier cases out of the way.
        MakeMap(16, 16);
        // Column 10 costs 255 in all 16 rows, a wall without a gap, so (12, 12) cannot be reached
        // from (5, 5).
        for (int r = 0; r < 16; ++r) SetCost(10, r, 255);
        TGroup* group = NewGroup(5, 5, kHuman);
        c.prepare(*group);
        group->MoveTo(c.column, c.row, true, 0);
        // No tick has run yet, so an order that started a walk instead of answering would fail
        // here.
        EXPECT_EQ(PostedResult(kHuman), c.answer) << c.name;
        EXPECT_EQ(group->Command, kGroupCommandNone) << c.name;
        EXPECT_EQ(group->Column(), 5) << c.name;
    }
}

TEST_F(Orders, AMarkedUnitKeepsTheCampAndTheOthersWalk) {
    TUnit* stays = NewUnit();
    TUnit* walks = NewUnit();
    TGroup* group = NewGroup(5, 5, kHuman, {stays, walks});
    group->DeploymentState = kDeploymentCamp;
    // With one of two units marked the camp no longer stops the order: the group splits, where an
    // unmarked camp answers arCampInTheWay.
    group->SplitMarks[0] = 1;
    group->MoveTo(9, 5, true, 0);
    ASSERT_GT(TickUntilAnswered(kHuman), 0);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    // The walking unit stays in the group object that got the order; it is the marked unit that
    // ends up in another group, on the old cell.
    EXPECT_EQ(walks->Owner, group);
    EXPECT_EQ(group->Column(), 9);
    auto* camp = static_cast<TGroup*>(stays->Owner);
    ASSERT_NE(camp, group);
    EXPECT_EQ(camp->Column(), 5);
    EXPECT_EQ(camp->DeploymentState, kDeploymentCamp);
}

TEST_F(Orders, AWalkThatRunsOutOfPointsEndsOnTheLastFreeCellItCanPay) {
    // 35 points: three straight cells. The third is held, so the walk ends on the second.
    TGroup* group = NewGroup(2, 5, kHuman, 35);
    // This group holds column 5, the third cell of the way, so column 4 is the last one that is
    // both free and payable.
    NewGroup(5, 5, kHuman);
    group->MoveTo(9, 5, true, 0);
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    EXPECT_EQ(group->Column(), 4);
    EXPECT_EQ(Player(kHuman)->WalkStoppedShort, 1);
    // Points kept back shorten the walk the same way.
    TakePosted(kHuman);
    TGroup* keeper = NewGroup(2, 8, kHuman, 50);
    // Of 50 points 25 must remain. Two cells leave 30, a third would leave 20, so the walk ends on
    // column 4.
    keeper->MoveTo(9, 8, true, 25);
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    EXPECT_EQ(keeper->Column(), 4);
    EXPECT_EQ(keeper->GetActionPoints(), 30);
}

TEST_F(Orders, AGroupThatCanPayEntersTheBuildingOnArrival) {
    TGroup* rich = NewGroup(2, 8, kHuman, 50);
    auto* other = new TBuilding(scenario.get());
    other->EntryCells->AddCell(4, 8);
    scenario->AddObject(other);
    rich->MoveToLocation(other, 0, true);
    TickUntilAnswered(kHuman);
    // Arriving with enough points posts a message of its own kind instead of a result, with the
    // building's ID as its first argument.
    EXPECT_EQ(Posted(kHuman).Kind, paEnterBuilding);
    EXPECT_EQ(Posted(kHuman).Args[0], other->ID);
}

TEST_F(Orders, AGroupThatCannotPayTheEntryStopsOnTheEntryCell) {
    // 22 points reach the entry cell two steps away (20) but leave 2 of the 3 that entering costs;
    // 23 pay both. A third group walks on a point more than the way needs and enters too.
    struct Case {
        int16_t points;
        int32_t kind, result;
    } cases[] = {{22, paResult, arNoActionPoints}, {23, paEnterBuilding, 0}, {30, paEnterBuilding, 0}};
    for (const Case& c : cases) {
        MakeMap(16, 16);
        TGroup* group = NewGroup(2, 8, kHuman, c.points);
        auto* building = new TBuilding(scenario.get());
        building->OwnCells->AddCell(5, 8);
        building->EntryCells->AddCell(4, 8);
        scenario->AddObject(building);
        group->MoveToLocation(building, 0, true);
        ASSERT_GT(TickUntilAnswered(kHuman), 0) << c.points;
        EXPECT_EQ(Posted(kHuman).Kind, c.kind) << c.points;
        // Only a paResult message is compared with the result column; the 0 in the other rows is a
        // filler.
        if (c.kind == paResult) {
            EXPECT_EQ(PostedResult(kHuman), c.result) << c.points;
        }
        EXPECT_EQ(group->Column(), 4) << c.points;
        // Only the walk is paid when the message comes: 23 points leave 3, so the cost of entering
        // has not been taken yet.
        EXPECT_EQ(group->GetActionPoints(), c.points - 20) << c.points;
        EXPECT_EQ(Player(kHuman)->WalkStoppedShort, c.kind == paResult ? 1 : 0) << c.points;
    }
}

TEST_F(Orders, AGroupLeavesItsCityByTheExitCell) {
    struct Case {
        const char* what;
        int column;
        bool enemyComesIntoView;
        int32_t result;
        int endColumn;
    } cases[] = {
        {"a walk beyond the exit", 9, false, arDone, 9},
        {"to the exit cell itself", 6, false, arDone, 6},
        {"something comes into view at the exit", 9, true, arDiscovered, 6},
    };
    for (const Case& c : cases) {
        MakeMap(16, 16);
        auto* city = new TCity(scenario.get());
        city->OwnCells->AddCell(5, 5);
        city->EntryCells->AddCell(6, 5);
        city->Owner = kHuman;
        scenario->AddObject(city);
        TUnit* unit = NewUnit();
        // The pointer is kept because the same group object walks out; afterwards the city holds a
        // different, empty standing group.
        TGroup* group = city->StandingGroup.get();
        group->PlayerIndex = kHuman;
        group->AddUnit(unit, false, false, false);
        // Cell (7, 6) touches the exit cell (6, 5) diagonally, so the walk to column 9 is cut
        // short at column 6.
        if (c.enemyComesIntoView) NewGroup(7, 6, kEnemy);
        // The city is selected before the order so that the last check can show the selection
        // passing to the group that left.
        Player(kHuman)->SelectObject(city);
        group->MoveTo(c.column, 5, true, 0);
        // Ticks run only if the order has posted nothing yet, so an answer given at once is not
        // ticked past.
        if (Posted(kHuman).Kind == paNone) TickUntilAnswered(kHuman);
        EXPECT_EQ(PostedResult(kHuman), c.result) << c.what;
        EXPECT_GE(scenario->Objects.IndexOf(group), 0) << c.what << ": on the map";
        EXPECT_EQ(unit->Owner, group) << c.what;
        EXPECT_EQ(group->Column(), c.endColumn) << c.what;
        EXPECT_EQ(group->Row(), 5) << c.what;
        EXPECT_NE(city->StandingGroup.get(), group) << c.what;
        EXPECT_EQ(city->StandingGroup->GetUnitCount(), 0) << c.what;
        EXPECT_EQ(Player(kHuman)->SelectedObject, group) << c.what;
    }
}

TEST_F(Orders, JoiningWalksToTheOtherGroupAndMerges) {
    TGroup* group = NewGroup(2, 5, kHuman);
    TGroup* other = NewGroup(6, 5, kHuman);
    // Taken before the walk, because the merge leaves one object and the other group must not be
    // read after it.
    TUnit* theirs = other->Units[0];
    group->MoveToJoin(other, 0, true);
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    EXPECT_EQ(scenario->Objects.Count(), 1);
    // The joined group's units take the first slots, ahead of the walker's own.
    EXPECT_EQ(group->Units[0], theirs);
    EXPECT_EQ(group->GetUnitCount(), 2);
}

TEST_F(Orders, MeetingFiresWhenBothFaceAndAnswersDone) {
    TGroup* group = NewGroup(2, 5, kHuman);
    TGroup* other = NewGroup(5, 5, kEnemy);
    other->SeenMark = 1;
    scenario->RebuildOccupancy();
    group->MoveToGroup(other, kArrivalMeet, true, 0);
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    // The walker stops beside the other group, on column 4 next to 5, and the met group turns west
    // to face it.
    EXPECT_EQ(group->Column(), 4);
    EXPECT_EQ(group->InFight, 0);
    EXPECT_EQ(other->Facing, kDirWest);
}

// The meeting opens the talks of the group that was met, its leader's first; the walker's own
// units open nothing, or every meeting would start their talks again.
TEST_F(Orders, MeetingQueuesTheMetGroupsTalksLeaderFirst) {
    TUnit* walker = NewUnit(100, true);
    TGroup* group = NewGroup(2, 5, kHuman, {walker});
    TUnit* follower = NewUnit();
    TUnit* hero = NewUnit(100, true);
    TGroup* other = NewGroup(5, 5, kEnemy, {follower, hero});
    other->SeenMark = 1;
    scenario->RebuildOccupancy();
    auto talk = [&](int32_t id, int32_t key) {
        auto* c = new TConversation();
        c->ID = id;
        c->OwnerType = 2;  // a group met to talk
        c->OwnerID = key;
        // One bit for each player: the talk is meant for the human player alone.
        c->TargetPlayers = 1u << kHuman;
        scenario->Conversations.Add(c);
        return c;
    };
    // IDs and creation order run walker, follower, hero, so the expected queue of hero then
    // follower can come from neither.
    TConversation* walkers = talk(1, walker->ID);
    TConversation* followers = talk(2, follower->ID);
    TConversation* heroes = talk(3, hero->ID);
    group->MoveToGroup(other, kArrivalMeet, true, 0);
    TickUntilAnswered(kHuman);
    ASSERT_EQ(PostedResult(kHuman), arDone);
    ASSERT_EQ(scenario->ConversationQueue.Count(), 2);
    EXPECT_EQ(scenario->ConversationQueue[0], heroes);
    EXPECT_EQ(scenario->ConversationQueue[1], followers);
    EXPECT_LT(scenario->ConversationQueue.IndexOf(walkers), 0);
}

TEST_F(Orders, CampOrdersTakeSixPointsRoundRobinAndAnswerInEveryState) {
    // Camp ground may cost 9 at most, so the whole map is set to 5 and cost refuses none of the
    // orders below.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) SetCost(c, r, 5);
    // The units hold 1 + 2 + 3 = 6 points, exactly the price. An even share of 2 each would fail
    // on the first unit; going round takes 1, 1, 1, then 1, 1, then 1.
    TGroup* group = NewGroup(5, 5, kHuman, {NewUnit(1), NewUnit(2), NewUnit(3)});
    group->Unfold();
    EXPECT_EQ(group->DeploymentState, kDeploymentUnfolding);
    EXPECT_EQ(group->GetTotalActionPoints(), 0);
    TickUntilAnswered(kHuman, 100);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    TakePosted(kHuman);
    group->Unfold();
    EXPECT_EQ(PostedResult(kHuman), arDone) << "already a camp";
    TakePosted(kHuman);
    // Unfolding used up all six points, so folding the camp again cannot be paid.
    group->Fold();
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    TakePosted(kHuman);
    TGroup* packed = NewGroup(10, 10, kHuman, 50);
    packed->Fold();
    EXPECT_EQ(PostedResult(kHuman), arDone) << "already packed";
    TakePosted(kHuman);
    // The enemy stands on a corner of the nine cells around (10, 10), so 50 points do not help.
    NewGroup(11, 11, kEnemy);
    packed->Unfold();
    EXPECT_EQ(PostedResult(kHuman), arBlocked);
    TakePosted(kHuman);
    // Five points are one short of the six, on ground that is otherwise free.
    TGroup* poor = NewGroup(2, 12, kHuman, 5);
    poor->Unfold();
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
}

TEST_F(Orders, AnAttackWithoutPointsAnswersAndAnAttackOnACityIsStoredNotPosted) {
    TGroup* group = NewGroup(5, 5, kHuman, 2);
    TGroup* target = NewGroup(6, 5, kEnemy);
    group->Attack(target);
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    EXPECT_EQ(group->Engagement, 0);
    // The mailbox is emptied so that paNone below proves that the attack on the city posted
    // nothing.
    TakePosted(kHuman);
    auto* city = new TCity(scenario.get());
    scenario->AddObject(city);
    // The stored result starts as pending, so that the refusal read back must have been written by
    // AttackCity.
    Player(kHuman)->SetResult(arPending);
    group->AttackCity(city);
    EXPECT_EQ(Posted(kHuman).Kind, paNone);
    EXPECT_EQ(Player(kHuman)->GetResult(), arNoActionPoints);
}

}  // namespace
