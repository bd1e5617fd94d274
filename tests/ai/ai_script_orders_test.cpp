// The orders that scripts queue for a computer player: their texts, and what running them does.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "support/ai_world.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;

namespace {

// Checks the handler's queue of script orders from both ends: the Queue methods turn a call into a
// line of text, and ExecuteScriptCommands reads the queued lines in turn, applies them to units,
// armies and tasks, and empties the queue. Nothing changes until that second call, so the tests
// queue a series, run it and then look at the tasks. Units a and b share one group of player 1,
// and target belongs to player 2.
class ScriptOrders : public ::testing::Test {
protected:
    WorldTest::SmallWorld world{8, 8};
    TAIHandler& ai = AIHandler::HandlerOf(world.Player(1));
    TUnit* a = world.NewUnit();
    TUnit* b = world.NewUnit();
    TUnit* target = world.NewUnit();

    void SetUp() override {
        world.AddGroup(1, 1, 1, {a, b});
        world.AddGroup(2, 5, 5, {target});
        ai.AddUnit(a);
        ai.AddUnit(b);
    }
    TAITask* NewTask(int32_t kind) {
        auto* t = new TAITask(&ai);
        t->Init(&ai, true);
        t->Header->Kind = kind;
        // Only the kind and ID of the target are filled in here; its cell is left for the
        // activation order to find.
        t->Target().TargetKind = kTargetUnit;
        t->Target().ObjectID = target->ID;
        ai.Tasks.Add(t);
        return t;
    }
    TAIArmy* NewArmy() {
        auto* army = new TAIArmy(&ai);
        army->Init(&ai, true);
        ai.Armies.Add(army);
        return army;
    }
    TAIUnit* AIOf(TUnit* u) { return ai.FindAIUnit(u); }
};

}  // namespace

