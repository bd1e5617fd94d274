// The fight screen: the same fight played on the screen, tick by tick, and by the quick fight ends
// the same for the same seed and orders; and the order giving of a local human.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "combat/support/fight_world.h"
#include "common/toolkit_harness.h"
#include "foundation/random.h"
#include "screens/fight_dialog.h"
#include "world/network_link.h"
#include "world/player_action.h"
#include "world/support/loopback_network.h"

namespace FightTest {
namespace {

using namespace GameData;
using Main::TFightDialog;

// Takes a fight-orders action from the acting player's mailbox as the session would.
bool Dispatch(TFightDialog& dialog, TPlayer* acting) {
    TPlayerAction action{};
    {
        std::lock_guard<std::mutex> lock(acting->Lock);
        action = acting->Mailbox;
        if (action.Kind != paFightOrders) return false;
        acting->Mailbox = TPlayerAction{};
    }
    Main::DispatchFightOrders(dialog, action);
    return true;
}

struct Outcome {
    std::map<int32_t, std::pair<int16_t, int16_t>> units;  // ID: hit points, experience
    Base::TRandomState random;
    bool operator==(const Outcome&) const = default;
};

class FightScreen : public FightWorld {
protected:
    ToolkitTest::Harness harness;
    std::unique_ptr<TFightDialog> dialog;
    TGroup* attacker = nullptr;
    TGroup* defender = nullptr;

    void SetUp() override {
        FightWorld::SetUp();
        dialog = std::make_unique<TFightDialog>(harness.system.get());
        scenario->CurrentPlayerIndex = kHuman;
    }
    void TearDown() override {
        Main::SetFightWait(nullptr);
        dialog.reset();
        FightWorld::TearDown();
    }
    // A fresh scenario with both sides played by computers, the same for the same seed.
    void Armies(uint32_t seed) {
        fight.Reset();
        scenario = std::make_unique<TScenario>(0);
        for (int i = 0; i < 3; ++i) {
            auto* player = new TPlayer(scenario.get());
            player->ID = 100 + i;
            player->Controller = kControllerComputer;
            scenario->Players.Add(player);
        }
        Player(kHuman)->Relations[kEnemy] = kRelationEnemy;
        Player(kEnemy)->Relations[kHuman] = kRelationEnemy;
        scenario->CurrentPlayerIndex = kHuman;
        Base::SeedRandom(Base::GameRandom, seed);
        Fight({{.hp = 30, .attack = 14}, {.hp = 26, .defence = 6}, {.hp = 34}},
              {{.hp = 28, .attack = 13}, {.hp = 40, .defence = 3}});
        attacker = fight.Attacker;
        defender = fight.Defender;
        fight.Reset();
    }
    Outcome Read() {
        Outcome o;
        for (TUnit* u : scenario->Units) o.units[u->ID] = {u->Stats.HitPoints.Value, u->Stats.Experiences};
        o.random = Base::GameRandom;
        return o;
    }
};

TEST_F(FightScreen, TheScreenAndTheQuickFightGiveTheSameResultForTheSameFight) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The screen, tick by tick.
        Armies(seed);
        dialog->StartGroupFight(attacker, defender);
        ASSERT_TRUE(dialog->Fight.Attacker);
        int ticks = 0;
        while (dialog->Fight.Attacker && ticks < 200000) {
            dialog->Update();
            Dispatch(*dialog, Player(kHuman));
            if (dialog->Fight.IsAIRunning()) std::this_thread::yield();
            ++ticks;
        }
        ASSERT_LT(ticks, 200000) << "the fight on the screen did not end";
        const Outcome screen = Read();

        // The quick fight from the same start.
        Armies(seed);
        Main::SetFightWait([this](const std::function<bool()>& done) {
            while (!done())
                if (!Dispatch(*dialog, Player(kHuman))) std::this_thread::yield();
        });
        dialog->QuickGroupFight(attacker, defender);
        Main::SetFightWait(nullptr);
        const Outcome quick = Read();
        EXPECT_EQ(screen.units, quick.units);
        EXPECT_EQ(screen.random, quick.random);
        // The fight did happen: blows were struck.
        int hitPoints = 0;
        for (const auto& [id, u] : screen.units) hitPoints += u.first;
        EXPECT_LT(hitPoints, 30 + 26 + 34 + 28 + 40);
        EXPECT_GT(ticks, 100);
    }
}

