// The computer turn: its passes, the upkeep of tasks between them, the tasks the AI makes itself,
// notifications, and which tasks are carried out together.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "support/ai_world.h"
#include "support/computer_player_fixture.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;
using AITest::RunWorker;

namespace {

class AITurn : public AITest::ComputerPlayerTest {
protected:
    void SetUp() override {
        ComputerPlayerTest::SetUp();
        for (int i = 0; i < 3; ++i) world.Player(i).Controller = kControllerComputer;
        for (int i = 0; i < 3; ++i) AITest::SeeAll(world.Player(i));
    }
    TUnit* Unit() { return world.NewUnit(); }
    // Every group and unit off the map, and what the players knew of them.
    void ClearMap() {
        for (TPlayer* p : s.Players) {
            p->SelectObject(nullptr);
            p->AI->Clear();
        }
        s.Objects.Clear();
        s.Units.List().Clear();
    }
    TAITask* Task(int32_t kind, int32_t targetKind, int32_t objectID, int32_t priority = 50) {
        auto* t = new TAITask(&ai);
        t->Init(&ai, true);
        t->Header->Kind = kind;
        t->Target().TargetKind = targetKind;
        t->Target().ObjectID = objectID;
        t->Target().Validate();
        t->Target().UpdateCell();
        t->Priority = priority;
        ai.Tasks.Add(t);
        return t;
    }
    TAITask* AttackTask(TUnit* target) {
        for (TAITask* t : ai.Tasks)
            if (t->Kind() == tkAttackUnit && t->Target().ObjectID == target->ID) return t;
        return nullptr;
    }
};

}  // namespace

TEST_F(AITurn, TheNeutralSideRunsOnePassAndItsAnimalsWanderRoundWhereTheyStood) {
    TAIHandler& neutral = AIHandler::HandlerOf(world.Player(0));
    world.SetRelation(0, 1, kRelationEnemy);
    s.CurrentPlayerIndex = 0;
    TUnit* wolf = Unit();
    wolf->UnitType = 2;
    TUnit* hermit = Unit();
    hermit->UnitType = 1;
    Group(0, 5, 5, {wolf});
    Group(0, 9, 5, {hermit});
    Group(1, 15, 5, {Unit()});
    RunWorker(world.Player(0), [&] { neutral.PlayTurn(); });
    ASSERT_EQ(neutral.Tasks.Count(), 1) << "no attack tasks, and no task for the other units";
    TAITask* task = neutral.Tasks[0];
    EXPECT_EQ(task->Kind(), tkGoToArea);
    EXPECT_EQ(task->Target().Column, 5);
    EXPECT_EQ(task->Target().Row, 5);
    EXPECT_EQ(task->Target().Radius, 3);
    EXPECT_TRUE(task->HoldsUnit(neutral.FindAIUnit(wolf)));
    for (auto [pass, kind] : neutral.ExecutedKinds) EXPECT_EQ(pass, 0) << "one pass only";
    EXPECT_FALSE(neutral.ExecutedKinds.empty());
}

TEST_F(AITurn, AttackTasksOnEnemyUnitsArePrioritisedByTheirDefence) {
    Group(1, 1, 1, {Unit()});
    const int16_t defences[] = {0, 1, 2, 10, -1};
    const int32_t priorities[] = {100, 50, 33, 9, 100};
    std::vector<TUnit*> enemies;
    for (int i = 0; i < 5; ++i) {
        TUnit* e = Unit();
        e->BaseStats.Defence.Value = defences[i];
        Group(2, 4 + 3 * i, 8, {e});
        enemies.push_back(e);
    }
    AITest::SetFog(player, 4 + 3 * 4, 8, kFogUnexplored);
    ai.RefreshUnits();
    EXPECT_TRUE(ai.UpdateTasks());
    for (int i = 0; i < 5; ++i) {
        TAITask* t = AttackTask(enemies[size_t(i)]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Priority, priorities[i]) << "DEFENCE " << defences[i];
        EXPECT_EQ(t->Active, i < 4) << "active only when the target is in sight";
    }
    ai.UpdateTasks();
    EXPECT_EQ(ai.Tasks.Count(), 5) << "one task per enemy unit";
}

TEST_F(AITurn, AnAttackOnAUnitOutOfSightEndsAtItsLastKnownCellAndANotificationRevivesIt) {
    TUnit* hunter = Unit();
    TGroup* own = Group(1, 1, 5, {hunter});
    TUnit* prey = Unit();
    TGroup* theirs = Group(2, 12, 5, {prey});
    ai.RefreshUnits();
    ai.UpdateTasks();
    TAITask* task = AttackTask(prey);
    ASSERT_TRUE(task->Active);
    task->AddUnit(ai.FindAIUnit(hunter));

    // Out of sight: the task goes on while its unit is far from where the prey was seen...
    AITest::SetFog(player, 12, 5, kFogUnexplored);
    ai.UpdateTasks();
    EXPECT_TRUE(task->Active);
    // ... and gives up once it stands within three cells of it.
    own->X = 9 * 40 + 20;
    ai.UpdateTasks();
    EXPECT_FALSE(task->Active);
    EXPECT_EQ(task->Units.Count(), 0);
    EXPECT_EQ(ai.FindAIUnit(hunter)->Taken, 0);

    player.AddNotification(new TNotification{nkUnitSeen, 20, 9, prey->ID, 0});
    player.AddNotification(new TNotification{nkUnitEnteredCity, 3, 3, prey->ID, 0});
    ai.ConsumeNotifications();
    EXPECT_TRUE(task->Active);
    EXPECT_EQ(task->Target().Column, 20);
    EXPECT_EQ(task->Target().Row, 9);
    EXPECT_EQ(player.GetNotificationCount(), 0);

    // The prey changes sides: the task is done and goes.
    theirs->PlayerIndex = 1;
    ai.UpdateTasks();
    EXPECT_EQ(AttackTask(prey), nullptr);
}