TEST_F(ScriptOrders, EachQueueOperationWritesItsOrderText) {
    ai.QueueDeleteTask(10005);
    ai.QueueAssignUnitTask(7, -3);
    ai.QueueUnassignUnitTask(7);
    ai.QueueAssignArmyTask(10001, 10002);
    ai.QueueUnassignArmyTask(10001);
    ai.QueueAddUnitArmy(8, 10001);
    ai.QueueRemoveUnitArmy(8);
    // The largest and smallest 32-bit values show that the whole range is written out, sign
    // included.
    ai.QueueActivateTask(2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // had by putting a minus before it.
    ai.QueueDeactivateTask(-2147483647 - 1);
    const char* expected[] = {"DELETE_TASK 10005",        "ASSIGN_UNIT_TASK 7 -3",  "UNASSIGN_UNIT_TASK 7",
                              "ASSIGN_ARMY_TASK 10001 10002", "UNASSIGN_ARMY_TASK 10001", "ADD_UNIT_ARMY 8 10001",
                              "REMOVE_UNIT_ARMY 8",       "ACTIVATE_TASK 2147483647", "DEACTIVATE_TASK -2147483648"};
    // An ASSERT, since the loop below reads nine texts and would be pointless with fewer.
    ASSERT_EQ(ai.Orders.Count, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ai.Orders.Texts[i], expected[i]);
}

TEST_F(ScriptOrders, AFullQueueRefusesTheNextOrderAndKeepsItsCount) {
    for (int i = 0; i < kScriptStackSize; ++i) ASSERT_TRUE(ai.QueueDeleteTask(i));
    EXPECT_FALSE(ai.QueueDeleteTask(999));
    EXPECT_EQ(ai.Orders.Count, kScriptStackSize);
    // The orders are numbered from 0, so the last of the 500 places holds 499; the refused 999 has
    // overwritten nothing.
    EXPECT_EQ(ai.Orders.Texts[kScriptStackSize - 1], "DELETE_TASK 499");
}

TEST_F(ScriptOrders, OrdersRunInTheirOrderAndLeaveTheQueueEmpty) {
    EXPECT_FALSE(ai.ExecuteScriptCommands()) << "nothing queued";
    TAITask* first = NewTask(tkGuardArea);
    TAITask* second = NewTask(tkGuardArea);
    // Unassign, then assign, moves the unit from one task to the other; assigning it while it is
    // taken does nothing.
    ai.QueueAssignUnitTask(a->ID, first->ID);
    // At this point the first task still holds the unit, so this order is passed over. Only after
    // the unassignment does the same order, queued again, take effect.
    ai.QueueAssignUnitTask(a->ID, second->ID);
    ai.QueueUnassignUnitTask(a->ID);
    ai.QueueAssignUnitTask(a->ID, second->ID);
    EXPECT_TRUE(ai.ExecuteScriptCommands());
    EXPECT_EQ(ai.Orders.Count, 0);
    EXPECT_FALSE(first->HoldsUnit(AIOf(a)));
    EXPECT_TRUE(second->HoldsUnit(AIOf(a)));
}

TEST_F(ScriptOrders, ArmiesTakeAndLeaveTasksTogether) {
    TAITask* task = NewTask(tkGoToCity);
    TAIArmy* army = NewArmy();
    ai.QueueAddUnitArmy(a->ID, army->ID);
    ai.QueueAddUnitArmy(b->ID, army->ID + 100);  // an army the handler does not know
    // Only a is in the army when it takes the task, since the order before this one failed. That
    // leaves b free, so its place in the task can only come from joining the army afterwards.
    ai.QueueAssignArmyTask(army->ID, task->ID);
    ai.QueueAddUnitArmy(b->ID, army->ID);  // a free unit joining an army on a task joins the task
    ai.ExecuteScriptCommands();
    EXPECT_EQ(army->Units.Count(), 2);
    EXPECT_TRUE(task->HoldsUnit(AIOf(b)));

    // Leaving the task does not break up the army: both units drop out of the task, and only the
    // next order takes a out of the army, leaving b.
    ai.QueueUnassignArmyTask(army->ID);
    ai.QueueRemoveUnitArmy(a->ID);
    ai.ExecuteScriptCommands();
    EXPECT_EQ(task->Units.Count(), 0);
    EXPECT_EQ(AIOf(a)->Army, nullptr);
    EXPECT_EQ(army->Units.Count(), 1);
}

TEST_F(ScriptOrders, ActivationNeedsAValidTargetAndBringsItsCellUpToDate) {
    TAITask* task = NewTask(tkAttackUnit);
    // Cleared by hand, so that the 1 checked below can only come from the order.
    task->Active = 0;
    ai.QueueActivateTask(task->ID);
    ai.ExecuteScriptCommands();
    EXPECT_EQ(task->Active, 1);
    EXPECT_EQ(task->Target().Column, 5);
    EXPECT_EQ(task->Target().Row, 5);

    ai.QueueDeactivateTask(task->ID);
    ai.ExecuteScriptCommands();
    EXPECT_EQ(task->Active, 0);
    // A target that left the scenario: activation does nothing.
    world.Scenario().RemoveUnit(target, true, false);
    ai.QueueActivateTask(task->ID);
    ai.ExecuteScriptCommands();
    EXPECT_EQ(task->Active, 0);

    // Deleting needs no valid target: the task is inactive and its target gone, yet it is removed.
    ai.QueueDeleteTask(task->ID);
    ai.ExecuteScriptCommands();
    EXPECT_EQ(ai.Tasks.Count(), 0);
}

TEST_F(ScriptOrders, DamagedOrUnknownOrdersDoNothingAndTheRestStillRun) {
    TAITask* task = NewTask(tkGuardArea);
    task->Active = 0;
    // In turn: a letter for a number, a missing second number, a number beyond 32 bits, a keyword
    // in lower case, an unknown keyword, an empty text and a missing only number. They are pushed
    // as raw text because the Queue methods always write a complete order.
    for (const char* bad : {"ASSIGN_UNIT_TASK x 1", "ASSIGN_UNIT_TASK 1", "DELETE_TASK 99999999999",
                            "delete_task 10004", "MARCH 1 2", "", "DEACTIVATE_TASK"})
        ai.Orders.Push(bad);
    ai.QueueAssignUnitTask(a->ID + 1000, task->ID);  // no such game unit
    // Queued last, so that Active becomes 1 only if the run gets past every order before it.
    ai.QueueActivateTask(task->ID);
    EXPECT_TRUE(ai.ExecuteScriptCommands());
    EXPECT_EQ(ai.Tasks.Count(), 1);
    EXPECT_EQ(task->Units.Count(), 0);
    EXPECT_EQ(task->Active, 1);
}
