#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/random.h"
#include "platform/stream.h"
#include "support/loopback_network.h"
#include "support/small_world.h"
#include "support/thread_waits.h"

using namespace GameData;
using WorldTest::Eventually;
using WorldTest::LoopbackNetwork;
using WorldTest::SmallWorld;

namespace {

// Network players: this machine is 1, the other machine 2.
constexpr uint32_t Here = 1, There = 2;

// The session's part of turns as far as these tests need it: one action taken and answered per
// tick, and the end of a turn passing it on to the next side (player 0, the neutral side, plays
// no turn here).
class TurnDriver {
public:
    explicit TurnDriver(TScenario& s) : s_(s) {}

    void Start(int index) {
        s_.CurrentPlayerIndex = int16_t(index);
        turns.push_back(index);
        s_.GetCurrentPlayer()->BeginTurn();
        if (onTurnStart) onTurnStart(index);
    }

    void Tick() {
        TPlayer* p = s_.GetCurrentPlayer();
        TPlayerAction a{};
        p->TakeAction(a);
        if (a.Kind != paNone) taken.push_back(a.Kind);
        switch (a.Kind) {
            case paNone: break;
            case paEndTurn: {
                p->SetResult(arDone);
                p->EndTurn();
                int next = s_.CurrentPlayerIndex + 1;
                if (next >= s_.Players.Count()) next = 1;
                Start(next);
                break;
            }
            case paResult: p->SetResult(a.Args[0]); break;
            default:
                if (dispatch) dispatch(*p, a);
                else if (answerAll) p->SetResult(arDone);
                break;
        }
        s_.Tick();
    }

    // Ticks (a millisecond apart, so that workers get their turn) until done holds; false when it
    // does not within a generous bound, which only a hang reaches.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::vector<int> turns;
    std::vector<int32_t> taken;
    bool answerAll = true;
    std::function<void(int)> onTurnStart;
    // Carries out the kinds the driver does not know itself.
    std::function<void(TPlayer&, const TPlayerAction&)> dispatch;

private:
    TScenario& s_;
};

// Ends the turn of the local human, as the command pad would.
void EndHumanTurn(TPlayer& p) { p.PostAction(true, MakeAction(paEndTurn)); }

bool WorkerRuns(TPlayer& p) { return p.WorkerThread.joinable(); }

// A side that the machine of the given network player plays.
void PlayedElsewhere(TPlayer& p, uint32_t machine) {
    p.Controller = kControllerRemote;
    p.NetworkSender = machine;
}

}  // namespace

TEST(PlayerTurns, TurnsGoRoundHumanComputerAndRemote) {
    SmallWorld world(8, 8, 4);
    LoopbackNetwork network({Here, There});
    TScenario& s = world.Scenario();
    s.LocalNetworkPlayer = Here;
    world.Player(1).Controller = kControllerHuman;
    world.Player(2).Controller = kControllerComputer;
    PlayedElsewhere(world.Player(3), There);
    TurnDriver driver(s);
    driver.onTurnStart = [&](int index) {
        if (index == 3) {
            // The remote human's turn as its machine played it: a selection, then the end. The
            // number is read once: the worker may take the first message at once.
            const uint32_t at = s.ActionSequence;
            network.Deliver(There, Here, at, MakeAction(paSelectObject, {0}));
            network.Deliver(There, Here, at + 1, MakeAction(paEndTurn));
        }
    };
    driver.Start(1);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(driver.RunUntil([&] { return s.CurrentPlayerIndex == 1 && world.Player(1).GetResult() != arPending; }));
        EXPECT_FALSE(WorkerRuns(world.Player(2)));
        EXPECT_FALSE(WorkerRuns(world.Player(3)));
        if (round < 2) EndHumanTurn(world.Player(1));
        if (round < 2) {
            ASSERT_TRUE(driver.RunUntil([&] { return s.CurrentPlayerIndex != 1; }));
        }
    }
    EXPECT_EQ(driver.turns, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    // Human: end turn; computer: its announcement and end; remote: the replayed two.
    const std::vector<int32_t> round = {paEndTurn, paResult, paEndTurn, paSelectObject, paEndTurn};
    std::vector<int32_t> expected;
    for (int r = 0; r < 2; ++r) expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(driver.taken, expected);
    EXPECT_FALSE(s.ConnectionLost);
}