TEST_F(FightScreen, ALocalAttackerGivesOrdersByClicksAndKeys) {
    Fight({{}, {}}, {{}, {}});
    TGroup* attacker = fight.Attacker;
    TGroup* defender = fight.Defender;
    fight.Reset();
    dialog->StartGroupFight(attacker, defender);
    TFightDialog& f = *dialog;
    ASSERT_EQ(f.Phase, 0);
    ASSERT_TRUE(f.IsSideLocal());
    // Click an attacker, then a defender: an attack order.
    f.UnitClicked(0);
    EXPECT_EQ(f.Selected, 0);
    f.UnitClicked(3);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foAttack);
    EXPECT_EQ(f.Fight.Orders[0].Target, 3);
    // The key '5' acts as a click on slot 4.
    uint32_t key = '5';
    f.KeyDown(key, 0);
    EXPECT_EQ(f.Fight.Orders[0].Target, 4);
    // Right clicks: deselect first, then clear the clicked unit's order.
    f.ClearOrderOrSelection(0);
    EXPECT_EQ(f.Selected, -1);
    f.ClearOrderOrSelection(0);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foNone);
    // A click on one's own selected unit clears its order too.
    f.UnitClicked(1);
    f.UnitClicked(3);
    f.UnitClicked(1);
    EXPECT_EQ(f.Fight.Orders[1].Kind, foNone);
    // Confirm sends the side's orders as one action; they count once the session hands them back.
    f.UnitClicked(4);
    f.Confirm();
    TPlayerAction posted = Player(kHuman)->Mailbox;
    EXPECT_EQ(posted.Kind, paFightOrders);
    EXPECT_EQ(posted.Args[0], Main::fdOrdersComplete);
    EXPECT_EQ(f.Phase, 0);
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    f.Update();
    EXPECT_EQ(f.Phase, 1);
    EXPECT_EQ(f.Fight.Orders[1].Target, 4);
    // Input for a side that is not local does nothing.
    f.UnitClicked(3);
    EXPECT_EQ(f.Selected, -1);
}

TEST_F(FightScreen, OrdersFromOutsideAreTakenOnlyWhenLegalAndOnlyInTheOrderPhases) {
    Fight({{}}, {{}});
    TGroup* attacker = fight.Attacker;
    TGroup* defender = fight.Defender;
    fight.Reset();
    dialog->StartGroupFight(attacker, defender);
    TFightDialog& f = *dialog;
    int32_t words[12] = {};
    TFightOrder bad{true, foAttack, -1, 9};  // a target slot that does not exist
    EncodeFightOrder(bad, words);
    f.SetOrders(Main::fdOrdersComplete, words);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foNone);
    EXPECT_EQ(f.Decision, Main::fdOrdersComplete);
    f.Phase = 5;
    f.Decision = Main::fdNone;
    f.SetOrders(Main::fdLeave, words);
    EXPECT_EQ(f.Decision, Main::fdNone);
}

TEST(FightDrawOrder, TheFallenLieUnderTheLivingAndNearerUnitsCoverFartherOnes) {
    using Main::TUnitData;
    auto at = [](int32_t x, int32_t y, int32_t animation) {
        TUnitData u;
        u.X = x, u.Y = y, u.Animation = animation;
        return u;
    };
    struct Case {
        const char* what;
        TUnitData a, b;
        int expected;  // -1: a is drawn first
    };
    const Case cases[] = {
        {"a dead unit under one walking over its tile", at(96, 96, Main::faDead), at(96, 90, Main::faWalking), -1},
        {"a dying unit under a standing one further up", at(96, 200, Main::faDying), at(96, 20, Main::faStanding), -1},
        {"a hit unit counts as living", at(96, 200, Main::faHit), at(96, 20, Main::faDead), 1},
        {"the farther unit (smaller y) first", at(40, 100, Main::faStanding), at(300, 101, Main::faStanding), -1},
        {"on one row the one further right first", at(100, 64, Main::faMelee), at(160, 64, Main::faStanding), 1},
        {"the same place", at(32, 32, Main::faDead), at(32, 32, Main::faDying), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFightDialog::CompareDrawOrder(&c.a, &c.b), c.expected) << c.what;
        EXPECT_EQ(TFightDialog::CompareDrawOrder(&c.b, &c.a), -c.expected) << c.what;
    }
}

// The defending side plays at another machine: its orders come over the network while this
// machine's human attacker is the acting player, and nobody else reads the network meanwhile.
class RemoteDefender : public FightScreen {
protected:
    static constexpr uint32_t kHere = 1, kThere = 2, kStranger = 3;
    std::unique_ptr<WorldTest::LoopbackNetwork> network;

    void SetUp() override {
        FightScreen::SetUp();
        network = std::make_unique<WorldTest::LoopbackNetwork>(std::vector<uint32_t>{kHere, kThere, kStranger});
        scenario->LocalNetworkPlayer = kHere;
        Player(kEnemy)->Controller = kControllerRemote;
        Player(kEnemy)->NetworkSender = kThere;
    }
    void TearDown() override {
        network.reset();
        FightScreen::TearDown();
    }
    // The defenders' orders as the other machine sends them: its first unit attacks slot 0.
    static TPlayerAction DefenderOrders() {
        TPlayerAction action{};
        action.Kind = paFightOrders;
        action.Args[0] = Main::fdOrdersComplete;
        EncodeFightOrder(TFightOrder{true, foAttack, 0, 0}, &action.Args[1]);
        return action;
    }
    // A fight whose attackers have confirmed: the screen waits in phase 1 for the other machine.
    void StartAndConfirm() {
        Fight({{}, {}}, {{}, {}});
        TGroup* a = fight.Attacker;
        TGroup* d = fight.Defender;
        fight.Reset();
        dialog->StartGroupFight(a, d);
        const size_t sent = network->Waiting(kThere);
        dialog->Confirm();
        ASSERT_TRUE(Dispatch(*dialog, Player(kHuman)));
        dialog->Update();
        ASSERT_EQ(dialog->Phase, 1);
        EXPECT_EQ(network->Waiting(kThere), sent + 1) << "the attackers' orders went to the other machine";
    }
};

