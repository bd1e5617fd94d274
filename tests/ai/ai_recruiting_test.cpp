// Recruiting: which free units a task takes, by its kind, their fitness and their distance.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "support/ai_world.h"
#include "world/city.h"
#include "world/group.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;

namespace {

// Sets up a small map with one enemy unit and checks which candidates TAIHandler::RecruitUnits
// puts into a task. A test places its units with Group, which also makes them known to the
// handler, then creates a task with Attack, Area or Task and passes it the candidates from All.
// Army looks up the handler's records of the units, so it has to come after Group. The candidate
// list is built anew before each direct RecruitUnits call, because units may have been taken,
// released or put into an army since the last one.
class Recruiting : public ::testing::Test {
protected:
    WorldTest::SmallWorld world{24, 12};
    TScenario& s = world.Scenario();
    TPlayer& player = world.Player(1);
    TAIHandler& ai = AIHandler::HandlerOf(player);
    TUnit* target = nullptr;

    void SetUp() override {
        player.Controller = kControllerComputer;
        s.CurrentPlayerIndex = 1;
        world.SetRelation(1, 2, kRelationEnemy);
        AITest::SeeAll(player);
        target = world.NewUnit(2, 1000);
        world.AddGroup(2, 20, 5, {target});
    }
    // A unit of the player with ATTACK, COUNTERATTACK, SIGHT and MANA as given.
    TUnit* Unit(int16_t attack = 10, int16_t counter = 0, int16_t sight = 2, int16_t mana = 0) {
        TUnit* u = world.NewUnit(sight, 10, 10, mana);
        // Base and current stats get the same values, so it makes no difference which of the two
        // the recruiting reads.
        for (TUnitStats* b : {&u->BaseStats, &u->Stats}) {
            b->Attack = {attack, attack, 0, 0};
            b->CounterAttack = {counter, counter, 0, 0};
        }
        return u;
    }
    TGroup* Group(int column, int row, std::vector<TUnit*> units) {
        TGroup* g = world.AddGroup(1, column, row, units);
        s.RebuildOccupancy();
        for (TUnit* u : units) ai.AddUnit(u);
        return g;
    }
    TAITask* Task(int32_t kind, int priority = 50) {
        auto* t = new TAITask(&ai);
        t->Init(&ai, true);
        t->Header->Kind = kind;
        t->Priority = priority;
        ai.Tasks.Add(t);
        return t;
    }
    TAITask* Attack() {
        TAITask* t = Task(tkAttackUnit);
        t->Target().TargetKind = kTargetUnit;
        t->Target().ObjectID = target->ID;
        // Kind and ID must be set before these two calls, which work from them; the task's cell
        // then becomes that of the target, (20, 5).
        t->Target().Validate();
        t->Target().UpdateCell();
        return t;
    }
    TAITask* Area(int32_t kind, int column, int row, int priority = 50) {
        TAITask* t = Task(kind, priority);
        t->SetGoToArea(column, row, 2);
        // Set once more after SetGoToArea, so that a task asked for as tkGuardArea keeps that kind
        // whatever the call put there.
        t->Header->Kind = kind;
        return t;
    }
    TAIUnit* AI(TUnit* u) { return ai.FindAIUnit(u); }
    std::vector<TAIUnit*> All() {
        ai.RefreshUnits();
        return std::vector<TAIUnit*>(ai.UsableUnits.begin(), ai.UsableUnits.end());
    }
    TAIArmy* Army(std::vector<TUnit*> units) {
        auto* army = new TAIArmy(&ai);
        army->Init(&ai, true);
        ai.Armies.Add(army);
        for (TUnit* u : units) army->AddUnit(AI(u));
        return army;
    }
};

}  // namespace

TEST_F(Recruiting, AnAttackTakesWholeGroupsOnlyWhileTheyFitIntoThree) {
    TUnit *a = Unit(), *b = Unit(), *c = Unit();
    Group(3, 5, {a, b, c});
    TAITask* empty = Attack();
    auto candidates = All();
    ai.RecruitUnits(empty, candidates);
    EXPECT_EQ(empty->Units.Count(), 3) << "a full group joins an empty attack with its mates";
    // A unit of ATTACK 10 counts 20, so even four units commit only 80 of the 1000 points
    // required: strength never ends the recruiting in this test, only the group rule does.
    EXPECT_EQ(empty->CommittedStrength, 3 * 20);
    EXPECT_EQ(empty->RequiredStrength, 1000);

    TUnit *d = Unit(), *e = Unit(), *f = Unit(), *g = Unit();
    Group(10, 5, {d, e});
    Group(10, 6, {f, g});
    // The task already holds d and e; taking f and g as well would make 2 + 2 = 4 units, one over
    // the limit of three.
    TAITask* pair = Attack();
    pair->AddUnit(AI(d));
    pair->AddUnit(AI(e));
    candidates = All();
    ai.RecruitUnits(pair, candidates);
    EXPECT_EQ(pair->Units.Count(), 2) << "a group of two does not join a task of two";
    // The same two units on the same cells, now as an army: the limit of three no longer keeps
    // them out.
    Army({f, g});
    candidates = All();
    ai.RecruitUnits(pair, candidates);
    EXPECT_TRUE(pair->HoldsUnit(AI(f))) << "unless it is an army";
    EXPECT_TRUE(pair->HoldsUnit(AI(g)));
}

