// The computer player's hands: the actions it posts, byte for byte, what it makes of their
// results, its movement orders, the choice of units to bring together and the regrouping itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/ai_handler.h"
#include "support/ai_world.h"
#include "support/computer_player_fixture.h"
#include "world/group.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;
using AITest::RunWorker;

namespace {

// Runs the computer player, index 1, on a map 30 cells wide and 8 high. Tests that post actions
// call the handler inside RunWorker, which returns the posted actions in order; an optional
// callback plays the main thread, changing the world and choosing the answer the worker gets.
class AIActions : public AITest::ComputerPlayerTest {
protected:
    AIActions() : ComputerPlayerTest(30, 8) {}

    TGroup* Group(int column, int row, std::vector<TUnit*> units, int owner = 1) {
        return ComputerPlayerTest::Group(owner, column, row, std::move(units));
    }
    TUnit* Hero() {
        TUnit* u = world.NewUnit();
        u->Hero = 1;
        return u;
    }
    TAIUnit* AIOf(TUnit* u) { return ai.FindAIUnit(u); }
    std::vector<uint8_t> Bytes(const TPlayerAction& a) {
        uint8_t out[kPlayerActionSize];
        WriteActionBytes(a, out);
        return {out, out + kPlayerActionSize};
    }
    // A 56-byte record from little-endian words, with single bytes poked in.
    std::vector<uint8_t> Record(std::vector<int32_t> words, std::vector<std::pair<int, uint8_t>> bytes = {}) {
        std::vector<uint8_t> out(kPlayerActionSize, 0);
        // Word i fills bytes 4i to 4i+3, lowest byte first: 77 becomes 77, 0, 0, 0, and -1 becomes
        // four bytes of 255. The cast to unsigned keeps the shift of a negative word well defined.
        for (size_t i = 0; i < words.size(); ++i)
            for (int k = 0; k < 4; ++k) out[i * 4 + size_t(k)] = uint8_t(uint32_t(words[i]) >> (8 * k));
        for (auto [offset, value] : bytes) out[size_t(offset)] = value;
        return out;
    }
};

}  // namespace

TEST_F(AIActions, ActionsArePostedByteForByteAsTheInterfacePostsThem) {
    TUnit* caster = world.NewUnit();
    TGroup* g = Group(2, 2, {world.NewUnit(), caster});
    TGroup* enemy = Group(6, 2, {world.NewUnit()}, 2);
    auto log = RunWorker(player, [&] {
        ai.PostTurnStart();
        ai.SelectObject(g);
        ai.SetMarks(0, 1, 1);
        ai.PostMove(9, 4, true, 10, enemy, false, kMoveAttack, false);
        ai.PostMove(9, 4, false, 0, enemy, false, kMoveWalk, true);
        ai.CastSpell(1, 12, 6, 7);
        ai.UnfoldGroup(g);
        ai.FoldGroup(g);
        ai.MoveCityUnit(2, 77, 1, -1);
        ai.LeaveCity();
        ai.SelectObject(nullptr);
        ai.PostEndTurn();
    });
    // Word 0 is the kind and word i+1 is Args[i], so a move's target ID, Args[5], lies at byte 24.
    // PostMove's third argument shows up in the byte at 28 and its last, the join, in the byte at
    // 16.
    const std::vector<std::vector<uint8_t>> expected = {
        Record({paResult, 1}),
        Record({paSelectObject, g->ID}),
        Record({paMarkUnits}, {{4, 0}, {5, 1}, {6, 1}}),
        Record({paMoveGroup, 9, 4, 1, 0, 10, enemy->ID}, {{28, 1}}),
        // A join goes to the joined group's cell.
        Record({paMoveGroup, 6, 2, 0, 0, 0, enemy->ID}, {{16, 1}}),
        Record({paCastSpell, caster->ID, 12, 6, 7}),
        Record({paUnfoldGroup, g->ID}),
        Record({paFoldGroup, g->ID}),
        Record({paMoveCityUnit, 2, 77, 1, -1}),
        Record({paLeaveCity}),
        Record({paSelectObject, 0}),
        Record({paEndTurn}),
    };
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(Bytes(log[i]), expected[i]) << "action " << i;
}