TEST_F(RemoteDefender, TheOtherMachinesOrdersAreTakenAtTheirPlaceInTheSequence) {
    StartAndConfirm();
    TFightDialog& f = *dialog;
    f.Update();  // nothing has come yet
    EXPECT_EQ(f.Phase, 1);
    // An action still waits in the mailbox: the message is kept until it has been taken.
    Player(kHuman)->PostAction(false, MakeAction(paResult));
    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paResult);
    TPlayerAction taken{};
    Player(kHuman)->TakeAction(taken);
    network->Deliver(kThere, kHere, scenario->ActionSequence + 1, DefenderOrders());  // the one after it
    f.Update();
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    EXPECT_FALSE(scenario->ConnectionLost);
    f.Update();
    EXPECT_EQ(f.Phase, 2);
    EXPECT_EQ(f.Fight.Orders[3].Kind, foAttack);
    EXPECT_EQ(f.Fight.Orders[3].Target, 0);
}

TEST_F(RemoteDefender, OrdersFromAMachineThatPlaysNoSideAreDropped) {
    StartAndConfirm();
    TFightDialog& f = *dialog;
    network->Deliver(kStranger, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paNone);
    EXPECT_FALSE(scenario->ConnectionLost);
    EXPECT_EQ(f.Phase, 1);
    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    f.Update();
    EXPECT_EQ(f.Phase, 2);
}

TEST_F(RemoteDefender, AnythingButItsOrdersInStepEndsTheNetworkGameAndTheFight) {
    struct Case {
        const char* what;
        std::function<void(WorldTest::LoopbackNetwork&, uint32_t sequence)> send;
        bool lost;
    };
    const Case cases[] = {
        {"an ignored system message",
         [](auto& n, uint32_t) { n.DeliverSystem(kHere, 0x21); }, false},
        {"the session lost", [](auto& n, uint32_t) { n.DeliverSystem(kHere, kNetSessionLost); }, true},
        {"the host migrated", [](auto& n, uint32_t) { n.DeliverSystem(kHere, kNetHostMigrated); }, true},
        {"orders out of step", [](auto& n, uint32_t seq) { n.Deliver(kThere, kHere, seq - 1, DefenderOrders()); }, true},
        {"another kind of action",
         [](auto& n, uint32_t seq) { n.Deliver(kThere, kHere, seq, MakeAction(paEndTurn)); }, true},
        {"a message cut short", [](auto& n, uint32_t) { n.DeliverBytes(kThere, kHere, std::vector<uint8_t>(20, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAndConfirm();
        c.send(*network, scenario->ActionSequence);
        dialog->Update();
        EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paNone) << "nothing reaches the mailbox";
        EXPECT_EQ(bool(scenario->ConnectionLost), c.lost);
        // A lost connection ends the fight at the next tick instead of waiting for ever.
        dialog->Update();
        EXPECT_EQ(dialog->Fight.Attacker == nullptr, c.lost);
        if (dialog->Fight.Attacker) dialog->Finish();
        scenario->ConnectionLost = false;
        while (network->Waiting(kHere) > 0) {
            uint32_t sender;
            std::vector<uint8_t> bytes;
            network->Receive(kHere, 0, sender, bytes);
        }
    }
}

TEST_F(RemoteDefender, TheQuickFightTakesTheOtherMachinesOrdersAndStopsWhenItIsLost) {
    Player(kHuman)->Controller = kControllerComputer;
    Fight({{.hp = 30, .attack = 14}}, {{.hp = 60, .defence = 6}});
    TGroup* a = fight.Attacker;
    TGroup* d = fight.Defender;
    fight.Reset();
    // The other machine answers every round; after three rounds it is gone.
    int rounds = 0;
    Main::SetFightWait([&](const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i) {
            if (Dispatch(*dialog, Player(kHuman))) continue;
            if (dialog->Phase == 1 && network->Waiting(kHere) == 0 && Player(kHuman)->Mailbox.Kind == paNone) {
                if (++rounds > 3)
                    network->DeliverSystem(kHere, kNetSessionLost);
                else
                    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
            }
            std::this_thread::yield();
        }
    });
    dialog->QuickGroupFight(a, d);
    EXPECT_GE(rounds, 4);
    EXPECT_TRUE(scenario->ConnectionLost);
    EXPECT_FALSE(scenario->FightRunning);
    EXPECT_FALSE(dialog->Fight.Attacker);
    // The defender's blows landed: its orders were the other machine's.
    EXPECT_LT(a->Units[0]->Stats.HitPoints.Value, 30);
}

}  // namespace
}  // namespace FightTest
