// The fight screen: the same fight played on the screen, tick by tick, and by the quick fight ends
// the same for the same seed and orders; and the order giving of a local human.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "combat/support/fight_world.h"
#include "common/toolkit_harness.h"
#include "foundation/random.h"
#include "screens/fight_dialog.h"
#include "world/player_action.h"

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

}  // namespace
}  // namespace FightTest