// PostMove does not always pass the main thread's answer on: after an interrupted walk it looks
// where the group stands now. Discovered or an event counts as done on the destination, and
// discovered with no group selected any more is done too; an event short of the destination turns
// into discovered. Refusals and a plain done pass unchanged.
TEST_F(AIActions, AWalkThatStoppedShortCountsByWhereTheGroupStands) {
    TGroup* g = Group(2, 2, {world.NewUnit()});
    struct Case {
        int32_t answer;
        bool arrive;    // the group stands on the destination afterwards
        bool deselect;  // the player has no selected group afterwards
        int32_t expected;
    };
    const Case cases[] = {
        {arDiscovered, false, true, arDone}, {arDiscovered, true, false, arDone},
        {arEvent, true, false, arDone},      {arEvent, false, false, arDiscovered},
        {arDiscovered, false, false, arDiscovered}, {arNoActionPoints, false, false, arNoActionPoints},
        {arCannotGo, false, false, arCannotGo},     {arDone, false, false, arDone},
    };
    for (const Case& c : cases) {
        // An earlier case may have dropped the selection or moved the group, so both are put back:
        // cells are 40 wide, and 2 * 40 + 20 = 100 is the middle of column 2.
        player.SelectObject(g);
        g->X = 2 * 40 + 20;
        int32_t result = 0;
        RunWorker(player, [&] { result = ai.PostMove(5, 2, true, 0, nullptr, false, kMoveWalk, false); },
                  [&](const TPlayerAction&) {
                      // 220 lies in column 5, the destination's; the row is already right. The
                      // change is made before the answer returns, so PostMove sees it when it
                      // looks.
                      if (c.arrive) g->X = 5 * 40 + 20;
                      if (c.deselect) player.SelectObject(nullptr);
                      return c.answer;
                  });
        EXPECT_EQ(result, c.expected) << "answer " << c.answer << " arrive " << c.arrive << " deselect " << c.deselect;
    }
}

TEST_F(AIActions, MovesOutOfRangeWalkTowardsTheirGoalAndAStrictOneFails) {
    TGroup* g = Group(1, 2, {world.NewUnit(2, 10, 30)});
    TGroup* far = Group(28, 2, {world.NewUnit()});
    player.SelectObject(g);
    int32_t joined = 0, walked = 0;
    auto log = RunWorker(player, [&] {
        joined = ai.JoinGroup(far, true, true, 0);
        walked = ai.MoveTo(28, 2, true, 0, false);
    });
    EXPECT_EQ(joined, arCannotGo) << "the walk succeeded, but only came closer";
    EXPECT_EQ(walked, arDone);
    ASSERT_EQ(log.size(), 2u);
    // Both calls head for column 4, though the first was answered as done: the default answer does
    // not move the group, which still stands at column 1.
    for (const TPlayerAction& a : log) {
        EXPECT_EQ(a.Kind, paMoveGroup);
        EXPECT_EQ(GetActionByte(a, kMoveJoinFlagOffset), 0) << "a walk towards the group, no join";
        EXPECT_EQ(a.Args[0], 4) << "three cells of 10 points with 30 action points";
        EXPECT_EQ(a.Args[1], 2);
    }
    // In range, the same join goes onto the group.
    TGroup* near = Group(4, 2, {world.NewUnit()});
    // Three cells from column 1 to 4 cost 30, exactly what the group has, so a cost equal to the
    // points still counts as in range.
    log = RunWorker(player, [&] { joined = ai.JoinGroup(near, true, true, 0); });
    EXPECT_EQ(joined, arDone);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(GetActionByte(log[0], kMoveJoinFlagOffset), 1);
    EXPECT_EQ(log[0].Args[5], near->ID);
}

