// Engagement: the threat grid, the searches for groups near a cell, how a group fights, holds or
// flees, the spell lists' shuffle and the city operations, as the actions they post.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "foundation/random.h"
#include "support/ai_world.h"
#include "support/computer_player_fixture.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;
using AITest::RunWorker;

namespace {

// Lifts the fog for the computer player, index 1, before each test, so that sight plays no part
// unless a test hides a cell again with SetFog.
class Engagement : public AITest::ComputerPlayerTest {
protected:
    void SetUp() override {
        ComputerPlayerTest::SetUp();
        AITest::SeeAll(player);
    }
    TUnit* Unit(int16_t ap = 10, int16_t attack = 0, int16_t counter = 0, int16_t defence = 0) {
        TUnit* u = world.NewUnit(2, 10, ap);
        for (TUnitStats* b : {&u->BaseStats, &u->Stats}) {
            b->Attack = {attack, attack, 0, 0};
            b->CounterAttack = {counter, counter, 0, 0};
            b->Defence = {defence, defence, 0, 0};
        }
        return u;
    }
};

}  // namespace

TEST_F(Engagement, TheThreatGridSumsWhereEnemyUnitsCanReach) {
    Group(2, 10, 5, {Unit(40), Unit(40), Unit(40)});
    Group(2, 3, 3, {Unit(0)});                 // no action points: no threat
    Group(1, 15, 5, {Unit(90)});               // own
    Group(0, 20, 10, {Unit(90)});              // neutral
    ai.RebuildThreatGrid();
    // Each enemy unit adds the action points it has left on reaching the cell, rounded to tens:
    // (40 + 4) / 10 = 4 where it stands, 3 one step on, and 2 after a diagonal step of 15, as 29 /
    // 10 is cut to 2. Three units make 12, 9 and 6.
    EXPECT_EQ(ai.ThreatAt(10, 5), 3 * ((40 + 4) / 10));
    EXPECT_EQ(ai.ThreatAt(11, 5), 3 * ((40 - 10 + 4) / 10));
    EXPECT_EQ(ai.ThreatAt(11, 6), 3 * ((40 - 15 + 4) / 10));
    EXPECT_EQ(ai.ThreatAt(14, 5), 0) << "reached with no points left";
    EXPECT_EQ(ai.ThreatAt(3, 3), 0);
    // The own group's 90 points would give 9 here if it counted; the enemies are five steps away
    // with points for four.
    EXPECT_EQ(ai.ThreatAt(15, 5), 0);
    EXPECT_EQ(ai.ThreatAt(20, 10), 0);
}

TEST_F(Engagement, TheWeakestEnemyIsOneInSightAndNotBeyondAllMeasure) {
    TUnit* hidden = Unit(10, 0, 0, 1);
    TUnit* seen = Unit(10, 0, 0, 5);
    TUnit* armoured = Unit(10, 0, 0, 1000);
    Group(2, 6, 5, {hidden});
    Group(2, 7, 5, {seen});
    Group(2, 8, 5, {armoured});
    // All three stand within 2 of column 7. The hidden one has the lowest defence, 1, and would
    // win if merely explored cells counted as seen; so the answer is the one with 5.
    AITest::SetFog(player, 6, 5, kFogExplored);
    EXPECT_EQ(ai.FindWeakestEnemyNear(7, 5, 2), seen);
    EXPECT_EQ(ai.FindWeakestEnemyNear(10, 5, 1), nullptr) << "only the armoured one is that near";
}

TEST_F(Engagement, ACrowdIsEnoughEnemiesWithNoFriendAmongThem) {
    for (int c : {10, 11, 12, 13}) Group(2, c, 5, {Unit()});
    int32_t count = 0;
    // Columns 9 to 13 hold all four groups, while from 13 the one at column 10 is three away: four
    // make a crowd, three do not.
    EXPECT_TRUE(ai.CrowdAt(11, 5, 2, count));
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(ai.CrowdAt(13, 5, 2, count)) << "three enemies within 2 are no crowd";
    int32_t column = 10, row = 4;
    ASSERT_TRUE(ai.BestCrowdCell(column, row, 2));
    EXPECT_EQ(column, 11) << "the first cell of the largest count in the scan order";
    EXPECT_EQ(row, 4);
    // Two rows below the centre, this own group is just within range: it makes the answer false
    // and sets the count to 0, though the four enemies are still there.
    Group(1, 11, 7, {Unit()});
    EXPECT_FALSE(ai.CrowdAt(11, 5, 2, count));
    EXPECT_EQ(count, 0);
}

