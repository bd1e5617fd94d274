// The task executors and the way into a city, each on a small world where the right order is
// known, judged by the actions the computer player posts: where a group is sent, whom it attacks,
// when it holds its place, and how it goes through a city's lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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

// Enough action points to reach every cell of the map in one walk, and sight to see it all: the
// fog is computed again when a group is selected.
constexpr int16_t kFarWalker = 120;
constexpr int32_t kFarSight = 30;

struct Move {
    int32_t column, row, mode, target;
    bool toLocation;
    bool operator==(const Move&) const = default;
};

class Executors : public AITest::ComputerPlayerTest {
protected:
    void SetUp() override {
        ComputerPlayerTest::SetUp();
        for (int i = 0; i < 3; ++i) AITest::SeeAll(world.Player(i));
    }
    TUnit* Walker(int16_t attack = 0) {
        TUnit* u = world.NewUnit(kFarSight, 10, kFarWalker);
        for (TUnitStats* b : {&u->BaseStats, &u->Stats}) b->Attack = {attack, attack, 0, 0};
        return u;
    }
    TAITask* Task(TAIHandler& handler, int32_t priority, std::vector<TUnit*> units) {
        auto* t = new TAITask(&handler);
        t->Init(&handler, true);
        t->Priority = priority;
        for (TUnit* u : units) t->AddUnit(handler.FindAIUnit(u));
        handler.Tasks.Add(t);
        return t;
    }
    static std::vector<Move> Moves(const std::vector<TPlayerAction>& log) {
        std::vector<Move> out;
        for (const TPlayerAction& a : log)
            if (a.Kind == paMoveGroup)
                out.push_back({a.Args[0], a.Args[1], a.Args[2], a.Args[5], GetActionByte(a, kMoveLocationFlagOffset) != 0});
        return out;
    }
    // The cell that a go-to-area walk draws from the computer players' generator: the column
    // first, then the row, each centre - r + (draw % 2r).
    static std::pair<int32_t, int32_t> Drawn(Base::TRandomState state, int32_t column, int32_t row, int32_t radius) {
        const int32_t c = column - radius + Base::NextRandom(state) % (2 * radius);
        const int32_t r = row - radius + Base::NextRandom(state) % (2 * radius);
        return {c, r};
    }
};

TEST_F(Executors, AnAreaWalkGoesToItsDrawnCellAndOnlyTheNeutralSideWalksOnInsideIt) {
    struct Row {
        const char* what;
        int player, column, row, radius;
        bool walks;
    } rows[] = {
        {"radius 0: the centre itself", 1, 3, 3, 0, true},
        {"radius 2: a drawn cell of the square", 1, 3, 3, 2, true},
        {"inside the area with the cell in view: holds", 1, 10, 6, 2, false},
        {"the neutral side inside: walks on to the cell", 0, 10, 6, 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TPlayer& who = world.Player(r.player);
        TAIHandler& handler = AIHandler::HandlerOf(who);
        // Taking the last row's group away hid everything again.
        AITest::SeeAll(who);
        s.CurrentPlayerIndex = int16_t(r.player);
        TUnit* u = Walker();
        TGroup* g = Group(r.player, r.column, r.row, {u});
        TAITask* task = Task(handler, 50, {u});
        task->SetGoToArea(10, 6, r.radius);
        const auto want = r.radius ? Drawn(Base::AIRandom, 10, 6, r.radius) : std::pair<int32_t, int32_t>{10, 6};
        ASSERT_FALSE((r.player == 0 && want == std::pair<int32_t, int32_t>{10, 6})) << "the seed draws the centre";
        const std::vector<Move> moves = Moves(RunWorker(who, [&] { handler.ExecuteGoToArea(task, nullptr); }));
        if (r.walks) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0], (Move{want.first, want.second, kMoveWalk, 0, false}));
        } else {
            EXPECT_TRUE(moves.empty());
        }
        who.SelectObject(nullptr);
        s.DeleteObject(g, false);
    }
}

