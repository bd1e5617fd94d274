// Step costs, the range and cost fills against a plain Dijkstra, paths by descent and the searches.
#include <gtest/gtest.h>

#include <queue>
#include <random>

#include "support/group_world.h"
#include "world/city.h"
#include "world/location.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;
using GroupTest::kNeutral;

namespace {

// Shortest-path costs with the scenario's own step costs as edge weights, edges of 255 or more
// removed and values above the limit dropped: what every fill must agree with.
std::vector<int32_t> ReferenceDijkstra(const TScenario& s, int column, int row, int32_t limit, int32_t unreached,
                                       const TPlayer* player, bool groupsBlock) {
    // Cells that are not reached keep `unreached`, which the caller picks to match the fill under
    // test: kRangeUnreachable for the range layer, the limit itself for the cost map. In the
    // second case a cell costing exactly the limit is not stored, yet it reads the same.
    std::vector<int32_t> best(size_t(s.Width) * s.Height, unreached);
    using Entry = std::pair<int32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[s.CellIndex(column, row)] = 0;
    open.push({0, s.CellIndex(column, row)});
    while (!open.empty()) {
        auto [cost, cell] = open.top();
        open.pop();
        // An improved cell is pushed again and its older, dearer entry stays in the queue. If a
        // cell drops from 30 to 25, the entry of 30 fails this comparison later and is skipped.
        if (cost != best[cell]) continue;
        int c = cell % s.Width, r = cell / s.Width;
        for (int d = 0; d < kDirectionCount; ++d) {
            int nc = c + kDirColumnStep[d], nr = r + kDirRowStep[d];
            if (!s.IsOnMap(nc, nr)) continue;
            // Without groupsBlock the player is not used at all, so the cost map test can pass
            // nullptr.
            int32_t step = groupsBlock ? s.StepCostFor(c, r, nc, nr, player) : s.StepCost(c, r, nc, nr);
            // Compared with >= because a step can exceed 255: cost 200 entered diagonally on level
            // ground makes 300, and that edge is dropped like impassable ground.
            if (step >= kImpassableCost) continue;
            int32_t value = cost + step;
            int next = s.CellIndex(nc, nr);
            if (value <= limit && value < best[next]) {
                best[next] = value;
                open.push({value, next});
            }
        }
    }
    return best;
}

// The tests with fixed numbers count on the fixture's level cells of cost 10: a straight step
// costs 10 and a diagonal 15.
class Pathfinding : public GroupWorld {
protected:
    // Random costs (some impassable), heights with slopes and cliffs, and groups of all sides.
    void Randomize(std::mt19937& random, int width, int height) {
        MakeMap(width, height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                // One cell in twenty on average is impassable. The others get 0 to 39, which
                // includes the cost 0 that a step counts as 1.
                int roll = int(random() % 20);
                SetCost(c, r, roll == 0 ? 255 : uint8_t(random() % 40));
                // Heights run from 0 to 13, so neighbours can differ by 10 or more, which no step
                // can cross.
                SetHeight(c, r, int16_t(random() % 14));
            }
        // One attempt per twelve cells, 48 on a 24 by 24 map. Attempts that hit a held cell are
        // dropped, so fewer groups may result.
        for (int i = 0; i < width * height / 12; ++i) {
            int c = int(random() % width), r = int(random() % height);
            // The mark matters: unseen foreign groups would not block, and the range fill would
            // then be compared on terrain alone.
            if (!scenario->FindGroupAt(c, r, nullptr)) NewGroup(c, r, int(random() % 3))->SeenMark = 1;
        }
    }
};

TEST_F(Pathfinding, StepCostFollowsTerrainDiagonalsAndSlopes) {
    // At cost 10, rises of 2 and 5 give 12 and 15, a rise of 9 still 15, and descents of 2 and 5
    // both 8. A difference of 10 either way blocks. A diagonal costs half as much again, rounded
    // down, so 1 stays 1.
    struct Case {
        uint8_t cost;
        int16_t heightDifference;  // target minus origin
        bool diagonal;
        int32_t expected;
    } cases[] = {
        {10, 0, false, 10},  {10, 0, true, 15},   {10, 2, false, 12},  {10, -2, false, 8},  {10, 5, false, 15},
        {10, -5, false, 8},  {10, 9, false, 15},  {10, 10, false, 255}, {10, -10, false, 255}, {0, 0, false, 1},
        {200, 0, true, 300}, {255, 0, false, 255}, {1, 0, true, 1},
    };
    for (const Case& c : cases) {
        SetCost(5, 5, 10);
        // Both possible origins, (4, 4) for a diagonal and (4, 5) for a straight step, lie at
        // height 0, so the target's height is the difference itself.
        SetHeight(4, 4, 0);
        SetHeight(4, 5, 0);
        int fromColumn = c.diagonal ? 4 : 4, fromRow = c.diagonal ? 4 : 5;
        SetCost(5, 5, c.cost);
        SetHeight(5, 5, c.heightDifference);
        EXPECT_EQ(scenario->StepCost(fromColumn, fromRow, 5, 5), c.expected)
            << "cost " << int(c.cost) << " rise " << c.heightDifference << " diagonal " << c.diagonal;
    }
}

TEST_F(Pathfinding, OnlyEnemyAndNeutralGroupsBlockAStep) {
    NewGroup(5, 5, kHuman);
    for (auto [owner, blocks] : {std::pair{kHuman, false}, {kEnemy, true}, {kNeutral, true}}) {
        TGroup* holder = NewGroup(6, 5, owner);
        // Foreign groups block only once the player has seen them.
        holder->SeenMark = 1;
        scenario->RebuildOccupancy();
        EXPECT_EQ(scenario->StepCostFor(5, 5, 6, 5, Player(kHuman)), blocks ? 255 : 10) << "owner " << owner;
        // A diagonal onto dear ground costs 300 by the terrain: a foreign holder still gives 255.
        SetCost(6, 5, 200);
        EXPECT_EQ(scenario->StepCostFor(5, 4, 6, 5, Player(kHuman)), blocks ? 255 : 300) << "owner " << owner;
        // Cost and holder are both undone, so the next owner is tested on ground of 10 with no
        // second group on the cell.
        SetCost(6, 5, 10);
        scenario->DeleteObject(holder, false);
    }
    // An ally passes as the player's own groups do.
    Player(kHuman)->Relations[kNeutral] = kRelationFriend;
    NewGroup(6, 5, kNeutral)->SeenMark = 1;
    scenario->RebuildOccupancy();
    EXPECT_EQ(scenario->StepCostFor(5, 5, 6, 5, Player(kHuman)), 10);
}

TEST_F(Pathfinding, RangeFillEqualsReferenceDijkstraOnRandomMaps) {
    std::mt19937 random(1234);
    for (int round = 0; round < 25; ++round) {
        // The sides are drawn separately, 4 to 24 in steps of 4, so many maps are not square and a
        // mix-up of width and height would show.
        int width = 4 * (1 + int(random() % 6)), height = 4 * (1 + int(random() % 6));
        Randomize(random, width, height);
        // The mover may land on an impassable cell or on one that another group holds; the
        // reference gives the start 0 regardless, and the fill must do the same.
        TGroup* mover = NewGroup(int(random() % width), int(random() % height), kHuman);
        scenario->ComputeRange(mover->Column(), mover->Row(), mover);
        auto expected = ReferenceDijkstra(*scenario, mover->Column(), mover->Row(), kRangeLimit, kRangeUnreachable,
                                          Player(kHuman), true);
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ(scenario->RangeLayer[i], expected[i]) << "round " << round << " cell " << i;
    }
}

TEST_F(Pathfinding, CostMapEqualsReferenceDijkstraAndIgnoresGroups) {
    std::mt19937 random(99);
    for (int round = 0; round < 10; ++round) {
        Randomize(random, 32, 24);
        int c = int(random() % 32), r = int(random() % 24);
        // The limit of 150 can stop the fill inside the map, the limit of 10000 lets it run on, so
        // both the cut-off and long routes are compared.
        int32_t limit = round % 2 ? 10000 : 150;
        scenario->ComputeCostMap(c, r, limit, Player(kHuman));
        // The limit goes in twice because the cost map shows it for cells it did not reach.
        // ComputeCostMap was given a player and the map holds seen foreign groups, yet the result
        // must equal plain StepCost.
        auto expected = ReferenceDijkstra(*scenario, c, r, limit, limit, nullptr, false);
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(scenario->CostMap[i], expected[i]) << "cell " << i;
    }
}

TEST_F(Pathfinding, FillsCoverTheLargestMap) {
    // Cost 1 everywhere: diagonals cost 1 too, so the range is the larger of the two distances.
    MakeMap(128, 128);
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c) SetCost(c, r, 1);
    TGroup* mover = NewGroup(64, 64, kHuman);
    EXPECT_NO_THROW(scenario->ComputeRange(64, 64, mover));
    // (0, 0) is 64 diagonal steps from the start and (127, 127) only 63, at a cost of 1 each.
    EXPECT_EQ(scenario->RangeLayer[scenario->CellIndex(0, 0)], 64);
    EXPECT_EQ(scenario->RangeLayer[scenario->CellIndex(127, 127)], 63);
    EXPECT_NO_THROW(scenario->ComputeCostMap(0, 0, 100000, Player(kHuman)));
    EXPECT_EQ(scenario->GetCost(127, 127), 127);
}