TEST(PlayerTurns, TheGeneratorStepsOnceAtEveryTurnStart) {
    for (uint8_t controller : {uint8_t(kControllerHuman), uint8_t(kControllerComputer), uint8_t(kControllerRemote)}) {
        SmallWorld world(8, 8);
        LoopbackNetwork network({Here, There});
        TScenario& s = world.Scenario();
        s.LocalNetworkPlayer = Here;
        TPlayer& p = world.Player(1);
        p.Controller = controller;
        p.AddNotification(new TNotification{nkUnitSeen, 1, 1, 5, 0});
        s.CurrentPlayerIndex = 1;
        Base::SeedRandom(Base::GameRandom, 77);
        Base::TRandomState expected = Base::GameRandom;
        const int32_t value = Base::NextRandom(expected);
        Base::TRandomState ai{};
        Base::SeedRandom(ai, uint32_t(value));
        Base::AIRandom = Base::TRandomState{};
        p.BeginTurn();
        EXPECT_EQ(Base::GameRandom, expected) << int(controller);
        if (controller == kControllerHuman) {
            EXPECT_EQ(p.GetNotificationCount(), 0);  // nobody reads them for a human
            EXPECT_EQ(Base::AIRandom, Base::TRandomState{});
            EXPECT_FALSE(WorkerRuns(p));
        } else {
            EXPECT_EQ(Base::AIRandom, ai) << int(controller);
            EXPECT_TRUE(WorkerRuns(p));
            p.StopThread();
            EXPECT_FALSE(WorkerRuns(p));
            if (controller == kControllerComputer) {
                EXPECT_EQ(p.GetNotificationCount(), 1);  // kept for the AI
            }
        }
    }
    // From {0, 0} one step gives {1, 0}: the computer's generator then starts from (that value, 0).
    Base::GameRandom = Base::TRandomState{};
    SmallWorld world(8, 8);
    world.Player(1).Controller = kControllerComputer;
    world.Scenario().CurrentPlayerIndex = 1;
    world.Player(1).BeginTurn();
    world.Player(1).StopThread();
    Base::TRandomState ai{};
    Base::SeedRandom(ai, 0);
    EXPECT_EQ(Base::AIRandom, ai);
    EXPECT_EQ(Base::GameRandom, (Base::TRandomState{1, 0}));
}

TEST(PlayerTurns, SelectionAtTurnStartAndEnd) {
    SmallWorld world(8, 8);
    TScenario& s = world.Scenario();
    TUnit* late = world.NewUnit();
    late->ID = 1005;
    TUnit* early = world.NewUnit();
    early->ID = 1002;
    TGroup* lateGroup = world.AddGroup(1, 1, 1, {late});
    TGroup* earlyGroup = world.AddGroup(1, 4, 4, {early});
    TGroup* foreign = world.AddGroup(2, 6, 6);
    foreign->Units[0]->ID = 900;  // lower, but not the player's
    TPlayer& p = world.Player(1);
    s.CurrentPlayerIndex = 1;
    p.BeginTurn();
    EXPECT_EQ(p.SelectedObject, earlyGroup);

    p.SelectObject(lateGroup);
    p.EndTurn();
    EXPECT_EQ(p.SelectedObject, nullptr);
    EXPECT_EQ(p.RememberedSelection, lateGroup->ID);
    EXPECT_EQ(lateGroup->Selected, 0);
    p.BeginTurn();
    EXPECT_EQ(p.SelectedObject, lateGroup);

    // A remembered object that is gone meanwhile selects nothing, not the lowest unit's group.
    p.EndTurn();
    s.Objects.Remove(lateGroup);
    late->Owner = nullptr;
    p.BeginTurn();
    EXPECT_EQ(p.SelectedObject, nullptr);
    p.EndTurn();
    EXPECT_EQ(p.RememberedSelection, 0);
}