TEST_F(Engagement, AGroupOutmatchedNearItsTargetAttacksFleesOrHoldsByItsTasksPriority) {
    struct Case {
        int32_t priority;
        int32_t expectedMode;  // of the one move posted; -1: no move at all
    };
    for (const Case& c : {Case{90, kMoveAttack}, Case{60, -1}, Case{40, kMoveWalk}}) {
        SCOPED_TRACE(c.priority);
        // The selection goes first, so that the player keeps no pointer to a group of the previous
        // case when the objects are cleared.
        player.SelectObject(nullptr);
        s.Objects.Clear();
        s.Units.List().Clear();
        TUnit* weak = Unit(10, 1);
        TGroup* own = Group(1, 5, 5, {weak});
        TGroup* enemy = Group(2, 7, 5, {Unit(10, 0, 20)});
        player.SelectObject(own);
        TAITask task(&ai);
        task.Init(&ai, true);
        task.Priority = c.priority;
        // Has to follow the placing of the groups, since the grid is summed from where the enemy
        // units stand now.
        ai.RebuildThreatGrid();
        auto log = RunWorker(player, [&] { ai.FightGroup({ai.FindAIUnit(weak)}, enemy, &task); });
        std::vector<TPlayerAction> moves;
        for (const TPlayerAction& a : log)
            if (a.Kind == paMoveGroup) moves.push_back(a);
        if (c.expectedMode < 0) {
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].Args[2], c.expectedMode);
        if (c.expectedMode == kMoveAttack) {
            EXPECT_EQ(moves[0].Args[5], enemy->ID);
        }
        // With 10 points the group reaches its straight neighbours only, as a diagonal costs 15.
        // Row 4 comes before row 5, so (5, 4) is picked ahead of the cells beside the group.
        if (c.expectedMode == kMoveWalk) {
            EXPECT_EQ(ai.ThreatAt(moves[0].Args[0], moves[0].Args[1]), 0) << "a cell the enemy cannot reach";
            EXPECT_EQ(moves[0].Args[0], 5) << "the first such cell in row order that the group can reach";
            EXPECT_EQ(moves[0].Args[1], 4);
        }
    }
}

TEST_F(Engagement, OneShuffleSweepCanCarryTheFirstSpellToTheEnd) {
    std::vector<int32_t> list = TAIHandler::SpellList(L3);
    ai.ShuffleSpells(list, 0.0);
    EXPECT_EQ(list, TAIHandler::SpellList(L3));
    // A chance of 1 swaps at every step of the sweep, so the first spell, 44, is carried along to
    // the end and the others move up a place.
    ai.ShuffleSpells(list, 1.0);
    EXPECT_EQ(list, (std::vector<int32_t>{49, 11, 26, 35, 58, 15, 2, 44}));
}

TEST_F(Engagement, AGroupThatKnowsNoSpellCastsNothing) {
    TGroup* own = Group(1, 5, 5, {Unit(), Unit()});
    TGroup* enemy = Group(2, 6, 5, {Unit()});
    player.SelectObject(own);
    // Starts true and is cleared inside the worker, so the test also fails when the worker never
    // runs. Each call below stands left of || cast, so an earlier success cannot skip it.
    bool cast = true;
    auto log = RunWorker(player, [&] {
        cast = false;
        for (int list = L1; list <= L15; ++list)
            if (list != L12 && list != L13 && list != L15) cast = ai.TryCastList(list, own, enemy) || cast;
        cast = ai.CastBestDamage(own, enemy) || cast;
    });
    EXPECT_FALSE(cast);
    EXPECT_TRUE(log.empty());
}