TEST_F(Pathfinding, PathsAreValidAndCostWhatTheRangeSays) {
    std::mt19937 random(555);
    int built = 0;
    for (int round = 0; round < 20; ++round) {
        Randomize(random, 24, 24);
        TGroup* mover = NewGroup(int(random() % 24), int(random() % 24), kHuman);
        scenario->ComputeRange(mover->Column(), mover->Row(), mover);
        for (int t = 0; t < 30; ++t) {
            int c = int(random() % 24), r = int(random() % 24);
            int n = scenario->BuildPath(c, r, mover);
            // A cell out of range gives -1. A path that exists counts its start cell, so even the
            // mover's own cell as target gives 1.
            if (!scenario->IsInRange(c, r)) {
                EXPECT_EQ(n, -1);
                continue;
            }
            ASSERT_GE(n, 1);
            ++built;
            const TField* path = scenario->Path;
            EXPECT_EQ(path[0].Column, mover->Column());
            EXPECT_EQ(path[0].Row, mover->Row());
            EXPECT_EQ(path[n - 1].Column, c);
            EXPECT_EQ(path[n - 1].Row, r);
            for (int k = 1; k < n; ++k) {
                ASSERT_LE(std::abs(path[k].Column - path[k - 1].Column), 1);
                ASSERT_LE(std::abs(path[k].Row - path[k - 1].Row), 1);
                int32_t step =
                    scenario->StepCostFor(path[k - 1].Column, path[k - 1].Row, path[k].Column, path[k].Row, Player(kHuman));
                // The range grows along the path by exactly the cost of each step, so after steps
                // of 10 and 15 the cells read 10 and 25. Added up from 0 at the start, the steps
                // give the target's range.
                EXPECT_EQ(scenario->RangeLayer[scenario->CellIndex(path[k].Column, path[k].Row)],
                          scenario->RangeLayer[scenario->CellIndex(path[k - 1].Column, path[k - 1].Row)] + step);
            }
            // The same walk from the group's own cell leaves the start out.
            TField copy[kPathLength];
            // BuildPathBetween writes into the same scenario->Path that `path` points to, so the
            // first result must be saved before the second call.
            std::copy(path, path + n, copy);
            int between = scenario->BuildPathBetween(mover->Column(), mover->Row(), c, r, mover);
            ASSERT_EQ(between, n - 1);
            for (int k = 0; k < between; ++k) {
                EXPECT_EQ(scenario->Path[k].Column, copy[k + 1].Column);
                EXPECT_EQ(scenario->Path[k].Row, copy[k + 1].Row);
            }
        }
    }
    // Of 600 targets more than 100 must have had a path. Without this the checks above could pass
    // by hardly ever running.
    EXPECT_GT(built, 100);
}