TEST_F(Recruiting, AnAttackStopsAtTheTargetsHitPointsAndTakesLaterUnitsOnlyNearItsFirst) {
    // Around the target at (20, 5): two candidates one diagonal step away (15), one two steps (20).
    TUnit *a = Unit(), *b = Unit(), *c = Unit(), *far = Unit();
    // By steps of 10 straight and 15 diagonal, a, b and c each stand 15 from the target and far
    // stands 20 from it.
    Group(19, 4, {a});
    Group(19, 6, {b});
    Group(21, 4, {c});
    Group(18, 5, {far});
    // The first unit brings 20, still under 30, so a second is taken; at 40 the need is met and
    // the third near unit stays free.
    target->Stats.HitPoints.Value = 30;
    TAITask* task = Attack();
    auto candidates = All();
    ai.RecruitUnits(task, candidates);
    EXPECT_EQ(task->Units.Count(), 2) << "20 + 20 points reach 30 hit points";
    // Frees the two units, so that the next list offers all four again and only the distance can
    // keep one out.
    task->ReleaseAll();
    target->Stats.HitPoints.Value = 1000;
    candidates = All();
    ai.RecruitUnits(task, candidates);
    EXPECT_EQ(task->Units.Count(), 3);
    EXPECT_FALSE(task->HoldsUnit(AI(far))) << "20 from the target, where an empty task measures from";

    // A task that has a unit measures from that unit: nearer than 20 only.
    task->ReleaseAll();
    TAITask* near = Attack();
    // The reference point is now (18, 5): a and b are one diagonal step away, 15, while c needs
    // one diagonal and two straight steps, 15 + 20 = 35.
    near->AddUnit(AI(far));
    candidates = All();
    ai.RecruitUnits(near, candidates);
    EXPECT_TRUE(near->HoldsUnit(AI(a)));
    EXPECT_TRUE(near->HoldsUnit(AI(b)));
    EXPECT_FALSE(near->HoldsUnit(AI(c))) << "(21, 4) is 35 from (18, 5)";
}

TEST_F(Recruiting, AUnitWithoutAttackButWithManaStillJoinsAnAttack) {
    // Both units have ATTACK 0; the 5 mana is what sets the mage apart from the idle one.
    TUnit* mage = Unit(0, 0, 2, 5);
    TUnit* idle = Unit(0);
    Group(5, 5, {mage});
    Group(5, 8, {idle});
    TAITask* task = Attack();
    auto candidates = All();
    ai.RecruitUnits(task, candidates);
    EXPECT_TRUE(task->HoldsUnit(AI(mage)));
    EXPECT_FALSE(task->HoldsUnit(AI(idle)));
}

TEST_F(Recruiting, ScoutsNeedSightAndGuardsNeedCounterAttack) {
    // Each unit lacks what the other has: blind has COUNTERATTACK 3 but no sight, watcher has
    // sight 2 but no COUNTERATTACK. Each task can therefore take exactly one of them.
    TUnit* blind = Unit(10, 3, 0);
    TUnit* watcher = Unit(10, 0, 2);
    Group(5, 5, {blind});
    Group(5, 9, {watcher});
    TAITask* scout = Area(tkGoToArea, 5, 6);
    auto candidates = All();
    ai.RecruitUnits(scout, candidates);
    EXPECT_EQ(scout->Units.Count(), 1);
    EXPECT_TRUE(scout->HoldsUnit(AI(watcher)));
    // Without this the watcher would still be taken, and its absence from the guard task would
    // prove nothing about COUNTERATTACK.
    scout->ReleaseAll();
    TAITask* guard = Area(tkGuardArea, 5, 6);
    candidates = All();
    ai.RecruitUnits(guard, candidates);
    EXPECT_EQ(guard->Units.Count(), 1);
    EXPECT_TRUE(guard->HoldsUnit(AI(blind)));
}

TEST_F(Recruiting, ACityTaskTakesAWholeArmyWhereAnAreaTaskTakesNone) {
    auto* city = new TCity(&s);
    city->ID = s.NewID();
    // Positions are in map units of 40 to a cell, so this is cell (12, 5).
    city->X = 12 * 40;
    city->Y = 5 * 40;
    city->Owner = 2;
    s.Objects.Add(city);
    TUnit *a = Unit(), *b = Unit();
    Group(8, 5, {a});
    Group(8, 9, {b});
    Army({a, b});
    // The area lies right beside the first unit, so it is the army and not the distance that keeps
    // both out.
    TAITask* area = Area(tkGoToArea, 8, 6);
    auto candidates = All();
    ai.RecruitUnits(area, candidates);
    EXPECT_EQ(area->Units.Count(), 0);
    TAITask* siege = Task(tkGoToCity);
    siege->SetGoToCity(city);
    candidates = All();
    ai.RecruitUnits(siege, candidates);
    EXPECT_EQ(siege->Units.Count(), 2);
}

TEST_F(Recruiting, TheMoreImportantTaskChoosesFirst) {
    TUnit* only = Unit(10, 0, 2);
    Group(6, 6, {only});
    // Both areas are two cells from the unit, and the less important task is added first, so
    // neither distance nor list order can explain the choice.
    TAITask* low = Area(tkGoToArea, 6, 8, 20);
    TAITask* high = Area(tkGoToArea, 6, 4, 90);
    // RecruitForTasks is given no candidates, so the handler's own lists must be up to date before
    // it.
    ai.RefreshUnits();
    ai.RecruitForTasks();
    EXPECT_TRUE(high->HoldsUnit(AI(only)));
    EXPECT_EQ(low->Units.Count(), 0);
    EXPECT_EQ(AI(only)->Fitness->Header, high->Header.get());
    EXPECT_EQ(ai.Tasks[0], high) << "the task list is left in priority order";
}