TEST_F(Executors, AnAttackOnAGroupOutOfSightBecomesAWalkToItsLastCell) {
    for (bool inSight : {false, true}) {
        SCOPED_TRACE(inSight ? "in sight" : "out of sight");
        AITest::SeeAll(player);
        TUnit* u = Walker(5);
        TGroup* own = Group(1, 3, 6, {u});
        TGroup* enemy = Group(2, 12, 6, {world.NewUnit()});
        AITest::SetFog(player, 12, 6, inSight ? kFogVisible : kFogExplored);
        TAITask* task = Task(ai, 50, {u});
        task->Header->Kind = tkAttackGroup;
        task->Target().TargetKind = kTargetGroup;
        task->Target().SetObject(enemy);
        task->Target().Validate();
        task->Target().UpdateCell();
        const auto near = Drawn(Base::AIRandom, 12, 6, 2);
        const std::vector<Move> moves = Moves(RunWorker(player, [&] { ai.ExecuteAttackGroup(task, nullptr); }));
        ASSERT_EQ(moves.size(), 1u);
        if (inSight) {
            EXPECT_EQ(moves[0], (Move{12, 6, kMoveAttack, enemy->ID, false}));
        } else {
            EXPECT_EQ(moves[0], (Move{near.first, near.second, kMoveWalk, 0, false})) << "radius 2 round the last cell";
        }
        player.SelectObject(nullptr);
        s.DeleteObject(own, false);
        s.DeleteObject(enemy, false);
    }
}

TEST_F(Executors, AGuardChasesAnEnemyOnlyWithinHalfAgainItsRadius) {
    // Radius 3 round (6, 6): the chase square reaches trunc(1.5 x 3) = 4 cells.
    struct Row {
        int enemyColumn;
        bool chased;
    } rows[] = {{10, true}, {11, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.enemyColumn);
        AITest::SeeAll(player);
        TUnit* u = Walker(5);
        TGroup* own = Group(1, 6, 6, {u});
        TGroup* enemy = Group(2, r.enemyColumn, 6, {world.NewUnit()});
        TAITask* guard = Task(ai, 50, {u});
        guard->SetGoToArea(6, 6, 3);
        guard->Header->Kind = tkGuardArea;
        const std::vector<Move> moves = Moves(RunWorker(player, [&] { ai.ExecuteGuardArea(guard); }));
        if (r.chased) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0], (Move{r.enemyColumn, 6, kMoveAttack, enemy->ID, false}));
            EXPECT_EQ(guard->Target().ChasedID, enemy->Units[0]->ID);
        } else {
            EXPECT_TRUE(moves.empty()) << "the guard holds its area";
            EXPECT_EQ(guard->Target().ChasedID, 0);
        }
        player.SelectObject(nullptr);
        s.DeleteObject(own, false);
        s.DeleteObject(enemy, false);
    }
}

TEST_F(Executors, AnEscortFollowsItsUnitIntoAnOwnCityButNotIntoAHostileOne) {
    for (uint8_t owner : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(owner));
        AITest::SeeAll(player);
        auto* city = new TCity(&s);
        city->ID = s.NewID();
        city->X = 16 * 40;
        city->Y = 6 * 40;
        city->Owner = owner;
        city->OwnCells->AddCell(16, 6);
        city->EntryCells->AddCell(16, 7);
        s.Objects.Add(city);
        TUnit* escorted = world.NewUnit();
        city->AddUnit(escorted, false, false, false);
        escorted->OwnerIndex = owner;
        ai.AddUnit(escorted);
        TUnit* u = Walker();
        TGroup* own = Group(1, 4, 7, {u});
        TAITask* escort = Task(ai, 50, {u});
        escort->Header->Kind = tkEscortUnit;
        escort->Target().TargetKind = kTargetUnit;
        escort->Target().ObjectID = escorted->ID;
        escort->Target().Validate();
        escort->Target().Radius = 2;
        const std::vector<Move> moves = Moves(RunWorker(player, [&] { ai.ExecuteEscort(escort); }));
        if (owner == 1) {
            ASSERT_FALSE(moves.empty());
            EXPECT_EQ(moves[0], (Move{16, 7, kMoveWalk, city->ID, true})) << "into the escorted unit's city";
        } else {
            EXPECT_TRUE(moves.empty());
        }
        player.SelectObject(nullptr);
        s.DeleteObject(own, false);
        s.DeleteObject(city, false);
    }
}

TEST_F(Executors, CampingNearAnAreaWalksToTheNearestCellWhereTheGroupCanUnfold) {
    // Firm ground, where a camp may stand.
    s.SavedCosts.assign(s.SavedCosts.size(), 8);
    s.Costs = s.SavedCosts;
    TUnit* u = Walker();
    TGroup* g = Group(1, 2, 5, {u});
    // Other groups stand on and round the cells nearer to the walker.
    for (auto [c, r] : {std::pair{4, 5}, {5, 5}, {3, 4}, {3, 5}, {3, 6}})
        if (c != 3 || r != 5) Group(2, c, r, {world.NewUnit()});
    player.SelectObject(g);
    bool camped = false;
    const std::vector<Move> moves = Moves(RunWorker(player, [&] { camped = ai.CampNearArea(6, 5, 2); }));
    EXPECT_TRUE(camped);
    ASSERT_EQ(moves.size(), 1u);
    int32_t c = moves[0].column, r = moves[0].row;
    EXPECT_TRUE(g->CanUnfoldAt(c, r));
    // No cell of the square where the group can unfold lies nearer.
    const double best = std::hypot(c - 2, r - 5);
    for (int y = 3; y <= 7; ++y)
        for (int x = 4; x <= 8; ++x)
            if (g->CanUnfoldAt(x, y)) {
                EXPECT_GE(std::hypot(x - 2, y - 5), best) << x << "," << y;
            }
}