TEST(PlayerTurns, AWorkerStopsAtAnyPoint) {
    struct Case {
        const char* where;
        uint8_t controller;
        std::function<void(LoopbackNetwork&, TScenario&)> setUp;
    };
    const Case cases[] = {
        {"computer waiting for its answer", kControllerComputer, nullptr},
        {"remote waiting for a message", kControllerRemote, nullptr},
        {"remote waiting for the local actions before a message",
         kControllerRemote,
         [](LoopbackNetwork& n, TScenario& s) { n.Deliver(There, Here, s.ActionSequence + 5, MakeAction(paSelectObject)); }},
        {"remote waiting for the result before a message",
         kControllerRemote,
         [](LoopbackNetwork& n, TScenario& s) {
             s.GetCurrentPlayer()->SetResult(arPending);
             n.Deliver(There, Here, s.ActionSequence, MakeAction(paSelectObject));
         }},
    };
    for (const Case& c : cases) {
        SmallWorld world(8, 8);
        LoopbackNetwork network({Here, There});
        TScenario& s = world.Scenario();
        s.LocalNetworkPlayer = Here;
        TPlayer& p = world.Player(1);
        p.Controller = c.controller;
        p.NetworkSender = There;
        s.CurrentPlayerIndex = 1;
        if (c.setUp) c.setUp(network, s);
        p.BeginTurn();
        // It reaches its wait: the computer's action waits for its answer; the remote side's
        // worker has asked for messages and taken what came.
        EXPECT_TRUE(Eventually([&] {
            if (c.controller == kControllerComputer) return p.HasAction();
            return network.asks > 0 && network.Waiting(Here) == 0;
        })) << c.where;
        EXPECT_TRUE(WorkerRuns(p)) << c.where;
        p.StopThread();
        EXPECT_FALSE(WorkerRuns(p)) << c.where;
        EXPECT_FALSE(s.ConnectionLost) << c.where;
    }
    // Freeing the scenario in the middle of a computer turn stops the worker first.
    auto world = std::make_unique<SmallWorld>(8, 8);
    world->Player(1).Controller = kControllerComputer;
    world->Scenario().CurrentPlayerIndex = 1;
    world->Player(1).BeginTurn();
    world.reset();
}

TEST(PlayerTurns, TheRemotePlayerReplaysInTheSendersOrder) {
    SmallWorld world(8, 8);
    LoopbackNetwork network({Here, There});
    TScenario& s = world.Scenario();
    s.LocalNetworkPlayer = Here;
    TPlayer& p = world.Player(1);
    PlayedElsewhere(p, There);
    TurnDriver driver(s);
    driver.answerAll = false;
    driver.Start(1);
    const uint32_t first = s.ActionSequence;

    // A walk: taken and not answered yet (the group is still walking).
    network.Deliver(There, Here, first, MakeAction(paMoveGroup, {3, 3}));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.taken.size() == 1; }));
    // A talk answer given in a dialog meanwhile goes in without waiting for the walk's result.
    network.Deliver(There, Here, first + 1, MakeAction(paTalkAnswer, {2001}));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.taken.size() == 2; }));
    EXPECT_EQ(p.GetResult(), arPending);
    // Anything else waits for that result; and a message from beyond the walk's own result
    // waits until this machine has posted that result too.
    network.Deliver(There, Here, first + 3, MakeAction(paSelectObject, {77}));
    for (int i = 0; i < 30; ++i) driver.Tick();
    EXPECT_EQ(driver.taken.size(), 2u);
    p.SetResult(arDone);  // the talk answered
    for (int i = 0; i < 30; ++i) driver.Tick();
    EXPECT_EQ(driver.taken.size(), 2u);
    p.PostResult(arNoActionPoints);  // the walk ends here too: sequence first + 2
    ASSERT_TRUE(driver.RunUntil([&] { return driver.taken.size() == 4; }));
    EXPECT_EQ(driver.taken, (std::vector<int32_t>{paMoveGroup, paTalkAnswer, paResult, paSelectObject}));
    p.SetResult(arDone);

    // A message whose type word is not 1 is still an action.
    uint8_t bytes[kNetActionMessageSize];
    TNetActionMessage odd = MakeNetActionMessage(s.ActionSequence, MakeAction(paEndTurn));
    odd.Type = 7;
    WriteNetActionMessage(odd, bytes);
    network.DeliverBytes(There, Here, std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.turns.size() == 2; }));
    EXPECT_FALSE(s.ConnectionLost);
}

