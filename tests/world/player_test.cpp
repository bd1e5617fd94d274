// Players: the mailbox between a worker thread and the main thread, the notification queue,
// relations, and the player record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ai/ai_handler.h"
#include "common/error_message.h"
#include "world/network_link.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/services_unit_world.h"
#include "world/support/map_fixture.h"
#include "world/unit.h"
#include "world/support/thread_waits.h"

using namespace GameData;
using WorldTest::Eventually;

namespace {

// Keeps what the players send.
class RecordingLink : public TNetworkLink {
public:
    struct Sent {
        uint32_t from, to, flags;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    void Send(uint32_t from, uint32_t to, uint32_t flags, const void* data, size_t size) override {
        const auto* b = static_cast<const uint8_t*>(data);
        sent.push_back({from, to, flags, std::vector<uint8_t>(b, b + size)});
    }
    bool Receive(uint32_t, uint32_t, uint32_t&, std::vector<uint8_t>&) override { return false; }
    bool IsConnected(uint32_t) override { return true; }
};

class Players : public ::testing::Test {
protected:
    std::unique_ptr<TScenario> scenario = MapTest::MakeScenario(8, 8);
    RecordingLink link;
    void TearDown() override { SetNetworkLink(nullptr); }

    void SetUp() override {
        for (int i = 0; i < 3; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
        scenario->CurrentPlayerIndex = 1;
    }
    TPlayer& P(int i) { return *scenario->Players[i]; }
};

// Runs body on a worker and gives the main thread ways to wait for it: until it ends, or until
// it blocks in a wait.
class Worker {
public:
    template <typename F>
    explicit Worker(F body)
        : thread_([this, body] {
              id = WorldTest::CurrentThreadID();
              try {
                  body();
              } catch (const EThreadTermination&) {
                  terminated = true;
              }
              done = true;
          }) {}
    ~Worker() { thread_.join(); }
    bool WaitDone() { return Eventually([this] { return bool(done); }); }
    // True once the worker sleeps in a wait; false when it ended instead.
    bool WaitBlocked() {
        Eventually([this] { return done || WorldTest::ThreadSleeps(id); });
        return !done;
    }
    std::atomic<bool> done{false}, terminated{false};
    std::atomic<pid_t> id{0};

private:
    std::thread thread_;
};

}  // namespace

TEST_F(Players, EveryPostAdvancesTheSequenceAndOnlyAskedPostsAreSent) {
    TPlayer& p = P(1);
    scenario->ActionSequence = 41;
    scenario->LocalNetworkPlayer = 77;
    p.PostAction(true, MakeAction(paSelectObject, {1003}));  // no network game: nothing to send to
    EXPECT_EQ(p.GetResult(), arPending);

    SetNetworkLink(&link);
    p.PostAction(true, MakeAction(paEndTurn));
    p.PostResult(arCannotGo);  // every machine makes its own results: counted, never sent
    p.PostAction(false, MakeAction(paLeaveCity));
    EXPECT_EQ(scenario->ActionSequence, 45u);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].from, 77u);
    EXPECT_EQ(link.sent[0].to, kNetAllPlayers);
    EXPECT_EQ(link.sent[0].flags, kNetSendGuaranteed);
    TNetActionMessage m{};
    ASSERT_TRUE(ReadNetActionMessage(link.sent[0].bytes.data(), link.sent[0].bytes.size(), m));
    EXPECT_EQ(m.Size, kNetActionMessageSize);
    EXPECT_EQ(m.Type, kNetActionMessageType);
    EXPECT_EQ(m.Sequence, 42u) << "the number before the post";
    EXPECT_EQ(m.Action.Kind, paEndTurn);


    // The mailbox holds one action: the last post wins. Taking it leaves kind 0 and zeros, and
    // the result word stays pending until the main thread answers.
    TPlayerAction taken{};
    p.TakeAction(taken);
    EXPECT_EQ(taken.Kind, paLeaveCity);
    TPlayerAction empty{}, zero{};
    empty.Args[5] = 9;
    p.TakeAction(empty);
    EXPECT_EQ(std::memcmp(&empty, &zero, sizeof empty), 0);
    EXPECT_EQ(p.GetResult(), arPending);
    p.SetResult(arDone);
    EXPECT_EQ(p.GetResult(), arDone);
}