TEST_F(Engagement, AnOwnCityIsDefendedByItsStrongestUnitsThreeARow) {
    auto* city = new TCity(&s);
    city->ID = s.NewID();
    city->X = 10 * 40;
    city->Y = 5 * 40;
    city->Owner = 1;
    city->SetDefenderRowCount(2);
    s.Objects.Add(city);
    std::vector<TUnit*> units;
    for (int16_t defence : {3, 1, 5, 2, 4}) {
        TUnit* u = Unit(10, 0, 0, defence);
        city->AddUnit(u, false, false, false);
        u->OwnerIndex = kNoPlayer;  // follows the city
        units.push_back(u);
    }
    // The highest defence of all, yet owned by player 2: chosen by strength alone it would go
    // first.
    TUnit* guest = Unit(10, 0, 0, 9);
    city->AddUnit(guest, false, false, false);
    guest->OwnerIndex = 2;
    TUnit* old = Unit();
    city->AddDefender(1, old, false, false, false);
    old->OwnerIndex = kNoPlayer;
    // The moves are carried out on the city as they are posted, so each choice is made from the
    // lists the last one left.
    auto log = RunWorker(player, [&] { ai.ArrangeDefenders(city); }, [&](const TPlayerAction& a) {
        if (a.Kind == paMoveCityUnit) city->MoveUnit(a.Args[0], a.Args[1], a.Args[2], a.Args[3]);
        return int32_t(arDone);
    });
    std::vector<std::vector<int32_t>> moves;
    for (const TPlayerAction& a : log) moves.push_back({a.Kind, a.Args[0], a.Args[1], a.Args[2], a.Args[3]});
    // The old defender is brought inside first and then ranked with the others; with defence 0 it
    // returns last. Strengths 5, 4, 3 fill row 0 and 2, 1, 0 fill row 1.
    const std::vector<std::vector<int32_t>> expected = {
        {paMoveCityUnit, kCityListDefenders, old->ID, kCityListInside, 0},
        {paMoveCityUnit, kCityListInside, units[2]->ID, kCityListDefenders, 0},  // DEFENCE 5
        {paMoveCityUnit, kCityListInside, units[4]->ID, kCityListDefenders, 0},  // 4
        {paMoveCityUnit, kCityListInside, units[0]->ID, kCityListDefenders, 0},  // 3
        {paMoveCityUnit, kCityListInside, units[3]->ID, kCityListDefenders, 1},  // 2
        {paMoveCityUnit, kCityListInside, units[1]->ID, kCityListDefenders, 1},  // 1
        {paMoveCityUnit, kCityListInside, old->ID, kCityListDefenders, 1},
    };
    EXPECT_EQ(moves, expected);
    EXPECT_TRUE(city->IsUnitInside(guest)) << "a unit of another player stays inside";
}

TEST_F(Engagement, UnitsLeaveTheirCitiesCityByCityAndHiredHandsStay) {
    std::vector<TCity*> cities;
    for (int c : {4, 14}) {
        auto* city = new TCity(&s);
        city->ID = s.NewID();
        city->X = int16_t(c * 40);
        city->Y = 5 * 40;
        city->Owner = 1;
        s.Objects.Add(city);
        cities.push_back(city);
    }
    TUnit *a = Unit(), *b = Unit(), *c = Unit(), *hire = Unit();
    cities[0]->AddUnit(a, false, false, false);
    cities[1]->AddUnit(b, false, false, false);
    cities[0]->AddUnit(c, false, false, false);
    cities[1]->AddUnitForHire(hire, false, false, false);
    for (TUnit* u : {a, b, c, hire}) ai.AddUnit(u);
    std::vector<TAIUnit*> units = {ai.FindAIUnit(a), ai.FindAIUnit(b), ai.FindAIUnit(c), ai.FindAIUnit(hire)};
    auto log = RunWorker(player, [&] { ai.LeaveCities(units, nullptr, 0, 0); });
    std::vector<std::vector<int32_t>> actions;
    for (const TPlayerAction& x : log) actions.push_back({x.Kind, x.Args[0], x.Args[1], x.Args[2]});
    // The first city is entered once for both a and c, though b stands between them in the list. A
    // unit move names no city, so it has to lie between entering its city and leaving it. The unit
    // for hire gets no action.
    const std::vector<std::vector<int32_t>> expected = {
        {paSelectObject, 0, 0, 0},
        {paEnterCity, cities[0]->ID, 0, 0},
        {paMoveCityUnit, kCityListInside, a->ID, kCityListStandingGroup},
        {paMoveCityUnit, kCityListInside, c->ID, kCityListStandingGroup},
        {paLeaveCity, 0, 0, 0},
        {paEnterCity, cities[1]->ID, 0, 0},
        {paMoveCityUnit, kCityListInside, b->ID, kCityListStandingGroup},
        {paLeaveCity, 0, 0, 0},
    };
    EXPECT_EQ(actions, expected);
}