// Only the machine that plays a remote side acts for it. A peer that plays no side (even one
// posing as this machine), or the machine of another side with anything but orders that a fight
// waits for, is dropped with a log line, and a bad message of such a peer ends nothing.
TEST(PlayerTurns, TheRemotePlayerTakesActionsOnlyFromItsOwnMachine) {
    constexpr uint32_t Third = 3, Stranger = 9;
    SmallWorld world(8, 8, 3);
    LoopbackNetwork network({Here, There, Third, Stranger});
    TScenario& s = world.Scenario();
    s.LocalNetworkPlayer = Here;
    PlayedElsewhere(world.Player(1), There);
    PlayedElsewhere(world.Player(2), Third);
    TurnDriver driver(s);
    driver.Start(1);
    const uint32_t first = s.ActionSequence;
    ::testing::internal::CaptureStderr();
    network.Deliver(Stranger, Here, first, MakeAction(paEndTurn));
    network.DeliverBytes(Stranger, Here, std::vector<uint8_t>(60, 0));
    network.Deliver(Here, Here, first, MakeAction(paEndTurn));
    network.Deliver(Third, Here, first, MakeAction(paEndTurn));
    network.Deliver(Third, Here, first, MakeAction(paFightOrders, {1}));
    network.Deliver(There, Here, first, MakeAction(paSelectObject, {0}));
    network.Deliver(There, Here, first + 1, MakeAction(paEndTurn));
    const bool ended = driver.RunUntil([&] { return driver.turns.size() == 2; });
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(driver.taken, (std::vector<int32_t>{paSelectObject, paEndTurn}));
    EXPECT_FALSE(s.ConnectionLost);
    size_t drops = 0;
    for (size_t at = log.find("dropped"); at != std::string::npos; at = log.find("dropped", at + 1)) ++drops;
    EXPECT_EQ(drops, 5u) << log;
    EXPECT_NE(log.find("which no fight waits for"), std::string::npos) << log;
    EXPECT_NE(log.find("from network player 9"), std::string::npos) << log;
    EXPECT_NE(log.find("from network player 3"), std::string::npos) << log;
    world.Player(2).StopThread();
}