TEST_F(Players, AWorkerPostsAndWaitsWhileTheMainThreadTakesAndAnswers) {
    TPlayer& p = P(2);
    std::vector<int32_t> results;
    Worker worker([&] {
        p.PostAction(true, MakeAction(paSelectObject, {5}));
        results.push_back(p.WaitResult());
        p.PostAction(true, MakeAction(paEndTurn));
        p.WaitActionTaken();
        results.push_back(p.WaitResult());
    });

    // The main thread's side, as the game session's dispatch does it once per tick.
    std::vector<int32_t> kinds;
    for (int answer = 0; answer < 2; ++answer) {
        TPlayerAction a{};
        if (!Eventually([&] {
                p.TakeAction(a);
                return a.Kind != paNone;
            }))
            break;
        kinds.push_back(a.Kind);
        EXPECT_TRUE(worker.WaitBlocked()) << "the worker stays blocked until the answer";
        p.SetResult(a.Kind == paEndTurn ? arDone : arDiscovered);
    }
    ASSERT_TRUE(worker.WaitDone());
    EXPECT_EQ(kinds, (std::vector<int32_t>{paSelectObject, paEndTurn}));
    EXPECT_EQ(results, (std::vector<int32_t>{arDiscovered, arDone}));
    EXPECT_FALSE(worker.terminated);
}

TEST_F(Players, StoppingEndsEveryWaitOfTheWorker) {
    TPlayer& p = P(2);
    for (int which = 0; which < 2; ++which) {
        p.StopFlag = 0;
        p.SetResult(arDone);
        TPlayerAction drop{};
        p.TakeAction(drop);
        Worker worker([&] {
            if (which == 0) {
                p.PostAction(false, MakeAction(paSelectObject));
                p.WaitResult();
            } else {
                p.PostAction(false, MakeAction(paSelectObject));
                p.WaitActionTaken();
            }
        });
        EXPECT_TRUE(worker.WaitBlocked()) << which;
        p.RequestStop();
        ASSERT_TRUE(worker.WaitDone()) << which;
        EXPECT_TRUE(worker.terminated) << which;
    }
}

TEST_F(Players, AnAnswerWaitsForDeadUnitsExceptTheAnswerToTheEndOfTheTurn) {
    TPlayer& p = P(2);
    scenario->DeadUnitsPending = true;
    {
        p.PostAction(false, MakeAction(paFight, {9}));
        p.SetResult(arDone);
        Worker worker([&] { p.WaitResult(); });
        EXPECT_TRUE(worker.WaitBlocked());
        scenario->DeadUnitsPending = false;
        EXPECT_TRUE(worker.WaitDone());
    }
    // The main thread joins the worker right after answering the end of the turn.
    scenario->DeadUnitsPending = true;
    p.PostAction(false, MakeAction(paEndTurn));
    p.SetResult(arDone);
    Worker worker([&] { p.WaitResult(); });
    EXPECT_TRUE(worker.WaitDone());
    scenario->DeadUnitsPending = false;
}