TEST_F(Pathfinding, PathEndsAndTiesFollowTheDirectionTable) {
    TGroup* mover = NewGroup(5, 5, kHuman);
    scenario->ComputeRange(5, 5, mover);
    EXPECT_EQ(scenario->BuildPath(5, 5, mover), 1);
    EXPECT_EQ(scenario->BuildPathBetween(5, 5, 5, 5, mover), 0);
    // With (6, 5) impassable, (7, 5) is reached at 30 over (6, 4) or (6, 6) alike; of equal
    // descents the first in the direction table wins, north-west before south-west.
    SetCost(6, 5, 255);
    // BuildPath descends the stored range layer, so a changed cost has no effect until the range
    // is filled again.
    scenario->ComputeRange(5, 5, mover);
    ASSERT_EQ(scenario->BuildPath(7, 5, mover), 3);
    EXPECT_EQ(scenario->Path[1].Column, 6);
    EXPECT_EQ(scenario->Path[1].Row, 4);
    // The whole column is closed, so no diagonal slips past either. The answer is then -1, not the
    // 0 that BuildPathBetween gives for a target on the start cell.
    for (int r = 0; r < scenario->Height; ++r) SetCost(6, r, 255);
    scenario->ComputeRange(5, 5, mover);
    EXPECT_EQ(scenario->BuildPath(7, 5, mover), -1);
    EXPECT_EQ(scenario->BuildPathBetween(5, 5, 7, 5, mover), -1);
}

