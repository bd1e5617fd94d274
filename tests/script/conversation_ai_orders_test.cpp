// Conversation commands that queue orders for the computer players' handlers.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "support/script_fixture.h"
#include "world/group.h"

namespace {

using namespace GameData;
using AIHandler::TAIHandler;
using ScriptTest::ScriptFixture;

// Checks which handler's queue a conversation command writes to, and which faults stop it. The
// fixture gives player 3 a unit, a task 7 and an army 20, gives player 2 one unit, and leaves a
// third unit in the reserve. Each test runs pages and then reads the queued order texts back
// through All(), or compares the fault's message. Queues keep their content from page to page, so
// they are cleared before a page whose orders are compared.
class AIOrders : public ScriptFixture {
protected:
    TUnit* mine = nullptr;     // player 3's, known to its handler
    TUnit* foreign = nullptr;  // player 2's
    TUnit* offMap = nullptr;

    void SetUp() override {
        ScriptFixture::SetUp();
        mine = NewUnit(301, 3);
        NewGroup(3, 4, 4, {mine});
        foreign = NewUnit(302, 2);
        NewGroup(2, 8, 8, {foreign});
        offMap = NewUnit(303, 0);
        // 303 gets neither a group nor a handler, which is what the "offline" and "doesn't have an
        // AI unit" faults need.
        scenario->ReserveUnits.Add(offMap);
        // Making a unit for a player does not make it known to that player's handler; it has to be
        // added here, after the unit exists.
        AI(3).AddUnit(mine);
        AI(2).AddUnit(foreign);
        AddTask(3, 7);
        AddArmy(3, 20);
    }
    TAIHandler& AI(int player) { return AIHandler::HandlerOf(P(player)); }
    void AddTask(int player, int32_t id) {
        auto* task = new AIHandler::TAITask(&AI(player));
        task->ID = id;
        AI(player).Tasks.Add(task);
    }
    void AddArmy(int player, int32_t id) {
        auto* army = new AIHandler::TAIArmy(&AI(player));
        army->ID = id;
        AI(player).Armies.Add(army);
    }
    // Copies the first Count texts of the queue, so the result stays valid after the queue is
    // cleared.
    std::vector<std::string> Orders(int player) {
        const auto& queue = AI(player).Orders;
        return {queue.Texts, queue.Texts + queue.Count};
    }
    // Goes through the players by index, so orders of different handlers appear by player and not
    // by time; within one player the queue's order is kept.
    std::vector<std::string> All() {
        std::vector<std::string> all;
        for (int i = 0; i < kMaxPlayers; ++i)
            for (const std::string& order : Orders(i)) all.push_back(std::to_string(i) + ": " + order);
        return all;
    }
};

TEST_F(AIOrders, OrdersGoToTheHandlerThatOwnsTheirSubject) {
    struct Case {
        const char* page;
        std::vector<std::string> queued;
    };
    // A 0 ends a unit list: in ASSIGNUNITS(7,301,0,302) unit 302 is not reached, or it would raise
    // the "good player" fault. An unknown ID such as 4242 is passed over silently.
    const Case cases[] = {
        {"<ACTIVATETASK(7)>", {"3: ACTIVATE_TASK 7"}},
        {"<DEACTIVATETASK(7)>", {"3: DEACTIVATE_TASK 7"}},
        {"<DELETETASK(7)>", {"3: DELETE_TASK 7"}},
        {"<ASSIGNARMY(7,99)>", {"3: ASSIGN_ARMY_TASK 99 7"}},  // the army is not looked up
        {"<UNASSIGNARMY(20)>", {"3: UNASSIGN_ARMY_TASK 20"}},
        {"<ASSIGNUNITS(7,301,0,302)>", {"3: ASSIGN_UNIT_TASK 301 7"}},
        {"<ASSIGNUNITS(7,4242,301)>", {"3: ASSIGN_UNIT_TASK 301 7"}},
        {"<UNASSIGNUNITS(302,301)>", {"2: UNASSIGN_UNIT_TASK 302", "3: UNASSIGN_UNIT_TASK 301"}},
        {"<ASSIGNUNITSARMY(20,302,301)>", {"3: ADD_UNIT_ARMY 301 20"}},  // another player's unit is skipped
        {"<UNASSIGNUNITSARMY(301,4242)>", {"3: REMOVE_UNIT_ARMY 301"}},
    };
    for (const Case& c : cases) {
        // The cases share one scenario. Commands just queue text, so task 7 is still found after
        // the DELETETASK(7) case.
        for (TPlayer* p : scenario->Players) AIHandler::HandlerOf(*p).Orders.Clear();
        EXPECT_EQ(Page(c.page), "") << c.page;
        EXPECT_EQ(All(), c.queued) << c.page;
    }
}

TEST_F(AIOrders, FaultsKeepTheOrdersQueuedBeforeThem) {
    struct Case {
        const char* page;
        const char* message;
    };
    // Player 2's unit 302 is a fault for ASSIGNUNITS, although ASSIGNUNITSARMY skips it.
    const Case cases[] = {
        {"<ACTIVATETASK(8)>", "Task with given ID not found: 8"},
        {"<DEACTIVATETASK(8)>", "Task with given ID not found: 8"},
        {"<DELETETASK(8)>", "[DeleteTask] Task with given ID not found: 8"},
        {"<ASSIGNARMY(8,20)>", "[AssignArmy] Task with given ID not found: 8"},
        {"<UNASSIGNARMY(21)>", "[UnAssignArmy] Army with given ID not found: 21"},
        {"<ASSIGNUNITS(7)>", "Command should have at least 1 parameters!"},
        {"<ASSIGNUNITS(8,301)>", "Task with given ID not found: 8"},
        {"<ASSIGNUNITS(7,303)>", "[AssignUnits] Unit with id: 303 is offline!"},
        {"<ASSIGNUNITS(7,302)>", "[AssignUnits] Unit with id: 302 doesn't have good player!"},
        {"<UNASSIGNUNITS>", "[UnAssignUnits] Command should have at least 1 parameter!"},
        {"<UNASSIGNUNITS(303)>", "[UnAssignUnits] Unit with id: 303 doesn't have an AI unit!"},
        {"<ASSIGNUNITSARMY(20)>", "[AssignUnitsArmy] Command should have at least 2 parameters!"},
        {"<ASSIGNUNITSARMY(21,301)>", "[AssignUnitsArmy] Army with given ID not found: 21"},
        {"<ASSIGNUNITSARMY(20,303)>", "[AssignUnitsArmy] Unit with id: 303 is offline!"},
        {"<UNASSIGNUNITSARMY>", "[UnAssignUnitsArmy] Command should have at least 1 parameter!"},
        {"<UNASSIGNUNITSARMY(303)>", "[UnAssignUnitsArmy] Unit with id: 303 doesn't have an AI Unit!"},
    };
    for (const Case& c : cases) {
        // Cuts off the angle brackets: "<ASSIGNUNITS(7)>" has 16 characters, and the 14 from the
        // second on give "ASSIGNUNITS(7)", the form the message quotes.
        std::string command(c.page + 1, std::strlen(c.page) - 2);
        EXPECT_EQ(ErrorOf(c.page), Framed(c.message, command)) << c.page;
    }
    // A unit of the right player that its handler does not know.
    TUnit* stranger = NewUnit(304, 3);
    // On the map the stranger passes the check that stops 303 as offline, and so reaches the
    // handler lookup.
    NewGroup(3, 12, 12, {stranger});
    for (TPlayer* p : scenario->Players) AIHandler::HandlerOf(*p).Orders.Clear();
    EXPECT_EQ(ErrorOf("<ASSIGNUNITS(7,301,304)>"),
              Framed("[AssignUnits] Unit with id: 304 doesn't have an AIUnit!", "ASSIGNUNITS(7,301,304)"));
    EXPECT_EQ(All(), std::vector<std::string>{"3: ASSIGN_UNIT_TASK 301 7"}) << "the order before the fault stays";
    EXPECT_EQ(ErrorOf("<ASSIGNUNITSARMY(20,304)>"),
              Framed("[AssignUnitsArmy] Unit with id: 304 doesn't have an AIUnit!", "ASSIGNUNITSARMY(20,304)"));
    // One unit known to two handlers.
    AI(1).AddUnit(mine);
    // Unit 301 is now known to handlers 1 and 3 at once.
    for (TPlayer* p : scenario->Players) AIHandler::HandlerOf(*p).Orders.Clear();
    EXPECT_EQ(ErrorOf("<UNASSIGNUNITSARMY(301)>"), Framed("AIUnit in two AIHandlers!", "UNASSIGNUNITSARMY(301)"));
    // Handler 1 has its order before the second match raises the fault, and handler 3 gets none.
    EXPECT_EQ(All(), std::vector<std::string>{"1: REMOVE_UNIT_ARMY 301"});
}

}  // namespace