// Every replayed action is posted or refused at its number, so the turn goes on: nothing that a
// peer sends may leave the replay waiting for an answer or a number that never comes. Another
// side's fight orders are taken only at their number while a fight waits for that side; until
// then they wait aside and the replay goes on.
TEST(PlayerTurns, NoReplayedActionHoldsTheTurn) {
    constexpr uint32_t Third = 3;
    struct Sent {
        uint32_t from;
        uint32_t offset;  // the sequence number, from the turn's first
        TPlayerAction action;
    };
    struct Case {
        const char* what;
        bool fight;
        uint32_t awaited;       // whose orders the fight waits for at first
        uint32_t awaitedLater;  // ... once the test has seen nothing taken meanwhile (0: no change)
        std::vector<Sent> sent;
        std::vector<int32_t> taken;
    };
    const TPlayerAction theirOrders = MakeAction(paFightOrders, {3, 1}), thirdsOrders = MakeAction(paFightOrders, {3, 2});
    const Case cases[] = {
        {"another side's orders while no fight runs", false, 0, 0,
         {{Third, 0, thirdsOrders}, {There, 0, MakeAction(paSelectObject)}, {There, 1, MakeAction(paEndTurn)}},
         {paSelectObject, paEndTurn}},
        {"another side's orders numbered far ahead", false, 0, 0,
         {{Third, 1000, thirdsOrders}, {There, 0, MakeAction(paSelectObject)}, {There, 1, MakeAction(paEndTurn)}},
         {paSelectObject, paEndTurn}},
        {"another side's orders while the fight waits for the other side's", true, There, 0,
         {{Third, 0, thirdsOrders}, {There, 0, MakeAction(paSelectObject)}, {There, 1, MakeAction(paEndTurn)}},
         {paSelectObject, paEndTurn}},
        {"its own orders while the fight waits for the other side's", true, Third, 0,
         {{There, 0, theirOrders}, {There, 1, MakeAction(paSelectObject)}, {There, 2, MakeAction(paEndTurn)}},
         {paSelectObject, paEndTurn}},
        {"a talk answer outside a talk", false, 0, 0,
         {{There, 0, MakeAction(paTalkAnswer, {2001})}, {There, 1, MakeAction(paSelectObject)},
          {There, 2, MakeAction(paEndTurn)}},
         {paTalkAnswer, paSelectObject, paEndTurn}},
        {"kinds that do not exist", false, 0, 0,
         {{There, 0, MakeAction(99)}, {There, 1, MakeAction(paNone)}, {There, 2, MakeAction(-4)},
          {There, 3, MakeAction(paSelectObject)}, {There, 4, MakeAction(paEndTurn)}},
         {paSelectObject, paEndTurn}},
        // The other side's orders come first here, sent before this machine had the first side's:
        // they wait aside for the fight to wait for them, and nothing waits while the fight
        // between its order phases waits for nobody.
        {"a fight's orders in their places", true, 0, There,
         {{Third, 1, thirdsOrders}, {There, 0, theirOrders}, {There, 2, MakeAction(paSelectObject)},
          {There, 3, MakeAction(paEndTurn)}},
         {paFightOrders, paFightOrders, paSelectObject, paEndTurn}},
    };
    for (const Case& c : cases) {
        SmallWorld world(8, 8, 3);
        LoopbackNetwork network({Here, There, Third});
        TScenario& s = world.Scenario();
        s.LocalNetworkPlayer = Here;
        PlayedElsewhere(world.Player(1), There);
        PlayedElsewhere(world.Player(2), Third);
        s.FightRunning = c.fight;
        s.FightOrdersAwaited = c.awaited;
        TurnDriver driver(s);
        std::vector<int32_t> ordersOf;
        // The session's dispatch: fight orders and talk answers are answered by no one (the
        // fight goes on to the other side, then ends; no talk is open), everything else at once.
        driver.dispatch = [&](TPlayer& p, const TPlayerAction& a) {
            if (a.Kind == paFightOrders) {
                ordersOf.push_back(a.Args[1]);
                if (a.Args[1] == 1) s.FightOrdersAwaited = Third;
                else s.FightRunning = false;
            } else if (a.Kind != paTalkAnswer) {
                p.SetResult(arDone);
            }
        };
        ::testing::internal::CaptureStderr();
        driver.Start(1);
        const uint32_t first = s.ActionSequence;
        for (const Sent& m : c.sent) network.Deliver(m.from, Here, first + m.offset, m.action);
        if (c.awaitedLater) {
            for (int i = 0; i < 50; ++i) driver.Tick();
            EXPECT_TRUE(driver.taken.empty()) << c.what;
            s.FightOrdersAwaited = c.awaitedLater;
        }
        const bool ended = driver.RunUntil([&] { return driver.turns.size() == 2; });
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(driver.taken, c.taken) << c.what;
        EXPECT_FALSE(s.ConnectionLost) << c.what;
        uint32_t own = 0;
        for (const Sent& m : c.sent) own += m.from == There;
        const uint32_t others = uint32_t(std::count(ordersOf.begin(), ordersOf.end(), 2));
        EXPECT_EQ(s.ActionSequence, first + own + others) << c.what << ": every number the senders used, once";
        world.Player(2).StopThread();
    }
}