TEST_F(Pathfinding, ReachableCellOnPathWalksBackToWhatThePointsPay) {
    TGroup* mover = NewGroup(2, 2, kHuman, 25);
    scenario->ComputeRange(2, 2, mover);
    int32_t c = 0, r = 0;
    // Along row 2 the ranges are 10, 20 and 30 at columns 3, 4 and 5, up to 60 at the target.
    // Walking back from there, column 4 is the first that 25 points pay.
    ASSERT_TRUE(scenario->FindReachableCellOnPath(8, 2, mover, c, r));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 2);
    SetCost(9, 9, 255);
    // Failure overwrites both results with -1, unlike the nearest-cell searches, which leave their
    // arguments as they were.
    EXPECT_FALSE(scenario->FindReachableCellOnPath(9, 9, mover, c, r));
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
}

TEST_F(Pathfinding, NearestCellsTieInRowOrderAndKeepTheArgumentsOnFailure) {
    TGroup* mover = NewGroup(5, 5, kHuman);
    scenario->ComputeRange(5, 5, mover);
    // From the group's own cell the four straight neighbours are nearest; the first visited wins.
    int32_t c = 5, r = 5;
    // (4, 4) comes earlier in row order but lies a diagonal away, so distance decides first and
    // order only among equals. The group's own cell is not accepted.
    ASSERT_TRUE(scenario->FindNearestReachableCell(c, r));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 4);
    // A city's cells are not free.
    auto* city = new TCity(scenario.get());
    // Positions are in pixels and a cell is 40 wide, so the middle of (7, 9) is (300, 380).
    city->X = 7 * 40 + 20;
    city->Y = 9 * 40 + 20;
    city->OwnCells->AddCell(7, 9);
    scenario->AddObject(city);
    c = 7, r = 9;
    ASSERT_TRUE(scenario->FindNearestFreeCell(c, r));
    EXPECT_EQ(c, 7);
    EXPECT_EQ(r, 8);
    c = 7, r = 9;
    // The range was filled before the city was added, so (7, 9) still has one. This search takes
    // the cell although it belongs to the city, where FindNearestFreeCell moved up to (7, 8).
    ASSERT_TRUE(scenario->FindNearestReachableCell(c, r));
    EXPECT_EQ(c, 7);
    EXPECT_EQ(r, 9);
    scenario->RangeLayer.assign(scenario->RangeLayer.size(), kRangeUnreachable);
    c = 3, r = 4;
    EXPECT_FALSE(scenario->FindNearestFreeCell(c, r));
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 4);
}