TEST_F(AIActions, PathCostsUseTheComputerPlayersOwnBuffer) {
    TGroup* g = Group(1, 1, {world.NewUnit(2, 10, 30)});
    player.SelectObject(g);
    // 77 is a mark: a search that wrote other costs into the scenario's layer would make the
    // comparison at the end fail.
    std::fill(s.CostMap.begin(), s.CostMap.end(), 77);
    const std::vector<int32_t> before = s.CostMap;
    EXPECT_EQ(ai.PathCost(1, 1, 4, 1), 30);
    EXPECT_EQ(ai.PathCost(1, 1, 2, 2), 15) << "a diagonal step costs half as much again";
    // c and r go in as the goal and come back as the cell to walk to: of the 19 columns to 20, the
    // 30 points pay for three, hence column 4.
    int32_t c = 20, r = 1;
    EXPECT_TRUE(ai.FindReachableCellTowards(c, r));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(s.CostMap, before) << "the scenario's cost layer, drawn by the main thread, is untouched";
}

TEST_F(AIActions, PickTripleKeepsGroupsTogetherAndNeverPutsTwoHeroesInOneGroup) {
    TUnit *a = world.NewUnit(), *b = world.NewUnit(), *c = world.NewUnit();
    TUnit *p1 = world.NewUnit(), *p2 = Hero();
    TUnit *nearHero = Hero(), *farOther = world.NewUnit(), *nearOther = world.NewUnit();
    Group(1, 1, {a, b, c});
    Group(10, 1, {p1, p2});
    Group(11, 1, {nearHero});
    Group(20, 1, {farOther});
    Group(12, 1, {nearOther});
    // Members of one group are scattered through the list and a lone unit comes first, so list
    // order alone does not decide the first pick. PickTriple takes the chosen units out of R, and
    // the next calls go on with what is left.
    std::vector<TAIUnit*> R = {AIOf(farOther), AIOf(p1), AIOf(nearHero), AIOf(a), AIOf(p2), AIOf(b),
                               AIOf(c), AIOf(nearOther)};
    std::vector<TAIUnit*> T;
    ASSERT_TRUE(ai.PickTriple(R, T));
    EXPECT_EQ(T, (std::vector<TAIUnit*>{AIOf(a), AIOf(b), AIOf(c)})) << "a whole group first";
    ASSERT_TRUE(ai.PickTriple(R, T));
    EXPECT_EQ(T, (std::vector<TAIUnit*>{AIOf(p1), AIOf(p2), AIOf(nearOther)}))
        << "a pair with a hero takes the nearest non-hero, passing the nearer hero";
    ASSERT_TRUE(ai.PickTriple(R, T));
    EXPECT_EQ(T, (std::vector<TAIUnit*>{AIOf(farOther), AIOf(nearHero)}));
    EXPECT_FALSE(ai.PickTriple(R, T));

    // Lone units: a hero takes only non-heroes; two lone heroes never end up together.
    TUnit *h1 = Hero(), *h2 = Hero(), *x = world.NewUnit(), *y = world.NewUnit();
    Group(3, 5, {h1});
    Group(4, 5, {h2});
    Group(9, 5, {x});
    Group(25, 5, {y});
    // h2 is one cell from h1 and x six, yet the hero h1 takes x. The result stays a pair because
    // the only other unit left is a hero.
    R = {AIOf(h1), AIOf(h2), AIOf(x)};
    ASSERT_TRUE(ai.PickTriple(R, T));
    EXPECT_EQ(T, (std::vector<TAIUnit*>{AIOf(h1), AIOf(x)}));
    EXPECT_EQ(R, (std::vector<TAIUnit*>{AIOf(h2)}));
    // From x at column 9, h2 is 5 columns away, h1 6 and y 16: h2 comes second, h1 is passed over
    // as another hero, and y joins despite the distance.
    R = {AIOf(x), AIOf(h1), AIOf(h2), AIOf(y)};
    ASSERT_TRUE(ai.PickTriple(R, T));
    EXPECT_EQ(T, (std::vector<TAIUnit*>{AIOf(x), AIOf(h2), AIOf(y)}))
        << "after a hero as second, the third is the nearest non-hero";
}