TEST(PlayerTurns, TheRemoteGameEndsWhenTheNetworkSaysSo) {
    struct Case {
        const char* what;
        std::function<void(LoopbackNetwork&, TScenario&)> send;
        bool lost;
    };
    auto system = [](uint32_t type) {
        return [type](LoopbackNetwork& n, TScenario&) { n.DeliverSystem(Here, type); };
    };
    const Case cases[] = {
        {"session lost", system(kNetSessionLost), true},
        {"player destroyed", system(kNetPlayerDestroyed), true},
        {"host migrated", system(kNetHostMigrated), true},
        {"a message cut short",
         [](LoopbackNetwork& n, TScenario&) { n.DeliverBytes(There, Here, std::vector<uint8_t>(60, 0)); }, true},
        {"a number this machine has passed",
         [](LoopbackNetwork& n, TScenario& s) { n.Deliver(There, Here, s.ActionSequence - 1, MakeAction(paSelectObject)); },
         true},
        {"the receive failing", [](LoopbackNetwork& n, TScenario&) { n.failReceives = true; }, true},
        {"another system message", system(0x21), false},
    };
    for (const Case& c : cases) {
        SmallWorld world(8, 8);
        LoopbackNetwork network({Here, There});
        TScenario& s = world.Scenario();
        s.LocalNetworkPlayer = Here;
        s.ActionSequence = 10;
        TPlayer& p = world.Player(1);
        PlayedElsewhere(p, There);
        s.CurrentPlayerIndex = 1;
        p.BeginTurn();
        c.send(network, s);
        if (c.lost) {
            EXPECT_TRUE(Eventually([&] { return bool(s.ConnectionLost); })) << c.what;
        } else {
            // Ignored: the worker takes the message and asks for the next, still waiting for the
            // player's actions.
            EXPECT_TRUE(Eventually([&] { return network.Waiting(Here) == 0; })) << c.what;
            const int asked = network.asks;
            EXPECT_TRUE(Eventually([&] { return network.asks > asked; })) << c.what;
            EXPECT_TRUE(WorkerRuns(p)) << c.what;
            EXPECT_FALSE(s.ConnectionLost) << c.what;
        }
        p.StopThread();  // returns at once: the worker ended, or ends now
        EXPECT_FALSE(WorkerRuns(p)) << c.what;
    }
}

// A computer player whose turn fails (here: its network cannot send) still ends its turn, and the
// error is kept for the main thread to show when it joins the worker.
TEST(PlayerTurns, AFailingComputerTurnStillEnds) {
    SmallWorld world(8, 8, 3);
    LoopbackNetwork network({Here, There});
    TScenario& s = world.Scenario();
    s.LocalNetworkPlayer = Here;
    world.Player(2).Controller = kControllerComputer;
    network.failSends = true;
    TurnDriver driver(s);
    driver.Start(2);
    ASSERT_TRUE(driver.RunUntil([&] { return s.CurrentPlayerIndex == 1; }));
    EXPECT_FALSE(WorkerRuns(world.Player(2)));
    EXPECT_TRUE(s.ConnectionLost);
    EXPECT_TRUE(world.Player(2).WorkerError.empty()) << "shown when the worker was joined";
    EXPECT_EQ(driver.taken, (std::vector<int32_t>{paEndTurn}));
}

namespace {

// One machine of a two-machine game: player 1 is the host's human, player 2 the host's computer
// player; on the other machine both are remote and replay what the host sent.
struct Machine {
    explicit Machine(bool host) : world(10, 10) {
        TScenario& s = world.Scenario();
        s.LocalNetworkPlayer = host ? Here : There;
        world.Player(1).Controller = host ? kControllerHuman : kControllerRemote;
        world.Player(2).Controller = host ? kControllerComputer : kControllerRemote;
        // The guest's sides are both played on the host's machine.
        for (int i = 1; i <= 2; ++i) world.Player(i).NetworkSender = host ? 0 : Here;
        world.SetRelation(1, 2, kRelationEnemy);
        walker = world.AddGroup(1, 1, 1, {world.NewUnit(3, 10, 60), world.NewUnit(2, 10, 60)});
        world.AddGroup(2, 8, 8);
        s.RebuildOccupancy();
    }