TEST_F(Players, AReplayIsPlacedOnlyAtItsSequenceNumberAndIntoAnEmptyMailbox) {
    TPlayer& p = P(2);
    scenario->ActionSequence = 10;
    auto post = [] { return TReplayVerdict::Post; };
    auto place = [&](int32_t kind, uint32_t sequence, const std::function<TReplayVerdict()>& verdict) {
        return p.PlaceReplayedAction(MakeAction(kind), sequence, verdict);
    };
    // Two local results first (a walk's, say): each goes in and is taken before the replay.
    for (int code : {arEvent, arDone}) {
        EXPECT_EQ(place(paLeaveCity, 12, post), TReplayPlace::Waiting);
        p.PostResult(code);
        EXPECT_EQ(place(paLeaveCity, 12, post), TReplayPlace::Waiting) << "the mailbox is full";
        TPlayerAction a{};
        p.TakeAction(a);
        EXPECT_EQ(a.Args[0], code);
    }
    p.SetResult(arDone);
    // At its number the verdict decides: waiting or dropping leave the number to what comes.
    EXPECT_EQ(place(paLeaveCity, 12, [] { return TReplayVerdict::Wait; }), TReplayPlace::Waiting);
    EXPECT_EQ(place(paLeaveCity, 12, [] { return TReplayVerdict::Drop; }), TReplayPlace::Dropped);
    EXPECT_EQ(scenario->ActionSequence, 12u);
    EXPECT_FALSE(p.HasAction());
    // A refusal takes the number and posts nothing, as every machine does with it.
    EXPECT_EQ(place(99, 12, [] { return TReplayVerdict::Refuse; }), TReplayPlace::Placed);
    EXPECT_EQ(scenario->ActionSequence, 13u);
    EXPECT_FALSE(p.HasAction());
    EXPECT_EQ(p.GetResult(), arDone);
    // Answers given inside an open action leave the result word; anything else opens one.
    for (int32_t kind : {paTalkAnswer, paFightOrders, paLeaveCity}) {
        const uint32_t at = scenario->ActionSequence;
        EXPECT_EQ(place(kind, at, post), TReplayPlace::Placed);
        EXPECT_TRUE(p.HasAction());
        EXPECT_EQ(p.GetResult(), kind == paLeaveCity ? arPending : arDone) << kind;
        TPlayerAction a{};
        p.TakeAction(a);
        EXPECT_EQ(a.Kind, kind);
    }
    // A number the local counter has passed can never be reached: out of step, nothing placed.
    EXPECT_EQ(place(paEndTurn, 12, post), TReplayPlace::Passed);
    EXPECT_EQ(scenario->ActionSequence, 16u);
    EXPECT_FALSE(p.HasAction());
}

TEST_F(Players, NotificationsAreAQueueOwnedByThePlayer) {
    TPlayer& p = P(1);
    EXPECT_EQ(p.PopNotification(), nullptr);
    for (int i = 0; i < 3; ++i) p.AddNotification(new TNotification{nkUnitSeen, int16_t(i), 2, 1000 + i, 0});
    EXPECT_EQ(p.GetNotificationCount(), 3);
    EXPECT_EQ(p.GetNotification(2)->UnitID, 1002);
    EXPECT_EQ(p.GetNotification(3), nullptr);
    std::unique_ptr<TNotification> first(p.PopNotification());
    EXPECT_EQ(first->UnitID, 1000);
    EXPECT_EQ(p.GetNotificationCount(), 2);
    p.ClearNotifications();
    EXPECT_EQ(p.GetNotificationCount(), 0);
    p.AddNotification(new TNotification{nkUnitDiscovered, 0, 0, 1, 0});  // freed with the player
}

TEST_F(Players, Relations) {
    TPlayer& p = P(1);
    p.Relations[0] = kRelationNeutral;
    p.Relations[1] = kRelationEnemy;  // the stored byte toward itself counts for nothing
    p.Relations[2] = kRelationFriend;
    auto other = MapTest::MakeScenario(4, 4);
    TPlayer stranger(other.get());
    other->Players.Add(new TPlayer(other.get()));

    EXPECT_EQ(p.GetRelation(&P(0)), kRelationNeutral);
    EXPECT_EQ(p.GetRelation(&P(1)), kRelationSelf);
    EXPECT_EQ(p.GetRelation(&P(2)), kRelationFriend);
    EXPECT_EQ(p.GetRelation(nullptr), kRelationNone);
    EXPECT_EQ(p.GetRelation(&stranger), kRelationNone);          // in no scenario's list
    EXPECT_EQ(p.GetRelation(other->Players[0]), kRelationNone);  // another scenario's player 0

    EXPECT_EQ(p.GetRelationToGroup(nullptr), kRelationNone);
}