TEST_F(AITurn, AttackTasksCloseTogetherAreCarriedOutAsOne) {
    // Two pairs of attackers and targets; the second target's cell costs 15 or 16 to enter from
    // the first target's cell (and back: one step each way).
    for (int entry : {15, 16}) {
        SCOPED_TRACE(entry);
        ClearMap();
        TUnit *a = Unit(), *b = Unit(), *ta = Unit(), *tb = Unit();
        Group(1, 5, 4, {a});
        Group(1, 7, 4, {b});
        Group(2, 5, 5, {ta});
        Group(2, 6, 5, {tb});
        s.Costs[size_t(s.CellIndex(6, 5))] = uint8_t(entry);
        s.Costs[size_t(s.CellIndex(5, 5))] = uint8_t(entry);
        ai.ForgetFills();  // the ground changed outside an action
        ai.RefreshUnits();
        ai.UpdateTasks();
        AttackTask(ta)->AddUnit(ai.FindAIUnit(a));
        AttackTask(tb)->AddUnit(ai.FindAIUnit(b));
        ASSERT_TRUE(ai.BuildMultiTasks());
        EXPECT_EQ(ai.MultiTasks.Count(), entry == 15 ? 1 : 2);
    }
    // A task whose units stand more than 30 away from its target merges with nothing.
    ClearMap();
    TUnit *a = Unit(), *b = Unit(), *ta = Unit(), *tb = Unit();
    Group(1, 1, 1, {a});
    Group(1, 7, 4, {b});
    Group(2, 5, 5, {ta});
    Group(2, 6, 5, {tb});
    ai.RefreshUnits();
    ai.UpdateTasks();
    AttackTask(ta)->AddUnit(ai.FindAIUnit(a));
    AttackTask(tb)->AddUnit(ai.FindAIUnit(b));
    ai.BuildMultiTasks();
    EXPECT_EQ(ai.MultiTasks.Count(), 2);
}

TEST_F(AITurn, AGoToCityTaskOnACityWithoutScreenIsNeverCarriedOut) {
    auto* city = new TCity(&s);
    city->ID = s.NewID();
    city->X = 10 * 40;
    city->Y = 5 * 40;
    city->Owner = 1;
    s.Objects.Add(city);
    TUnit* u = Unit();
    Group(1, 2, 2, {u});
    TAITask* task = Task(tkGoToCity, kTargetCity, city->ID);
    task->AddUnit(ai.FindAIUnit(u));
    city->NoScreen = 1;
    EXPECT_FALSE(ai.BuildMultiTasks());
    city->NoScreen = 0;
    EXPECT_TRUE(ai.BuildMultiTasks());
}

TEST_F(AITurn, EscortsRunInTheLastTwoPassesAndALateScriptOrderAddsAPassForAll) {
    TUnit *guard = Unit(), *escort = Unit(), *lord = Unit();
    Group(1, 3, 3, {guard});
    Group(1, 15, 8, {escort});
    Group(1, 17, 8, {lord});
    TAITask* g = Task(tkGuardArea, kTargetCell, 0);
    g->Target().Column = 3;
    g->Target().Row = 3;
    g->Target().Radius = 2;
    g->AddUnit(ai.FindAIUnit(guard));
    TAITask* e = Task(tkEscortUnit, kTargetUnit, lord->ID);
    e->Target().Radius = 3;
    e->AddUnit(ai.FindAIUnit(escort));
    RunWorker(player, [&] { ai.PlayTurn(); });
    using Run = std::vector<std::pair<int, int32_t>>;
    EXPECT_EQ(ai.ExecutedKinds, (Run{{0, tkGuardArea}, {1, tkGuardArea}, {2, tkEscortUnit}, {3, tkEscortUnit}}));

    // A script queues an order while the fourth pass runs: the order runs after the escort, and a
    // fifth pass carries out every multitask.
    bool queued = false;
    RunWorker(player, [&] { ai.PlayTurn(); }, [&](const TPlayerAction& action) {
        if (!queued && !ai.ExecutedKinds.empty() && ai.ExecutedKinds.back().first == 3) {
            ai.QueueDeactivateTask(1);
            queued = true;
        }
        return AITest::DefaultAnswer(player, action);
    });
    EXPECT_EQ(ai.ExecutedKinds, (Run{{0, tkGuardArea}, {1, tkGuardArea}, {2, tkEscortUnit}, {3, tkEscortUnit},
                                     {4, tkGuardArea}, {4, tkEscortUnit}}));
}