TEST_F(Pathfinding, ApproachCellIsTheCheapestFreeNeighbourFirstInTableOrder) {
    TGroup* mover = NewGroup(2, 5, kHuman);
    TGroup* target = NewGroup(6, 5, kEnemy);
    scenario->ComputeRange(2, 5, mover);
    int32_t c = 0, r = 0;
    // (5, 5) has range 30; (5, 4) and (5, 6) need one diagonal and have 35.
    ASSERT_TRUE(scenario->FindApproachCell(target, mover, c, r));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 5);
    // Held: the next cheapest, of equal ranges the first in the table (north-west before
    // south-west); too steep to climb to the target: the other.
    NewGroup(5, 5, kHuman);
    scenario->ComputeRange(2, 5, mover);
    ASSERT_TRUE(scenario->FindApproachCell(target, mover, c, r));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 4);
    // At height 20 the cell differs from its level neighbours by more than a step allows, so it
    // drops out of the range and (5, 6) at 35 remains.
    SetHeight(5, 4, 20);
    scenario->ComputeRange(2, 5, mover);
    ASSERT_TRUE(scenario->FindApproachCell(target, mover, c, r));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 6);
    // A camp is approached on the ring of 16 around it.
    target->DeploymentState = kDeploymentCamp;
    scenario->RebuildOccupancy();
    scenario->ComputeRange(2, 5, mover);
    // Two steps lead to (4, 5), range 20, while (4, 4) and (4, 6) on the same ring need a diagonal
    // and cost 25.
    ASSERT_TRUE(scenario->FindApproachCell(target, mover, c, r));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 5);
    EXPECT_TRUE(scenario->CanApproachGroup(target, mover));
}

TEST_F(Pathfinding, EntryCellsMayBeHeldOnlyForCitiesThatLetGroupsIn) {
    TGroup* mover = NewGroup(2, 2, kHuman);
    auto* building = new TBuilding(scenario.get());
    building->EntryCells->AddCell(6, 2);
    building->EntryCells->AddCell(6, 3);
    scenario->AddObject(building);
    NewGroup(6, 2, kHuman);
    scenario->ComputeRange(2, 2, mover);
    int32_t c = 0, r = 0;
    // The held cell (6, 2) is the nearer one, range 40 against 45, and still loses to the free (6,
    // 3).
    ASSERT_TRUE(scenario->FindEntryCell(building, mover, c, r));
    EXPECT_EQ(c, 6);
    EXPECT_EQ(r, 3);
    auto* city = new TCity(scenario.get());
    city->Owner = kHuman;
    city->EntryCells->AddCell(6, 2);
    scenario->AddObject(city);
    ASSERT_TRUE(scenario->FindEntryCell(city, mover, c, r));
    EXPECT_EQ(c, 6);
    EXPECT_EQ(r, 2);
    // The city's single entry cell is held by a group, which was no obstacle until NoScreen was
    // set.
    city->NoScreen = 1;
    EXPECT_FALSE(scenario->CanEnterLocation(city, mover));
}

TEST_F(Pathfinding, NewUnitsGoToTheNearestRingOrJoinWhenAllowed) {
    TGroup* own = NewGroup(5, 5, kHuman);
    TUnit* unit = new TUnit;
    unit->Prototype = FindUnitPrototype(GroupTest::kFighter);
    // The last argument is what differs between the two calls: true lets the unit join the group
    // on the wanted cell, false sends it to a new group on the ring around.
    scenario->PlaceNewUnit(kHuman, 5, 5, unit, true, true, false, true);
    EXPECT_EQ(own->GetUnitCount(), 2);
    TUnit* other = new TUnit;
    other->Prototype = unit->Prototype;
    scenario->PlaceNewUnit(kHuman, 5, 5, other, true, true, false, false);
    ASSERT_NE(other->Owner, own);
    auto* placed = static_cast<TGroup*>(other->Owner);
    EXPECT_EQ(placed->Column(), 5);
    EXPECT_EQ(placed->Row(), 4);
    // A full map has no place. Making it frees the units above.
    const auto* prototype = unit->Prototype;
    MakeMap(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) SetCost(c, r, 255);
    TUnit* lost = new TUnit;
    lost->Prototype = prototype;
    try {
        scenario->PlaceNewUnit(kHuman, 1, 1, lost, true, true, false, false);
        ADD_FAILURE() << "placed on an impassable map";
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "There is no place for new unit in scenario!");
    }
    // The failed placement left the unit without an owner, so the test has to free it.
    delete lost;
}