TEST_F(AIActions, RegroupingAFormedGroupMovesNothing) {
    TUnit *a = world.NewUnit(), *b = world.NewUnit(), *c = world.NewUnit();
    TGroup* g = Group(2, 2, {a, b, c});
    TGroup* result = nullptr;
    // The three units already fill one group, so Regroup only selects it and posts its marks
    // twice; no move follows and the same group comes back.
    auto log = RunWorker(player, [&] { result = ai.Regroup({AIOf(a), AIOf(b), AIOf(c)}); });
    EXPECT_EQ(result, g);
    EXPECT_EQ(AITest::Kinds(log), (std::vector<int32_t>{paSelectObject, paMarkUnits, paMarkUnits}));
    EXPECT_EQ(GetActionByte(log[2], kMarkUnitsOffset + 2), 0);
    EXPECT_EQ(std::vector<uint8_t>(g->SplitMarks, g->SplitMarks + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(AIActions, AUnitLeavesACampedGroupOfItsOwnOnlyAfterFoldingIt) {
    TUnit *a = world.NewUnit(), *b = world.NewUnit();
    TGroup* p = Group(2, 2, {a});
    TGroup* q = Group(4, 2, {b});
    q->DeploymentState = kDeploymentCamp;
    // The join's answer deletes q, so its ID is saved now for the lookup there and the check at
    // the end.
    const int32_t qID = q->ID;
    TGroup* result = nullptr;
    auto log = RunWorker(player, [&] { result = ai.GatherInto(p, {AIOf(b)}); },
                         [&](const TPlayerAction& action) {
                             if (action.Kind == paMoveGroup && GetActionByte(action, kMoveJoinFlagOffset)) {
                                 // The join: b walks into p, and its emptied group leaves the map.
                                 TGroup* from = s.FindGroupByID(qID);
                                 // b is the group's only unit, in slot 0; it leaves its old group
                                 // before p takes it, and only the emptied group is deleted.
                                 from->RemoveUnit(0, false, false);
                                 p->AddUnit(b, false, false, false);
                                 s.DeleteObject(from, false);
                                 player.SelectObject(p);
                                 return int32_t(arDone);
                             }
                             return AITest::DefaultAnswer(player, action);
                         });
    EXPECT_EQ(result, p);
    EXPECT_EQ(AITest::Kinds(log), (std::vector<int32_t>{paSelectObject, paMarkUnits, paFoldGroup, paMoveGroup}));
    EXPECT_EQ(log[2].Args[0], qID);
}

TEST_F(AIActions, UnitsAndTasksRemovedDuringTheTurnStayReadableUntilItEnds) {
    TUnit* a = world.NewUnit();
    TUnit* enemy = world.NewUnit();
    Group(2, 2, {a});
    Group(8, 2, {enemy}, 2);
    TAIUnit* held = AIOf(a);
    auto* task = new TAITask(&ai);
    task->Init(&ai, true);
    task->Header->Kind = tkAttackUnit;
    task->Target().TargetKind = kTargetUnit;
    task->Target().ObjectID = enemy->ID;
    ai.Tasks.Add(task);
    task->AddUnit(held);

    // While TurnRunning is set, removed units and tasks are taken out of the lists but kept in
    // memory, since the worker may still hold pointers to them.
    ai.TurnRunning = true;
    // The main thread, while the worker waits: the unit changes hands, the target leaves.
    EXPECT_TRUE(ai.RemoveUnit(a, false));
    s.RemoveUnit(enemy, false, false);
    world.Player(2).AI->AddUnit(enemy);
    EXPECT_TRUE(world.Player(2).AI->RemoveUnit(enemy, true));
    EXPECT_EQ(ai.Units.Count(), 0);
    EXPECT_EQ(ai.Tasks.Count(), 0);
    // What the worker still holds is there, but says that it is gone.
    EXPECT_FALSE(held->IsValid());
    EXPECT_EQ(held->GetUnit(), nullptr);
    EXPECT_EQ(held->GetGroup(), nullptr);
    EXPECT_EQ(task->Active, 0);
    EXPECT_EQ(task->Units.Count(), 0);
    ai.TurnRunning = false;
    // Ends that respite: held and task must not be read after this call.
    ai.FreeRetired();
}
