// The scenario's identity operations: fresh IDs, the current player and when the map is busy, the
// draw order of its objects, and a computer player's worker stopped before anything it reads goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai/ai_handler_maker.h"
#include "support/group_world.h"
#include "world/decoration.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;

namespace {

using Scenario = GroupWorld;

TEST_F(Scenario, IDsStartAt1000AgainAfterClearing) {
    TScenario fresh(0, AIHandler::MakeAIHandler);
    EXPECT_EQ(fresh.NewID(), 1000);
    EXPECT_EQ(fresh.NewID(), 1001);
    fresh.Clear();
    EXPECT_EQ(fresh.NewID(), 1000);
}

TEST_F(Scenario, TheMapIsBusyWithoutACurrentPlayerOrWhileAnActionWaits) {
    for (int16_t index : {int16_t(-1), int16_t(3), int16_t(7)}) {
        scenario->CurrentPlayerIndex = index;
        EXPECT_EQ(scenario->GetCurrentPlayer(), nullptr) << index;
        EXPECT_TRUE(scenario->IsBusy()) << index;
    }
    scenario->CurrentPlayerIndex = kHuman;
    EXPECT_EQ(scenario->GetCurrentPlayer(), Player(kHuman));
    Player(kHuman)->SetResult(arDone);
    EXPECT_FALSE(scenario->IsBusy());
    TPlayerAction move{};
    move.Kind = paMoveGroup;
    Player(kHuman)->PostAction(false, move);
    EXPECT_TRUE(scenario->IsBusy()) << "posted, not yet answered";
    Player(kHuman)->SetResult(arDone);
    EXPECT_FALSE(scenario->IsBusy());
    scenario->DeadUnitsPending = true;
    EXPECT_TRUE(scenario->IsBusy()) << "dead units wait for removal";
    EXPECT_EQ(scenario->PlayerIndex(Player(kEnemy)), kEnemy);
    EXPECT_EQ(scenario->PlayerIndex(nullptr), -1);
}

TEST_F(Scenario, ObjectsAreDrawnByLayerThenRowThenRightToLeft) {
    TDrawing a(scenario.get()), b(scenario.get());
    struct Case {
        int16_t layerA, yA, xA, layerB, yB, xB;
        int order;  // of a against b
    } cases[] = {
        {10, 100, 50, 10, 100, 80, 1},   // same row: the larger x comes first
        {10, 100, 80, 10, 100, 50, -1},  //
        {10, 90, 50, 10, 100, 50, -1},   // the smaller y first
        {5, 300, 0, 10, 100, 50, -1},    // the lower layer first, whatever the position
        {20, 0, 900, 10, 900, 0, 1},     //
        {10, 100, 50, 10, 100, 50, 0},   // all equal
    };
    for (const Case& c : cases) {
        a.DrawLayer = c.layerA, a.Y = c.yA, a.X = c.xA;
        b.DrawLayer = c.layerB, b.Y = c.yB, b.X = c.xB;
        int got = CompareDrawOrder(&a, &b);
        EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, c.order) << c.layerA << "/" << c.yA << "/" << c.xA;
    }
}

// A computer player whose worker reads the object list until it is told to stop.
class ComputerTurn {
public:
    explicit ComputerTurn(TScenario& s) : scenario_(s) {
        TPlayer* player = s.Players[kEnemy];
        player->Controller = kControllerComputer;
        s.CurrentPlayerIndex = kEnemy;
        player->WorkerThread = std::thread([this, player] {
            while (!player->StopFlag) {
                lastSeen_ = scenario_.Objects.Count();
                started_ = true;
                std::this_thread::yield();
            }
            seenAtStop_ = scenario_.Objects.Count();
        });
        while (!started_) std::this_thread::yield();
    }
    int SeenAtStop() const { return seenAtStop_; }

private:
    TScenario& scenario_;
    std::atomic<bool> started_{false};
    std::atomic<int> lastSeen_{0}, seenAtStop_{-1};
};

TEST_F(Scenario, AComputerPlayersWorkerStopsBeforeAnythingIsFreed) {
    NewGroup(3, 3, kEnemy);
    NewGroup(5, 5, kHuman);
    {
        ComputerTurn turn(*scenario);
        scenario->Clear();
        EXPECT_EQ(turn.SeenAtStop(), 2) << "clearing";
    }
    MakeMap(16, 16);
    NewGroup(3, 3, kEnemy);
    ComputerTurn turn(*scenario);
    scenario.reset();
    EXPECT_EQ(turn.SeenAtStop(), 1) << "destroying";
}

}  // namespace