TEST_F(Pathfinding, ACellTowardsATargetIsTheFirstOnTheWayBackThatThePointsPay) {
    // A row of cost-10 cells: 5 points count as 100, so 10 cells; 50 points are 5 cells.
    struct Case {
        int16_t points;
        bool heldOnTheWay;
        int column;
    } cases[] = {{5, false, 12}, {50, false, 7}, {5, true, 11}};
    for (const Case& c : cases) {
        MakeMap(16, 16);
        TGroup* group = NewGroup(2, 5, kHuman, c.points);
        if (c.heldOnTheWay) NewGroup(12, 5, kHuman);
        // FindReachableCellTowards takes no group: it works from the selected one, and selecting
        // also fills the range that it reads.
        Player(kHuman)->SelectObject(group);
        int32_t column = 14, row = 5;
        // Column and row go in as the target and come back as the answer. The target costs 120;
        // 100 pays for column 12, and 11 when another group stands there.
        ASSERT_TRUE(scenario->FindReachableCellTowards(column, row)) << c.points;
        EXPECT_EQ(column, c.column) << c.points;
        EXPECT_EQ(row, 5) << c.points;
    }
    // Walled off: no cell towards the target.
    MakeMap(16, 16);
    for (int r = 0; r < 16; ++r) SetCost(8, r, 255);
    Player(kHuman)->SelectObject(NewGroup(2, 5, kHuman, 5));
    int32_t column = 14, row = 5;
    EXPECT_FALSE(scenario->FindReachableCellTowards(column, row));
}

TEST_F(Pathfinding, ARangeFromAnAreaStartsOnItsFreeAndFriendlyCells) {
    TArea exits;
    for (int c = 3; c <= 5; ++c) exits.AddCell(c, 3);
    NewGroup(3, 3, kHuman);
    NewGroup(4, 3, kEnemy)->SeenMark = 1;
    scenario->RebuildOccupancy();
    TGroup* mover = NewGroup(10, 10, kHuman);
    // The mover stands far off at (10, 10) and gets no seed of its own. It lends its side, which
    // decides whose groups on the area's cells count as friendly.
    scenario->ComputeRangeFromArea(exits, nullptr, mover);
    auto range = [&](int c, int r) { return scenario->RangeLayer[scenario->CellIndex(c, r)]; };
    EXPECT_EQ(range(3, 3), 0) << "held by an own group";
    EXPECT_EQ(range(5, 3), 0) << "free";
    EXPECT_EQ(range(4, 3), kRangeUnreachable) << "held by an enemy";
    EXPECT_EQ(range(6, 3), 10);
    EXPECT_EQ(range(4, 4), 15) << "diagonally from a seed: the enemy's cell gives no way";
    EXPECT_EQ(range(3, 4), 10);
}

TEST_F(Pathfinding, UnitsPlacedInAnAreaTakeItsFirstCellThatAcceptsThem) {
    TArea start;
    start.AddCell(4, 3);
    start.AddCell(3, 3);
    NewGroup(3, 3, kEnemy);
    TUnit* unit = NewUnit();
    scenario->PlaceUnitInArea(unit, kHuman, start, false, false, false, false);
    ASSERT_NE(unit->Owner, nullptr);
    EXPECT_EQ(unit->Owner->Column(), 4) << "(3, 3) is held";
    EXPECT_EQ(unit->Owner->Row(), 3);
    // No cell of the area accepts it: the rings around the last cell tried.
    TArea held;
    held.AddCell(3, 3);
    TUnit* next = NewUnit();
    // The first unit now stands on (4, 3), so the way out is upwards to (3, 2), just as
    // PlaceNewUnit chose (5, 4) around (5, 5).
    scenario->PlaceUnitInArea(next, kHuman, held, false, false, false, false);
    ASSERT_NE(next->Owner, nullptr);
    EXPECT_EQ(next->Owner->Column(), 3);
    EXPECT_EQ(next->Owner->Row(), 2) << "the first cell of ring 1 in row order";
}

}  // namespace