// The built-in world answers a unit's player and the difficulty question in one call each; it
// must give what its own single questions, asked in turn, give.
TEST_F(Players, TheWorldsCombinedAnswersAgreeWithItsSingleQuestions) {
    TUnitWorld& w = UnitWorld();
    auto* group = new TGroup(scenario.get());
    group->PlayerIndex = 2;
    scenario->Objects.Add(group);
    auto* strayGroup = new TGroup(scenario.get());
    strayGroup->PlayerIndex = 9;  // no such player
    scenario->Objects.Add(strayGroup);
    auto* city = new TCity(scenario.get());
    city->Owner = 1;
    scenario->Objects.Add(city);
    struct Case {
        TMapObject* owner;
        uint8_t ownerIndex;
        TPlayer* want;
    } units[] = {
        {nullptr, 0, nullptr},    {group, 0, &P(2)},      {strayGroup, 0, nullptr},
        {city, kNoPlayer, &P(1)}, {city, 2, &P(2)},       {city, 7, nullptr},
    };
    for (const Case& c : units) {
        TUnit u;
        u.Owner = c.owner;
        u.OwnerIndex = c.ownerIndex;
        EXPECT_EQ(w.GetUnitPlayer(u), c.want) << int(c.ownerIndex);
        EXPECT_EQ(w.GetUnitPlayer(u), w.TUnitWorld::GetUnitPlayer(u)) << int(c.ownerIndex);
        EXPECT_EQ(u.GetPlayer(), c.want) << int(c.ownerIndex);
    }

    for (int standAlone = 0; standAlone < 2; ++standAlone)
        for (int32_t controller : {kControllerHuman, kControllerComputer})
            for (uint8_t relation : {kRelationEnemy, kRelationFriend}) {
                scenario->StandAlone = uint32_t(standAlone);
                TPlayer& p = P(2);
                p.Controller = controller;
                p.Relations[1] = relation;
                const bool want = !standAlone && controller == kControllerComputer && relation == kRelationEnemy;
                EXPECT_EQ(w.IsScaledByDifficulty(p), want) << standAlone << controller << int(relation);
                EXPECT_EQ(w.TUnitWorld::IsScaledByDifficulty(p), want) << standAlone << controller << int(relation);
                EXPECT_EQ(IsScaledByDifficultyInWorld(p), want) << standAlone << controller << int(relation);
            }
    // A player toward itself is no enemy.
    P(1).Controller = kControllerComputer;
    P(1).Relations[1] = kRelationEnemy;
    EXPECT_FALSE(w.IsScaledByDifficulty(P(1)));
}

TEST_F(Players, TheRecordRoundTripsAndNamesItsRevealedAreasByID) {
    for (int32_t id : {31, 32}) {
        auto* area = new TArea;
        area->ID = id;
        scenario->Areas.Add(area);
    }
    TPlayer& p = P(1);
    p.ID = 5;
    p.Controller = kControllerComputer;
    p.Gold = -12;
    p.Color = 3;
    p.Name = "Kr\xE1\x34";
    p.PictureKey = 4711;
    p.Relations[2] = kRelationEnemy;
    p.WalkStoppedShort = 1;
    p.Discovery = 1;
    p.UnitDiscovered = 1;  // not stored
    p.RevealedAreas.Add(scenario->Areas[1]);
    p.ArrivalArea->AddCell(2, 3);
    p.Notes = {"prv\xE1", ""};
    p.ConversationTexts = {"x"};
    p.SeenPrototypes.Add(7);
    p.SeenPrototypes.Add(3);
    AIHandler::HandlerOf(p).NextID = 10042;
    AIHandler::HandlerOf(p).Orders.Push("DELETE_TASK 10001");

    std::vector<uint8_t> bytes = MapTest::Save(p);
    TPlayer q(scenario.get());
    MapTest::Load(q, bytes);
    EXPECT_EQ(MapTest::Save(q), bytes);
    EXPECT_EQ(q.Name, p.Name);
    EXPECT_EQ(q.Gold, -12);
    ASSERT_EQ(q.RevealedAreas.Count(), 1);
    EXPECT_EQ(q.RevealedAreas[0], scenario->Areas[1]);
    EXPECT_EQ(q.UnitDiscovered, 0);
    EXPECT_EQ(AIHandler::HandlerOf(q).Orders.Count, 1);
    EXPECT_EQ(q.SeenPrototypes[1], 3);

    // An area the scenario does not hold stops the load.
    scenario->Areas.Clear();
    TPlayer r(scenario.get());
    Platform::MemoryStream in(bytes);
    EXPECT_EQ(TestSupport::MessageOf([&] { r.LoadFromStream(in); }), "Object with given ID not found (32).");

    q.Clear();
    EXPECT_EQ(q.Gold, 0);
    EXPECT_EQ(q.Controller, kControllerHuman);
    EXPECT_EQ(q.RevealedAreas.Count(), 0);
    EXPECT_EQ(AIHandler::HandlerOf(q).Orders.Count, 0);
    EXPECT_TRUE(q.Notes.empty());
    EXPECT_EQ(q.SeenPrototypes.Count(), 0);
}