    // The session's dispatch of what these turns post: selections, walks, results and turn ends.
    void Dispatch(TPlayer& p, const TPlayerAction& a) {
        TScenario& s = world.Scenario();
        switch (a.Kind) {
            case paSelectObject:
                p.SelectObject(s.FindObjectByID(a.Args[0]));
                p.SetResult(arDone);
                break;
            case paMoveGroup:
                if (TGroup* g = p.GetSelectedGroup()) g->MoveTo(a.Args[0], a.Args[1], true, a.Args[4]);
                else p.SetResult(arCannotGo);
                break;
            default: p.SetResult(arDone); break;
        }
    }

    // What the saved game holds apart from what only the clock decides (each group's tick count,
    // and the facing and frame of its idle animation, which the presentation generator turns) and
    // what each machine keeps for its own player alone: who plays each side, and the bestiary,
    // which only a local human fills.
    std::vector<uint8_t> SavedBytes() {
        TScenario& s = world.Scenario();
        // The turn that began last may have its worker waiting still (the guest's replay of the
        // host's human): it goes before the players are changed under it.
        for (int i = 1; i <= 2; ++i) world.Player(i).StopThread();
        for (int i = 1; i <= 2; ++i) {
            world.Player(i).Controller = kControllerHuman;
            world.Player(i).SeenPrototypes.Clear();
        }
        for (int i = 0; i < s.Objects.Count(); ++i)
            if (s.Objects[i]->Kind == kMapObjectGroup) {
                auto* g = static_cast<TGroup*>(s.Objects[i]);
                g->TickCounter = 0;
                g->Frame = 0;
                g->Facing = g->TargetFacing = g->WantedFacing = 0;
            }
        Platform::MemoryStream out;
        s.SaveToStream(out);
        return out.Bytes();
    }

    SmallWorld world;
    TGroup* walker = nullptr;
};

}  // namespace

TEST(PlayerTurns, TwoMachinesFedTheSameActionsSaveTheSameBytes) {
    LoopbackNetwork network({Here, There});
    // The host's human: two rounds of select, walk and end of turn, each posted once the last is
    // answered, as the map window and command pad would.
    auto play = [&](Machine& m, bool host) {
        TScenario& s = m.world.Scenario();
        Base::SeedRandom(Base::GameRandom, 1234);
        TurnDriver driver(s);
        driver.dispatch = [&](TPlayer& p, const TPlayerAction& a) { m.Dispatch(p, a); };
        std::vector<TPlayerAction> human;
        for (int round = 0; round < 2; ++round) {
            human.push_back(MakeAction(paSelectObject, {m.walker->ID}));
            human.push_back(MakeMoveGroupAction(4 + 2 * round, 3 + 2 * round, 0, 0, 0, 0, 0, 1));
            human.push_back(MakeAction(paEndTurn));
        }
        size_t next = 0;
        int rounds = 0;
        driver.onTurnStart = [&](int index) { if (index == 1) ++rounds; };
        driver.Start(1);
        return driver.RunUntil([&] {
            TPlayer* p = s.GetCurrentPlayer();
            if (host && s.CurrentPlayerIndex == 1 && next < human.size() && p->GetResult() != arPending)
                p->PostAction(true, human[next++]);
            return rounds == 3;
        });
    };
    Machine host(true);
    ASSERT_TRUE(play(host, true));
    const Base::TRandomState hostRandom = Base::GameRandom;
    const uint32_t hostSequence = host.world.Scenario().ActionSequence;
    EXPECT_GT(host.walker->X, 40 * 4);  // the walks went somewhere
    Machine guest(false);
    ASSERT_TRUE(play(guest, false));
    EXPECT_FALSE(guest.world.Scenario().ConnectionLost);
    EXPECT_EQ(Base::GameRandom, hostRandom);
    EXPECT_EQ(guest.world.Scenario().ActionSequence, hostSequence);
    EXPECT_EQ(guest.walker->X, host.walker->X);
    EXPECT_EQ(guest.walker->Y, host.walker->Y);
    const std::vector<uint8_t> a = guest.SavedBytes(), b = host.SavedBytes();
    ASSERT_EQ(a.size(), b.size());
    size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(first, a.size()) << "the saved games part at byte " << first;
}