// The way into a city: a blocked way fights the weak enemy near and tries again only when that
// enemy is gone; once inside, the standing group empties into the city, an own city's defenders
// are arranged, and the group leaves again.
class IntoACity : public Executors {
protected:
    void Go(bool enemyFalls) {
        AITest::SeeAll(player);
        auto* city = new TCity(&s);
        city->ID = s.NewID();
        city->X = 12 * 40;
        city->Y = 3 * 40;
        city->Owner = 1;
        city->OwnCells->AddCell(12, 3);
        city->EntryCells->AddCell(12, 4);
        s.Objects.Add(city);
        TUnit *a = Walker(5), *b = Walker(5);
        TGroup* g = Group(1, 8, 4, {a, b});
        TGroup* enemy = Group(2, 10, 4, {world.NewUnit()});
        const int32_t enemyID = enemy->ID;
        player.SelectObject(g);
        TAITask* task = Task(ai, 90, {a, b});
        task->SetGoToCity(city);
        int entries = 0;
        std::vector<int32_t> standing, sorted;
        auto log = RunWorker(player, [&] { ai.GoIntoCity(city, task); }, [&](const TPlayerAction& x) -> int32_t {
            if (x.Kind == paSelectObject || x.Kind == paMarkUnits) return AITest::DefaultAnswer(player, x);
            if (x.Kind == paMoveGroup && x.Args[2] == kMoveAttack) {
                if (enemyFalls) s.DeleteObject(s.FindGroupByID(enemyID), false);
                return arDone;
            }
            if (x.Kind == paMoveGroup && GetActionByte(x, kMoveLocationFlagOffset)) {
                if (entries++ == 0) return arCannotGo;
                city->GroupEnters(player.GetSelectedGroup());
                for (TUnit* u : city->StandingGroup->Units)
                    if (u) standing.push_back(u->ID);
                return arDone;
            }
            if (x.Kind == paMoveCityUnit) {
                city->MoveUnit(x.Args[0], x.Args[1], x.Args[2], x.Args[3]);
                // The defenders are chosen from the inside as sorted once the group is in.
                if (x.Args[0] == kCityListStandingGroup && city->StandingGroup->GetUnitCount() == 0) {
                    city->SortUnits();
                    for (TUnit* u : city->UnitsInside) sorted.push_back(u->ID);
                }
            }
            if (x.Kind == paLeaveCity) city->GroupLeaves();
            return arDone;
        });
        std::vector<Move> moves = Moves(log);
        std::vector<std::vector<int32_t>> lists;
        for (const TPlayerAction& x : log)
            if (x.Kind == paMoveCityUnit || x.Kind == paLeaveCity)
                lists.push_back({x.Kind, x.Args[0], x.Args[1], x.Args[2], x.Args[3]});
        std::vector<Move> wantMoves = {{12, 4, kMoveWalk, city->ID, true}, {10, 4, kMoveAttack, enemyID, false}};
        std::vector<std::vector<int32_t>> wantLists;
        if (enemyFalls) {
            wantMoves.push_back({12, 4, kMoveWalk, city->ID, true});
            // The standing group empties last unit first, then the strongest inside defend (of
            // equals, the last of the sorted list first).
            for (int i = int(standing.size()) - 1; i >= 0; --i)
                wantLists.push_back({paMoveCityUnit, kCityListStandingGroup, standing[size_t(i)], kCityListInside, 0});
            wantLists.push_back({paMoveCityUnit, kCityListInside, sorted[1], kCityListDefenders, 0});
            wantLists.push_back({paMoveCityUnit, kCityListInside, sorted[0], kCityListDefenders, 0});
            wantLists.push_back({paLeaveCity, 0, 0, 0, 0});
        }
        EXPECT_EQ(moves, wantMoves);
        EXPECT_EQ(lists, wantLists);
    }
};

TEST_F(IntoACity, ABlockedWayFightsTheEnemyNearAndOnceItFallsGoesInAndArrangesTheCity) { Go(true); }

TEST_F(IntoACity, ABlockedWayWhoseEnemyStandsIsGivenUp) { Go(false); }

}  // namespace
