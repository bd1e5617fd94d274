// The computer player's record as the player saves it, and the two calls through which the world
// tells it about units.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ai/ai_handler.h"
#include "common/error_message.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/support/map_fixture.h"

using namespace AIHandler;
using namespace GameData;
using namespace std::chrono_literals;

namespace {

// Each test starts from a fresh 8 by 4 scenario with three players and four units that have
// nothing but an ID. Player 1 mostly holds the record under test; player 2 is the enemy or the
// handler a saved record is loaded into.
class AIRecord : public ::testing::Test {
protected:
    std::unique_ptr<TScenario> scenario = MapTest::MakeScenario(8, 4);

    void SetUp() override {
        for (int i = 0; i < 3; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
        for (int32_t id : {1001, 1002, 1003, 1004}) {
            auto* u = new TUnit;
            u->ID = id;
            scenario->Units.Add(u);
        }
    }
    TAIHandler& AI(int player) { return AIHandler::HandlerOf(*scenario->Players[player]); }
    TUnit* Unit(int32_t id) { return scenario->Units.FindByID(id); }

    // Links a task into the handler's list by hand. The target kind is a unit whatever the task's
    // kind, so tests that aim at a unit rely on the target ID alone.
    TAITask* NewTask(TAIHandler& h, int32_t kind, int32_t targetID) {
        auto* t = new TAITask(&h);
        t->Init(&h, true);
        t->Header->Kind = kind;
        t->Header->Target->TargetKind = kTargetUnit;
        t->Header->Target->ObjectID = targetID;
        h.Tasks.Add(t);
        return t;
    }
    TAIArmy* NewArmy(TAIHandler& h, const char* name) {
        auto* a = new TAIArmy(&h);
        a->Init(&h, true);
        a->Name = name;
        h.Armies.Add(a);
        return a;
    }
    // Loads into a throwaway handler, so a load that fails half way leaves nothing behind in the
    // scenario's own handlers.
    std::string LoadError(const std::vector<uint8_t>& bytes) {
        TAIHandler fresh(scenario->Players[2]);
        Platform::MemoryStream in(bytes);
        return TestSupport::MessageOf([&] { fresh.LoadFromStream(in); });
    }
};

}  // namespace

TEST_F(AIRecord, AddUnitGivesEachGameUnitAnAIUnitOfItsOwn) {
    TAIHandler& h = AI(1);
    EXPECT_EQ(h.NextID, kFirstAIID);
    EXPECT_EQ(h.AddUnit(Unit(1002)), 1);
    TUnit offMap;
    // This unit never enters the scenario's list. It still gets an AI unit, but one whose Valid is
    // 0.
    offMap.ID = 5555;
    h.AddUnit(&offMap);
    ASSERT_EQ(h.Units.Count(), 2);
    EXPECT_EQ(h.Units[0]->ID, 10000);
    EXPECT_EQ(h.Units[0]->UnitID(), 1002);
    EXPECT_EQ(h.Units[0]->Valid, 1);
    EXPECT_EQ(h.Units[1]->Valid, 0) << "a unit the scenario does not hold";
    EXPECT_EQ(h.FindAIUnit(Unit(1002)), h.Units[0]);
    EXPECT_EQ(h.FindAIUnit(nullptr), nullptr);

    // The two units took 10000 and 10001, so the counter stands at 10002. Set back by one, it
    // collides with the second unit; the count below shows that the refused unit is not left in
    // the list.
    h.NextID = 10001;  // a counter that would hand out an ID again
    EXPECT_EQ(TestSupport::MessageOf([&] { h.AddUnit(Unit(1003)); }),
              "Object with given ID is already in list (10001).");
    EXPECT_EQ(h.Units.Count(), 2);
}

TEST_F(AIRecord, TheRecordRoundTripsWithItsLinks) {
    TAIHandler& h = AI(1);
    h.ID = 3;
    h.PassFlag = 1;
    for (int32_t id : {1001, 1002, 1003}) h.AddUnit(Unit(id));
    TAIUnit *a = h.Units[0], *b = h.Units[1], *c = h.Units[2];
    a->Score = -7;
    TAITask* task = NewTask(h, tkGoToCity, 1200);
    task->Name = "Do mesta";
    task->Priority = 75;
    task->Header->Target->Column = 3;
    task->Header->Target->Radius = 2;
    // Two units go on the task and the third into the army, so the saved record holds both kinds
    // of link.
    task->AddUnit(a);
    task->AddUnit(b);
    TAIArmy* army = NewArmy(h, "Straz");
    army->AddUnit(c);
    h.Orders.Push("ACTIVATE_TASK 10003");
    h.Orders.Push("ADD_UNIT_ARMY 1001 10004");

    std::vector<uint8_t> bytes = MapTest::Save(h);
    // The copy belongs to another player. The pointer comparisons below show that the loaded links
    // lead to the copy's own units and armies, not to those of the handler that was saved.
    TAIHandler& copy = AI(2);
    MapTest::Load(copy, bytes);
    EXPECT_EQ(MapTest::Save(copy), bytes);
    ASSERT_EQ(copy.Units.Count(), 3);
    ASSERT_EQ(copy.Tasks.Count(), 1);
    ASSERT_EQ(copy.Armies.Count(), 1);
    EXPECT_EQ(copy.Tasks[0]->Units[1], copy.Units[1]);
    EXPECT_EQ(copy.Units[2]->Army, copy.Armies[0]);
    EXPECT_EQ(copy.Armies[0]->Units[0], copy.Units[2]);
    EXPECT_EQ(copy.Units[0]->Taken, 1);
    EXPECT_EQ(copy.Units[0]->Score, -7);
    EXPECT_EQ(copy.Tasks[0]->Header->Target->Column, 3);
    EXPECT_EQ(copy.Orders.Count, 2);
    EXPECT_EQ(copy.Orders.Texts[1], "ADD_UNIT_ARMY 1001 10004");
    EXPECT_EQ(copy.NextID, h.NextID);
    // The ID given here is the one the saved handler would have handed out next, so a loaded
    // record can take new units without reusing an ID.
    EXPECT_EQ(copy.AddUnit(Unit(1004)), 1);
    EXPECT_EQ(copy.Units[3]->ID, h.NextID) << "the counter goes on where it stopped";

    // A new handler writes 32 bytes: ID, counter, pass flag, three empty counts, empty queue.
    EXPECT_EQ(MapTest::Save(TAIHandler(scenario->Players[0])).size(), 32u);
}

TEST_F(AIRecord, LoadingRefusesRecordsThatDoNotHoldTogether) {
    TAIHandler& h = AI(1);
    h.AddUnit(Unit(1001));
    h.AddUnit(Unit(1002));

    {  // A task that names an AI unit the unit list lacks.
        TAITask* task = NewTask(h, tkAttackUnit, 1004);
        // The ghost is on the task but not in the handler's unit list, so the load finds no unit
        // for the ID 20000.
        TAIUnit ghost(&h);
        ghost.ID = 20000;
        task->Units.Add(&ghost);
        EXPECT_EQ(LoadError(MapTest::Save(h)), "AIUnit with given ID not found.");
        // Emptied before the ghost goes out of scope, and so that the next cases fail for their
        // own reason.
        h.Tasks.Clear();
    }
    {  // A unit in an army that does not exist.
        // The flag and the ID are set with no army in the list. Clearing the flag afterwards is
        // enough: the last case loads with 30000 still in ArmyID.
        h.Units[0]->InArmy = 1;
        h.Units[0]->ArmyID = 30000;
        EXPECT_EQ(LoadError(MapTest::Save(h)), "AIArmy with given ID not found.");
        h.Units[0]->InArmy = 0;
    }
    {  // Units out of ID order: lookups by bisection would miss them.
        std::swap(h.Units.List().Items()[0], h.Units.List().Items()[1]);
        EXPECT_EQ(LoadError(MapTest::Save(h)), "Invalid data.");
        std::swap(h.Units.List().Items()[0], h.Units.List().Items()[1]);
    }
    {  // More queued orders than the queue holds.
        Platform::MemoryStream m;
        // The same eight values that make up an empty record's 32 bytes, except that the last, the
        // count of queued orders, is one over the limit.
        for (int32_t v : {0, kFirstAIID, 0, 0, 0, 0, 0, kScriptStackSize + 1}) m.WriteValue<int32_t>(v);
        // The loop writes as many texts as the count promises, so the load is refused for the
        // limit and not because the stream ran out.
        for (int i = 0; i <= kScriptStackSize; ++i) Data::WriteString(m, "");
        EXPECT_EQ(LoadError(m.Bytes()), "Invalid data.");
    }
    {  // A stored counter at or below a stored ID goes past it.
        // The units hold 10000 and 10001, so a stored counter of 17 is raised to 10002, one past
        // the highest.
        h.NextID = 17;
        TAIHandler& copy = AI(2);
        MapTest::Load(copy, MapTest::Save(h));
        EXPECT_EQ(copy.NextID, 10002);
    }
}

TEST_F(AIRecord, RemovingAUnitDeletesTheTasksOfEveryPlayerAimedAtIt) {
    TAIHandler& own = AI(1);
    TAIHandler& enemy = AI(2);
    own.AddUnit(Unit(1001));
    own.AddUnit(Unit(1002));
    TAIUnit* u = own.Units[0];
    TAITask* mine = NewTask(own, tkGoToArea, 0);
    mine->AddUnit(u);
    TAIArmy* army = NewArmy(own, "A");
    // Added straight to the list, with the links back set by hand, because the army's AddUnit
    // refuses a unit that is already taken.
    army->Units.Add(u);  // as a script's army order can leave it: in an army and on a task
    u->Army = army;
    u->InArmy = 1;
    NewTask(enemy, tkAttackUnit, 1001);
    // Aimed at another unit: this task must outlive the removal of 1001.
    NewTask(enemy, tkAttackUnit, 1002);
    NewTask(own, tkEscortUnit, 1001);

    // The call has to go to the handler that holds the unit. The enemy's returns false and keeps
    // even its own task aimed at 1001.
    EXPECT_FALSE(enemy.RemoveUnit(Unit(1001), true)) << "the enemy's AI does not know the unit";
    EXPECT_EQ(enemy.Tasks.Count(), 2) << "and changes nothing";

    EXPECT_TRUE(own.RemoveUnit(Unit(1001), true));
    EXPECT_EQ(own.FindAIUnit(Unit(1001)), nullptr);
    ASSERT_EQ(enemy.Tasks.Count(), 1);
    EXPECT_EQ(enemy.Tasks[0]->Header->Target->ObjectID, 1002);
    ASSERT_EQ(own.Tasks.Count(), 1) << "the escort of the unit is gone too";
    EXPECT_EQ(own.Tasks[0]->Units.Count(), 0);
    EXPECT_EQ(army->Units.Count(), 0);

    // A change of owner keeps the tasks aimed at the unit.
    EXPECT_TRUE(own.RemoveUnit(Unit(1002), false));
    EXPECT_EQ(enemy.Tasks.Count(), 1);
    EXPECT_EQ(own.Units.Count(), 0);
}

TEST_F(AIRecord, ArmiesAndTasksShareUnitsOnlyByTheirRules) {
    TAIHandler& h = AI(1);
    for (int32_t id : {1001, 1002, 1003, 1004}) h.AddUnit(Unit(id));
    TAIUnit *a = h.Units[0], *b = h.Units[1], *c = h.Units[2], *d = h.Units[3];
    TAIArmy* army = NewArmy(h, "A");
    TAITask* task = NewTask(h, tkGuardArea, 0);

    EXPECT_TRUE(task->AddUnit(d));
    EXPECT_FALSE(army->AddUnit(d)) << "a taken unit";
    EXPECT_TRUE(army->AddUnit(a));
    EXPECT_FALSE(army->AddUnit(a)) << "already in an army";
    EXPECT_FALSE(task->AddUnit(a)) << "the task does not take army units one by one";
    // The whole army brings in the unit that the task has just refused singly.
    task->AddArmy(army);
    EXPECT_TRUE(task->HoldsUnitOfArmy(army));
    // A free unit joining an army on a task joins the task as well.
    EXPECT_TRUE(army->AddUnit(b));
    EXPECT_TRUE(task->HoldsUnit(b));
    EXPECT_EQ(b->Taken, 1);
    EXPECT_FALSE(task->UnassignUnit(b)) << "army units leave with their army";
    // Both army units are released together, including the one that joined later; the unit added
    // singly stays until it is unassigned below.
    EXPECT_TRUE(task->RemoveArmy(army));
    EXPECT_EQ(a->Taken, 0);
    EXPECT_FALSE(task->HoldsUnit(b));
    EXPECT_TRUE(task->UnassignUnit(d));
    EXPECT_EQ(h.FindTaskOfUnit(c), nullptr);
    h.DeleteTask(task);
    EXPECT_EQ(h.Tasks.Count(), 0);
}

TEST_F(AIRecord, ATurnWithoutUnitsAnnouncesItselfForgetsItsNotesAndEnds) {
    TPlayer& p = *scenario->Players[2];
    p.AddNotification(new TNotification{nkUnitSeen, 1, 1, 1001, 0});
    // The turn runs on its own thread because it waits for an answer to what it posts. The loop
    // below stands in for the main thread.
    std::thread worker([&] { p.AI->PlayTurn(); });
    std::vector<TPlayerAction> taken;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (taken.size() < 2 && std::chrono::steady_clock::now() < end) {
        TPlayerAction a{};
        p.TakeAction(a);
        // With nothing posted yet the kind stays paNone, and the loop sleeps and asks again until
        // the deadline.
        if (a.Kind == paNone) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        taken.push_back(a);
        // The answer lets the worker go on; without it the second action would not come.
        p.SetResult(arDone);
    }
    // Joined before the checks, so the notification count is read after the worker has finished.
    worker.join();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].Kind, paResult);
    EXPECT_EQ(taken[0].Args[0], arDone);
    EXPECT_EQ(taken[1].Kind, paEndTurn);
    EXPECT_EQ(p.GetNotificationCount(), 0);
}
