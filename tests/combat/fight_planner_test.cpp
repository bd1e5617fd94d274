// The fight-round planner: the one-step choice, the plan search, and the worker thread that
// borrows the game's generator and leaves the real fight's units as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "combat/fight_planner.h"
#include "engine/action_thread.h"
#include "foundation/random.h"
#include "platform/stream.h"
#include "services/game_settings.h"
#include "support/fight_world.h"

namespace FightTest {
namespace {

using namespace GameData;

class FightPlanner : public FightWorld {
protected:
    TPlayer& Me() { return *Player(kHuman); }

    // Every unit of the fight as bytes, with its identity.
    std::vector<uint8_t> Units() {
        Platform::MemoryStream out;
        for (int slot = 0; slot < kFightSlots; ++slot)
            if (TUnit* u = U(slot)) {
                u->BaseStats.SaveToStream(out);
                u->Stats.SaveToStream(out);
                out.WriteValue<int32_t>(u->Effects.Count());
                for (const TAfterEffect* e : u->Effects) e->SaveToStream(out);
                out.WriteValue<int64_t>(u->UnitType);
                out.WriteValue<int32_t>(u->Prototype->ID);
                out.WriteValue<int32_t>(u->Wounds.Count());
            }
        return out.Bytes();
    }
    void WaitForPlanner() {
        for (int i = 0; i < 60000 && !fight.PlannerDone.load(std::memory_order_acquire); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(fight.PlannerDone.load(std::memory_order_acquire));
    }
    // A fight of two groups of three in which every unit knows a handful of spells.
    void Casters() {
        spells.Clear();
        Fight({{.level = 4, .mana = 60}, {.level = 4, .mana = 50}, {.level = 4, .mana = 40}},
              {{.level = 4, .mana = 60}, {.level = 4, .mana = 50}, {.level = 4, .mana = 40}});
        AddSpell(124, 1, stOffensive, stgEnemies, 4, 2).Params[1] = 300;
        AddSpell(78, 2, stOffensive, stgEnemies, 5, 2).Params[0] = 4;
        AddSpell(66, 1, stDefensive, stgFriends, 3, 2).Params[0] = 2;
        AddSpell(65, 1, stDefensive, stgFriends, 3, 2).Params[0] = 5;
        AddSpell(120, 3, stNeutral, stgFriends | stgCaster, 6, 2);
        AddSpell(87, 2, stOffensive, stgEnemies, 6, 2).Params[2] = kDragonForm;
        for (int slot = 0; slot < kFightSlots; ++slot)
            for (int16_t id : {124, 78, 66, 65, 120, 87}) Teach(U(slot), id);
        for (int slot = 0; slot < kFightSlots; ++slot) {
            U(slot)->BaseStats.HitPoints.Value = 25;
            U(slot)->RecalcStats(true);
        }
    }
};

TEST_F(FightPlanner, ScoresCountDamageKillsAndHeroesTwice) {
    struct Case {
        int16_t attack;
        int16_t hp;
        int32_t kind;
        int spell;
        int32_t score;
    };
    AddSpell(65, 1, stDefensive, stgEnemies).Params[0] = 5;
    const Case cases[] = {
        {16, 12, kSoldier, -1, 100},   // 12 damage on 12 hit points
        {16, 12, kHeroKind, -1, 150},
        {9, 40, kHeroKind, -1, 10},    // 5 damage to a hero
        {9, 40, kSoldier, -1, 5},
        {9, 30, kSoldier, 65 - 64, 0},  // a heal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << " on " << c.hp);
        TUnit* enemy = NewUnit({.hp = 40}, c.kind);
        enemy->BaseStats.HitPoints.Value = c.hp;
        enemy->RecalcStats(true);
        TUnit* unit = NewUnit({.attack = c.attack});
        Teach(unit, 65);
        unit->RecordWounds = enemy->RecordWounds = 0;  // as on the planner's copies
        fight.Reset();
        fight.SetGroups(NewGroup(kHuman, {unit}), NewGroup(kEnemy, {enemy}));
        std::vector<uint8_t> before = Units();
        EXPECT_EQ(ScoreAction(Me(), unit, enemy, false, fight, c.spell), c.score);
        EXPECT_EQ(Units(), before) << "both units as they were";
    }
}

TEST_F(FightPlanner, TheOneStepChoice) {
    // A unit without the action points for a blow gets no order.
    Fight({{.ap = 3}, {}}, {{}});
    fight.SetAttackOrder(0, 3);
    ChooseAttackerOrders(Me(), fight, false);
    EXPECT_EQ(fight.Orders[0].Kind, foNone);
    EXPECT_EQ(fight.Orders[1], (TFightOrder{true, foAttack, -1, 3}));

    // Nothing scores: the enemy with the lowest DEFENCE.
    Fight({{.attack = 1}}, {{.defence = 9}, {.defence = 5}, {.defence = 3}});
    ChooseAttackerOrders(Me(), fight, true);
    EXPECT_EQ(fight.Orders[0], (TFightOrder{true, foAttack, -1, 5}));

    // The unit with the most mana chooses first; the enemy it kills is left to nobody.
    Fight({{.mana = 10}, {.mana = 30}}, {{.hp = 40}, {.hp = 8}});
    ChooseAttackerOrders(Me(), fight, false);
    EXPECT_EQ(fight.Orders[1].Target, 4);
    EXPECT_EQ(fight.Orders[0].Target, 3);
    EXPECT_EQ(U(4)->Stats.HitPoints.Value, 8) << "the simulated blows are undone";

    // Spells only when asked for, and only those that the unit may cast and that would work.
    Fight({{}}, {{.hp = 40}});
    AddSpell(124, 1, stOffensive, stgEnemies).Params[0] = 30;
    Teach(U(0), 124);
    ChooseAttackerOrders(Me(), fight, false);
    EXPECT_EQ(fight.Orders[0].Kind, foAttack);
    ChooseAttackerOrders(Me(), fight, true);
    EXPECT_EQ(fight.Orders[0], (TFightOrder{true, foSpell, 124, 3}));
    U(0)->BaseStats.Mana.Value = 1;
    U(0)->RecalcStats(true);
    ChooseAttackerOrders(Me(), fight, true);
    EXPECT_EQ(fight.Orders[0].Kind, foAttack) << "not enough mana";

    // The defending side strikes back with COUNTERATTACK, and gives up when nobody can.
    Fight({{.hp = 4}, {}}, {{.counter = 8}});
    ChooseDefenderOrders(Me(), fight, false);
    EXPECT_EQ(fight.Orders[3], (TFightOrder{true, foAttack, -1, 0}));
    fight.SetAttackOrder(0, 3);
    U(3)->BaseStats.ActionPoints.Value = 0;
    U(3)->RecalcStats(true);
    fight.SetAttackOrder(3, 1);
    ChooseDefenderOrders(Me(), fight, false);
    EXPECT_EQ(fight.Orders[3].Kind, foNone);
    EXPECT_EQ(fight.Orders[0].Kind, foAttack);
}

TEST_F(FightPlanner, BetterScores) {
    struct Case {
        double cost, gain, bestCost, bestGain;
        bool better;
    };
    const Case cases[] = {
        {0, 10, 0, 5, true},    {0, 5, 0, 5, false},      // equal cost: more gain
        {1, 5, 2, 5, true},     {1, 4, 2, 5, false},      // cheaper, as much gain
        {4, 10, 1, 5, false},   {4, 10, 0.5, 3, true},    // dearer: gain squared per cost
        {0.5, 3, 0, 0, true},   {0.1, 0, 0, 0, false},
        {-1, 2, 0, 0, true},    {2, 3, -1, 2, true},      // a cost of 0 or less counts as 1
        {1e6, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        TFightPlanScore a, b;
        a.Cost = c.cost, a.Gain = c.gain, b.Cost = c.bestCost, b.Gain = c.bestGain;
        EXPECT_EQ(IsBetterScore(a, b), c.better) << c.cost << "/" << c.gain << " against " << c.bestCost << "/" << c.bestGain;
    }
}

TEST_F(FightPlanner, PlansAreScoredByATrialRound) {
    // 12 + 5 - 5 - 4 = 8 damage in 40; the strike back costs 8 - 4 = 4 of 40.
    Fight({{}}, {{}});
    fight.SetAttackOrder(0, 3);
    fight.SetAttackOrder(3, 0);
    TFightPlanScore s = EvaluateAttackerPlan(Me(), fight);
    EXPECT_DOUBLE_EQ(s.Gain, 20);
    EXPECT_DOUBLE_EQ(s.Cost, 5);
    s = EvaluateDefenderPlan(Me(), fight);
    EXPECT_DOUBLE_EQ(s.Gain, 80 + 3);  // kept 80 % of itself, took 10 % off the attacker
    EXPECT_DOUBLE_EQ(s.Cost, 0);

    // A kill counts 100, twice for a hero; mana paid costs a tenth.
    TUnit* hero = NewUnit({.hp = 8}, kHeroKind);
    TUnit* unit = NewUnit();
    AddSpell(66, 1, stDefensive, stgFriends, 7);
    Teach(unit, 66);
    fight.Reset();
    fight.SetGroups(NewGroup(kHuman, {unit}), NewGroup(kEnemy, {hero}));
    fight.SetSpellOrder(0, 0, 66);
    s = EvaluateAttackerPlan(Me(), fight);
    EXPECT_DOUBLE_EQ(s.Gain, 0);
    EXPECT_DOUBLE_EQ(s.Cost, 0.7);
    fight.SetAttackOrder(0, 3);
    s = EvaluateAttackerPlan(Me(), fight);
    EXPECT_DOUBLE_EQ(s.Gain, 200);

    // A spell of the side that fails its contest sinks the plan.
    AddSpell(71, 1, stOffensive, stgEnemies);
    Teach(unit, 71);
    unit->BaseStats.Morale = 10;
    unit->RecalcStats(true);
    fight.SetSpellOrder(0, 3, 71);
    s = EvaluateAttackerPlan(Me(), fight);
    EXPECT_DOUBLE_EQ(s.Cost, 1000000.0);
    EXPECT_DOUBLE_EQ(s.Gain, 0);
}

TEST_F(FightPlanner, LegalChoices) {
    Fight({{}, {.ap = 2}}, {{}, {.hp = 1}});
    U(4)->BaseStats.HitPoints.Value = 0;
    U(4)->RecalcStats(true);
    AddSpell(66, 1, stDefensive, stgFriends);
    Teach(U(0), 66);
    Teach(U(3), 66);
    struct Case {
        bool attacker;
        int slot, spell, target;
        bool legal;
    };
    const Case cases[] = {
        {true, 0, -1, -1, true},  {true, 1, -1, -1, true},   // no order is always there
        {true, 0, -1, 3, true},   {true, 0, -1, 1, false},   // no melee on the own side
        {true, 0, -1, 4, false},  {true, 0, 66 - 64, 1, true},  // a dead target; a spell on a mate
        {true, 0, 66 - 64, 3, false}, {true, 1, -1, 3, false},  // wrong side; no action points
        {true, 0, 5, 3, false},   {true, 0, -1, 2, false},   // a spell not known; an empty slot
        {false, 0, -1, 0, true},  {false, 0, -1, 3, true},   // the defenders may defend
        {false, 0, 66 - 64, 3, true}, {false, 1, -1, 0, false},  // the second defender is dead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacker << " " << c.slot << " " << c.spell << " " << c.target);
        bool legal = c.attacker ? IsLegalAttackerChoice(Me(), fight, c.slot, c.spell, c.target)
                                : IsLegalDefenderChoice(Me(), fight, c.slot, c.spell, c.target);
        EXPECT_EQ(legal, c.legal);
    }
}

TEST_F(FightPlanner, TheSearchFindsTheKillAndFallsBackOnMelee) {
    TPlayer& enemy = *Player(kEnemy);
    // A spell that kills beats a blow that does not.
    Fight({{.hp = 30}}, {{}, {}});
    AddSpell(124, 1, stOffensive, stgEnemies, 5, 2).Params[0] = 40;
    Teach(U(3), 124);
    SearchDefenderOrders(enemy, fight);
    EXPECT_EQ(fight.Orders[3], (TFightOrder{true, foSpell, 124, 0}));
    EXPECT_EQ(fight.Orders[4], (TFightOrder{true, foAttack, -1, 0})) << "the fallback for the unit left idle";

    // Nothing gains: only the fallback attack on the weakest-defended enemy.
    Fight({{.defence = 50}, {.defence = 40}}, {{.attack = 1}});
    fight.SetAttackOrder(0, 3);
    SearchDefenderOrders(enemy, fight);
    EXPECT_EQ(fight.Orders[3], (TFightOrder{true, foAttack, -1, 1}));
    EXPECT_EQ(fight.Orders[0].Kind, foAttack) << "the other side's orders are left alone";

    // Units out of action points get nothing at all.
    Fight({{.ap = 1}}, {{}});
    SearchAttackerOrders(enemy, fight);
    EXPECT_EQ(fight.Orders[0].Kind, foNone);
}

TEST_F(FightPlanner, TheWorkerLeavesTheGeneratorAndTheRealUnitsAsThey_Were) {
    for (int side = 0; side < 2; ++side)
        for (uint8_t controller : {kControllerHuman, kControllerComputer}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " controller " << int(controller));
            Casters();
            Player(kHuman)->Controller = controller;
            Player(kEnemy)->Controller = controller;
            Base::SeedRandom(Base::GameRandom, 77);
            Base::TRandomState random = Base::GameRandom;
            std::vector<uint8_t> units = Units();
            int listed = scenario->Units.Count();
            int32_t nextID = scenario->NextObjectID;
            if (side == 0)
                fight.StartAttackerAI();
            else
                fight.StartDefenderAI();
            WaitForPlanner();
            EXPECT_TRUE(fight.HasAIThread());
            fight.FreeAIThread();
            EXPECT_FALSE(fight.HasAIThread());
            EXPECT_EQ(Base::GameRandom, random);
            EXPECT_EQ(Units(), units);
            EXPECT_EQ(scenario->Units.Count(), listed);
            EXPECT_EQ(scenario->NextObjectID, nextID);
            int first = side == 0 ? 0 : 3;
            int given = 0;
            for (int slot = first; slot < first + 3; ++slot) given += fight.Orders[slot].Kind != foNone;
            EXPECT_EQ(given, 3) << "every unit of the side has something to do";
        }
}

TEST_F(FightPlanner, AStopIsAnsweredAndAFailureStillGivesTheGeneratorBack) {
    Casters();
    Base::TRandomState random = Base::GameRandom;
    std::vector<uint8_t> units = Units();
    fight.StartAttackerAI();
    fight.FreeAIThread();  // asks and waits
    EXPECT_TRUE(fight.PlannerDone);
    EXPECT_EQ(Base::GameRandom, random);
    EXPECT_EQ(Units(), units);

    gExperienceFails = true;
    fight.SetAttackOrder(0, 3);
    fight.StartAttackerAI();
    WaitForPlanner();
    while (fight.IsAIRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(fight.PlannerThread->Success());
    EXPECT_EQ(fight.PlannerThread->ErrorText(), "experience refused");
    EXPECT_EQ(Base::GameRandom, random);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(fight.Orders[slot].Kind, foNone) << "no half-made plan";
    gExperienceFails = false;
    EXPECT_EQ(Units(), units);
}

TEST_F(FightPlanner, NoThreadToBeHadStillPlans) {
    Fight({{}}, {{}});
    DXApp::TActionThread::FailNextThreadCreation();
    fight.StartAttackerAI();
    EXPECT_TRUE(fight.PlannerDone);
    EXPECT_TRUE(fight.HasAIThread());
    EXPECT_FALSE(fight.IsAIRunning());
    EXPECT_EQ(fight.Orders[0], (TFightOrder{true, foAttack, -1, 3}));
}

TEST_F(FightPlanner, AutomaticOrdersUseSpellsOnlyWhenTheSettingSaysSo) {
    for (bool cast : {false, true}) {
        spells.Clear();
        Fight({{}}, {{}});
        AddSpell(124, 1, stOffensive, stgEnemies).Params[0] = 40;
        Teach(U(0), 124);
        Main::GameSettings.CastInAutoCombat = cast;
        fight.StartAttackerAI();
        WaitForPlanner();
        fight.FreeAIThread();
        EXPECT_EQ(fight.Orders[0].Kind, cast ? foSpell : foAttack);
    }
}

}  // namespace
}  // namespace FightTest
