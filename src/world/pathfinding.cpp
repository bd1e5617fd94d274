// Movement costs, the reachable-range and cost-map fills, paths by steepest descent and the
// searches built on them.
#include <cstdlib>
#include <deque>

#include "platform/exceptions.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// The 16 border cells of the 5 x 5 square around a camp, in the order the approach search tries them.
constexpr int kRingColumn[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};
// Read in pairs with kRingColumn: entry 0 is the cell (0, +2) from the camp's centre, entry 4 is
// (+2, 0). The order matters, because FindApproachCell keeps the first of equally cheap cells.
constexpr int kRingRow[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};

constexpr int32_t kCostMapTowardsLimit = 10000;
// A stand-off starting value for the nearest-cell searches: a cell has to be nearer than (1000,
// 1000) to be taken.
constexpr TField kNoCell{1000, 1000};

bool IsFriendlyRelation(int32_t relation) { return relation == kRelationSelf || relation == kRelationFriend; }

// The cell is held by a group other than the mover, or by the mover while it camps.
bool IsHeldAgainst(const TGroup* holder, const TGroup* mover) {
    if (!holder) return false;
    return !(holder == mover && mover->DeploymentState == kDeploymentPacked);
}

// Left squared, since it is only compared with other squared distances and the order is the same.
int32_t SquaredDistance(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    int32_t dc = c1 - c2, dr = r1 - r2;
    return dc * dc + dr * dr;
}

}  // namespace

// The cost of entering a cell from its neighbour, which depends on the direction. Ground of 10
// costs 15 on a diagonal; from there a middle height difference makes it 22 uphill or 12 downhill,
// and a small one 18 or 12, as the quarters and halves are rounded down. Who stands in the cell is
// not considered. Both cells must be on the map.
int32_t TScenario::StepCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) const {
    int32_t cost = Costs[CellIndex(toColumn, toRow)];
    if (cost == kImpassableCost) return kImpassableCost;
    if (fromColumn != toColumn && fromRow != toRow) cost += cost / 2;
    int32_t to = Heights[CellIndex(toColumn, toRow)];
    int32_t from = Heights[CellIndex(fromColumn, fromRow)];
    int32_t difference = std::abs(to - from);
    bool downhill = to < from;
    if (difference >= RuleConstant(Data2::rcHeightStep3)) return kImpassableCost;
    if (difference >= RuleConstant(Data2::rcHeightStep2))
        cost = downhill ? cost - cost / 4 : cost + cost / 2;
    else if (difference >= RuleConstant(Data2::rcHeightStep1))
        cost = downhill ? cost - cost / 4 : cost + cost / 4;
    // At least 1, so that every step adds to a route's cost and the walks back over a filled layer
    // go strictly downwards.
    return cost < 1 ? 1 : cost;
}

int32_t TScenario::StepCostFor(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow,
                               const TPlayer* player) const {
    // Enemies and the neutral side block, first: a diagonal onto dear ground costs more than 255,
    // and the fills must see the same 255 there as anywhere else a foreign group stands. Without
    // a player nobody is a friend.
    const TGroup* holder = Occupancy[CellIndex(toColumn, toRow)];
    if (holder && (!player || !IsFriendlyRelation(player->GetRelationToGroup(holder)))) return kImpassableCost;
    return StepCost(fromColumn, fromRow, toColumn, toRow);
}

// Judges the height difference alone, with the same bound at which StepCost refuses a step; ground
// and occupants are not considered.
bool TScenario::CanClimb(int32_t column, int32_t row, int32_t toColumn, int32_t toRow) const {
    if (!IsOnMap(column, row) || !IsOnMap(toColumn, toRow)) return false;
    return std::abs(Heights[CellIndex(toColumn, toRow)] - Heights[CellIndex(column, row)]) <
           RuleConstant(Data2::rcHeightStep3);
}

// Answers for the start and group of the latest range fill, so a caller has to run ComputeRange or
// ComputeRangeFromArea first.
bool TScenario::IsInRange(int32_t column, int32_t row) const {
    return IsOnMap(column, row) && RangeLayer[CellIndex(column, row)] != kRangeUnreachable;
}

bool TScenario::IsObjectInRange(const TMapObject* object) const {
    return object && IsInRange(object->X / kCellSize, object->Y / kCellSize);
}

bool TScenario::IsCityCell(int32_t column, int32_t row) const {
    for (const TMapObject* object : Objects)
        if (object->Kind == kMapObjectCity &&
            static_cast<const TCity*>(object)->OwnCells->ContainsCell(column, row))
            return true;
    return false;
}

// Reads the latest cost map without a bounds check: the cell must be on the map and the map must
// have been filled.
int32_t TScenario::GetCost(int32_t column, int32_t row) const { return CostMap[CellIndex(column, row)]; }

namespace {

// The label-correcting fill of the range layer. The queue grows as it needs to: the values it
// settles on are the shortest-path costs whatever the queue's size, and a fill runs inside a
// group's tick, where running out of room must not abort the game.
void FillRange(TScenario& scenario, std::deque<int32_t>& queue, const TPlayer* player) {
    const int32_t width = scenario.Width;
    while (!queue.empty()) {
        int32_t cell = queue.front();
        queue.pop_front();
        int32_t column = cell % width, row = cell / width;
        // Read when the cell leaves the queue, so a cell made cheaper while it waited passes on
        // the newer value.
        int32_t here = scenario.RangeLayer[cell];
        for (int d = 0; d < kDirectionCount; ++d) {
            int32_t c = column + kDirColumnStep[d], r = row + kDirRowStep[d];
            if (!scenario.IsOnMap(c, r)) continue;
            int32_t value = scenario.StepCostFor(column, row, c, r, player) + here;
            int32_t next = scenario.CellIndex(c, r);
            // The sum is checked against the limit before it is narrowed to a byte. A cell is
            // queued again only when it got cheaper, so the fill ends: a cell first reached at 55
            // and later at 50 goes back into the queue to pass the gain on to its neighbours.
            if (value <= kRangeLimit && value < scenario.RangeLayer[next]) {
                scenario.RangeLayer[next] = static_cast<uint8_t>(value);
                queue.push_back(next);
            }
        }
    }
}

}  // namespace

// Fills RangeLayer with the cost from the start to each cell in reach. The former contents are
// wiped even if the start is off the map, and then no cell is reachable. The start itself is not
// tested for occupants, so a group can start from its own cell.
void TScenario::ComputeRange(int32_t column, int32_t row, const TGroup* group) {
    RangeLayer.assign(static_cast<size_t>(Width) * Height, kRangeUnreachable);
    if (!IsOnMap(column, row)) return;
    std::deque<int32_t> queue;
    RangeLayer[CellIndex(column, row)] = 0;
    queue.push_back(CellIndex(column, row));
    FillRange(*this, queue, group ? group->GetPlayer() : nullptr);
}

// Starts from many cells at once, so each cell ends up with the cost from whichever usable area
// cell is cheapest. Cells held by a group that is not friendly do not serve as starts; without a
// player that goes for every held cell.
void TScenario::ComputeRangeFromArea(const TArea& area, const TLocation*, const TGroup* group) {
    RangeLayer.assign(static_cast<size_t>(Width) * Height, kRangeUnreachable);
    const TPlayer* player = group ? group->GetPlayer() : nullptr;
    std::deque<int32_t> queue;
    for (const TField& cell : area.Cells) {
        if (!IsOnMap(cell.Column, cell.Row)) continue;
        int32_t index = CellIndex(cell.Column, cell.Row);
        const TGroup* holder = Occupancy[index];
        if (holder && (!player || !IsFriendlyRelation(player->GetRelationToGroup(holder)))) continue;
        // A cell listed twice in the area is queued once.
        if (RangeLayer[index] == 0) continue;
        RangeLayer[index] = 0;
        queue.push_back(index);
    }
    FillRange(*this, queue, player);
}

namespace {

// Steepest descent from the target over the range layer into the path buffer, from entry 255
// down; returns the entry holding the end cell, or -1.
int DescendPath(TScenario& scenario, int32_t column, int32_t row, const TGroup* group, bool toStart,
                int32_t startColumn, int32_t startRow) {
    if (!scenario.IsOnMap(column, row) || scenario.RangeLayer[scenario.CellIndex(column, row)] == kRangeUnreachable)
        return -1;
    const TPlayer* player = group ? group->GetPlayer() : nullptr;
    // Filled from the back because the walk runs from target to start and its length is not known
    // yet. The callers move the finished part to the front, where it reads from start to target.
    int n = kPathLength - 1;
    scenario.Path[n] = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
    auto atEnd = [&](int32_t c, int32_t r) {
        // Either one given start cell ends the walk, or any cell of cost 0, which is where a fill
        // from an area began.
        return toStart ? (c == startColumn && r == startRow) : scenario.RangeLayer[scenario.CellIndex(c, r)] == 0;
    };
    while (n > 0 && !atEnd(column, row)) {
        int32_t best = kImpassableCost, bestColumn = 0, bestRow = 0;
        for (int d = 0; d < kDirectionCount; ++d) {
            int32_t c = column + kDirColumnStep[d], r = row + kDirRowStep[d];
            if (!scenario.IsOnMap(c, r)) continue;
            // The step is priced from the neighbour into the present cell, the direction in which
            // the fill went and the group will walk; the reverse would mix up uphill and downhill.
            // At a cell of cost 25, a neighbour at 10 with a step of 15 beats one at 12 with a
            // step of 20.
            int32_t value =
                scenario.StepCostFor(c, r, column, row, player) + scenario.RangeLayer[scenario.CellIndex(c, r)];
            if (value < best) {
                best = value;
                bestColumn = c;
                bestRow = r;
            }
        }
        if (best >= kImpassableCost) return -1;
        --n;
        column = bestColumn;
        row = bestRow;
        scenario.Path[n] = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
    }
    // The walk also stops when the buffer is full, so a route longer than kPathLength cells gives
    // -1 unless the last entry written is the end.
    return atEnd(column, row) ? n : -1;
}

}  // namespace

// Puts the path at the front of Path and returns its number of cells, with the starting cell
// included, or -1 without a way. A walk that ended at entry kPathLength - 4 gives 4 cells.
// RangeLayer must have been filled for the same group.
int TScenario::BuildPath(int32_t column, int32_t row, const TGroup* group) {
    int n = DescendPath(*this, column, row, group, false, 0, 0);
    if (n < 0) return -1;
    for (int i = n; i < kPathLength; ++i) Path[i - n] = Path[i];
    return kPathLength - n;
}

// Leaves the start cell out, so the result is the number of steps: where BuildPath would return 4
// cells this returns 3. Standing at the target already gives 0, which is different from -1 for no
// way.
int TScenario::BuildPathBetween(int32_t startColumn, int32_t startRow, int32_t column, int32_t row,
                                const TGroup* group) {
    if (startColumn == column && startRow == row) return 0;
    int n = DescendPath(*this, column, row, group, true, startColumn, startRow);
    if (n < 0) return -1;
    for (int i = n + 1; i < kPathLength; ++i) Path[i - n - 1] = Path[i];
    return kPathLength - 1 - n;
}

// Walks back from the target until the cost from the start is within the group's action points.
// With 20 points and a route whose cells cost 18, 33 and 45, the cell at 18 is returned. It relies
// on a range filled from the group's own cell. The outputs are -1 on failure.
bool TScenario::FindReachableCellOnPath(int32_t column, int32_t row, const TGroup* group, int32_t& outColumn,
                                        int32_t& outRow) const {
    outColumn = outRow = -1;
    if (!group || !IsInRange(column, row)) return false;
    int32_t budget = group->GetActionPoints();
    int32_t ownColumn = group->X / kCellSize, ownRow = group->Y / kCellSize;
    while (RangeLayer[CellIndex(column, row)] > budget) {
        if (column == ownColumn && row == ownRow) return false;
        int32_t best = kImpassableCost, bestColumn = 0, bestRow = 0;
        for (int d = 0; d < kDirectionCount; ++d) {
            int32_t c = column + kDirColumnStep[d], r = row + kDirRowStep[d];
            if (!IsOnMap(c, r)) continue;
            int32_t value = StepCost(c, r, column, row) + RangeLayer[CellIndex(c, r)];
            if (value < best) {
                best = value;
                bestColumn = c;
                bestRow = r;
            }
        }
        if (best >= kImpassableCost) return false;
        column = bestColumn;
        row = bestRow;
    }
    outColumn = column;
    outRow = row;
    return true;
}

// Works like the range fill, but with costs up to the caller's limit, into the caller's vector,
// and without regard to who stands where. The limit is also the value of cells not reached, so a
// cell holding it has no route cheaper than that.
void FillCostMap(const TScenario& scenario, std::vector<int32_t>& costs, int32_t column, int32_t row,
                 int32_t limit) {
    const int32_t width = scenario.Width;
    costs.assign(static_cast<size_t>(width) * scenario.Height, limit);
    if (!scenario.IsOnMap(column, row)) return;
    // Grows as needed, for the same reason as the range fill's queue.
    std::deque<int32_t> queue;
    costs[scenario.CellIndex(column, row)] = 0;
    queue.push_back(scenario.CellIndex(column, row));
    while (!queue.empty()) {
        int32_t cell = queue.front();
        queue.pop_front();
        int32_t c0 = cell % width, r0 = cell / width;
        for (int d = 0; d < kDirectionCount; ++d) {
            int32_t c = c0 + kDirColumnStep[d], r = r0 + kDirRowStep[d];
            if (!scenario.IsOnMap(c, r)) continue;
            int32_t step = scenario.StepCost(c0, r0, c, r);
            // The limit can lie far above the impassable cost, and adding that as it is would let
            // routes run through blocked cells. Raised to the limit, the sum can no longer be
            // below what the neighbour already holds.
            if (step >= kImpassableCost) step = limit;
            int32_t value = step + costs[cell];
            int32_t next = scenario.CellIndex(c, r);
            if (value <= limit && value < costs[next]) {
                costs[next] = value;
                queue.push_back(next);
            }
        }
    }
}

void TScenario::ComputeCostMap(int32_t column, int32_t row, int32_t limit, const TPlayer*) {
    FillCostMap(*this, CostMap, column, row, limit);
}

// Runs a whole fill for one answer and overwrites CostMap in doing so. It returns the limit when
// the target is off the map or cannot be reached for less.
int32_t TScenario::GetPathCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow, int32_t limit,
                               const TPlayer* player) {
    ComputeCostMap(fromColumn, fromRow, limit, player);
    if (!IsOnMap(toColumn, toRow)) return limit;
    return CostMap[CellIndex(toColumn, toRow)];
}

// Uses the scenario's own CostMap as the working buffer, so its former contents are lost. The
// other overload takes a buffer from the caller and leaves the scenario unchanged.
bool TScenario::FindReachableCellTowards(int32_t& column, int32_t& row) {
    return FindReachableCellTowards(column, row, CostMap);
}

// Finds, for the current player's selected group, the cell nearest the target along the cheapest
// route where it can stop. With a budget of 100 and route cells costing 130, 95 and 80, the one at
// 95 is passed over if occupied and the one at 80 is returned. column and row change only on
// success.
bool TScenario::FindReachableCellTowards(int32_t& column, int32_t& row, std::vector<int32_t>& costs) const {
    TPlayer* current = GetCurrentPlayer();
    TGroup* group = current ? current->GetSelectedGroup() : nullptr;
    if (!group || !IsOnMap(column, row)) return false;
    int32_t budget = group->GetActionPoints();
    // A group with 10 points or fewer is treated as if it had 100, so the cell found can then lie
    // beyond its present points.
    if (budget <= 10) budget = 100;
    int32_t ownColumn = group->X / kCellSize, ownRow = group->Y / kCellSize;
    // This branch reads RangeLayer through FindNearestFreeCell, so it depends on an earlier range
    // fill; the rest of the method fills its own costs.
    if (column == ownColumn && row == ownRow) return FindNearestFreeCell(column, row);
    FillCostMap(*this, costs, ownColumn, ownRow, kCostMapTowardsLimit);
    int32_t c = column, r = row;
    // Each step goes to a strictly cheaper cell, so the walk back ends; the cap is a safeguard.
    for (int32_t steps = 0; steps <= static_cast<int32_t>(costs.size()); ++steps) {
        // Back at the group's own cell, no cell on the route was both affordable and free.
        if (c == ownColumn && r == ownRow) return false;
        int32_t index = CellIndex(c, r);
        if (costs[index] <= budget && !Occupancy[index] && !IsCityCell(c, r)) {
            column = c;
            row = r;
            return true;
        }
        int32_t best = kCostMapTowardsLimit, bestColumn = 0, bestRow = 0;
        bool found = false;
        for (int d = 0; d < kDirectionCount; ++d) {
            int32_t nc = c + kDirColumnStep[d], nr = r + kDirRowStep[d];
            if (!IsOnMap(nc, nr)) continue;
            int32_t step = StepCost(nc, nr, c, r);
            // Blocked steps are priced as in FillCostMap, so a neighbour behind one cannot pass
            // the test after the loop.
            if (step >= kImpassableCost) step = kCostMapTowardsLimit;
            int32_t value = step + costs[CellIndex(nc, nr)];
            if (!found || value < best) {
                best = value;
                bestColumn = nc;
                bestRow = nr;
                found = true;
            }
        }
        if (!found || best >= kCostMapTowardsLimit) return false;
        c = bestColumn;
        r = bestRow;
    }
    return false;
}

namespace {

// Scans the whole map for the accepted cell nearest in a straight line. Of cells equally near, the
// first by row and then by column wins, because only a smaller distance replaces the best. column
// and row are the target during the scan and are overwritten only when a cell was found.
template <typename Accept>
bool FindNearest(const TScenario& scenario, int32_t& column, int32_t& row, Accept accept) {
    TField best = kNoCell;
    int32_t bestDistance = SquaredDistance(best.Column, best.Row, column, row);
    bool found = false;
    for (int32_t r = 0; r < scenario.Height; ++r)
        for (int32_t c = 0; c < scenario.Width; ++c) {
            if (!accept(c, r)) continue;
            int32_t distance = SquaredDistance(c, r, column, row);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {static_cast<int16_t>(c), static_cast<int16_t>(r)};
                found = true;
            }
        }
    if (!found) return false;
    column = best.Column;
    row = best.Row;
    return true;
}

}  // namespace

bool TScenario::FindNearestReachableCell(int32_t& column, int32_t& row) const {
    return FindNearest(*this, column, row, [this](int32_t c, int32_t r) {
        int32_t index = CellIndex(c, r);
        // Any group in the cell rules it out, friendly ones included, although a range fill passes
        // through friends.
        return RangeLayer[index] != kRangeUnreachable && !Occupancy[index];
    });
}

bool TScenario::FindNearestFreeCell(int32_t& column, int32_t& row) const {
    return FindNearest(*this, column, row, [this](int32_t c, int32_t r) {
        int32_t index = CellIndex(c, r);
        return RangeLayer[index] != kRangeUnreachable && !Occupancy[index] && !IsCityCell(c, r);
    });
}

// Picks the cheapest cell from which the mover can reach the target group. The outputs are
// untouched when there is none. The range must have been filled for the mover.
bool TScenario::FindApproachCell(const TGroup* target, const TGroup* mover, int32_t& column, int32_t& row) const {
    if (!target) return false;
    int32_t targetColumn = target->X / kCellSize, targetRow = target->Y / kCellSize;
    bool camp = target->DeploymentState == kDeploymentUnfolding || target->DeploymentState == kDeploymentCamp;
    // A camp covers 3 x 3 cells, so the cells bordering it are the ring of the 5 x 5 square; a
    // group without a camp is approached from the cells directly around it.
    int count = camp ? 16 : kDirectionCount;
    int32_t best = kRangeUnreachable;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        int32_t c = targetColumn + (camp ? kRingColumn[i] : kDirColumnStep[i]);
        int32_t r = targetRow + (camp ? kRingRow[i] : kDirRowStep[i]);
        if (!IsOnMap(c, r)) continue;
        int32_t index = CellIndex(c, r);
        // The best starts at the unreachable value, so cells out of range drop out here too. The
        // climb is judged against the target's own cell, also from a camp's ring two cells away.
        if (RangeLayer[index] >= best || !CanClimb(c, r, targetColumn, targetRow)) continue;
        // A packed mover does not block its own cell, so a group already standing beside the
        // target finds the cell it is in.
        if (IsHeldAgainst(Occupancy[index], mover)) continue;
        best = RangeLayer[index];
        column = c;
        row = r;
        found = true;
    }
    return found;
}

bool TScenario::CanApproachGroup(const TGroup* target, const TGroup* mover) const {
    int32_t column = 0, row = 0;
    return FindApproachCell(target, mover, column, row);
}

bool TScenario::FindEntryCell(const TLocation* location, const TGroup* mover, int32_t& column, int32_t& row) const {
    if (!location) return false;
    const TPlayer* player = mover ? mover->GetPlayer() : nullptr;
    bool heldAllowed = false;
    if (location->Kind == kMapObjectCity) {
        const TCity* city = static_cast<const TCity*>(location);
        // An enemy city without defenders does not count as hostile here, so it can be entered
        // like any other.
        bool hostile = player && player->GetRelationToCity(city) == kRelationEnemy && city->HasDefenders();
        heldAllowed = city->NoScreen == 0 && !hostile;
    }
    int32_t best = kRangeUnreachable;
    bool found = false;
    for (const TField& cell : location->EntryCells->Cells) {
        if (!IsOnMap(cell.Column, cell.Row)) continue;
        int32_t index = CellIndex(cell.Column, cell.Row);
        if (RangeLayer[index] >= best) continue;
        const TGroup* holder = Occupancy[index];
        // The holder is not null when the second half is evaluated, since an empty cell has
        // already passed the first. A friendly group on the entry cell is no obstacle at cities
        // where heldAllowed is set; at other locations it is.
        bool usable = !IsHeldAgainst(holder, mover) ||
                      (heldAllowed && player && IsFriendlyRelation(player->GetRelationToGroup(holder)));
        if (!usable) continue;
        best = RangeLayer[index];
        column = cell.Column;
        row = cell.Row;
        found = true;
    }
    return found;
}

bool TScenario::CanEnterLocation(const TLocation* location, const TGroup* mover) const {
    int32_t column = 0, row = 0;
    return FindEntryCell(location, mover, column, row);
}

// A cell will do if nothing is at its centre or it counts as free. Otherwise, with join set, it
// must hold a group of the same player with a slot left, and a hero may not join a group that
// already has one.
bool TScenario::CanPlaceUnitAt(const TUnit* unit, int32_t playerIndex, int32_t column, int32_t row,
                               bool join) const {
    // An empty centre is enough whatever the ground costs, which is why PlaceNewUnit checks Costs
    // before it asks.
    int index = ObjectAtCellCentre(column, row);
    if (index < 0 || IsCellFree(column, row)) return true;
    if (!join) return false;
    const TMapObject* object = Objects[index];
    if (object->Kind != kMapObjectGroup) return false;
    const TGroup* group = static_cast<const TGroup*>(object);
    if (group->PlayerIndex != playerIndex || group->GetUnitCount() >= kGroupSlots) return false;
    return !(group->HasHero() && unit && unit->Hero);
}

// Searches outwards in square rings, starting with the cell itself, and takes the nearest usable
// cell of the first ring that has one. A corner of ring 3, at a squared distance of 18, is
// therefore taken before the middle of an edge of ring 4, at 16.
void TScenario::PlaceNewUnit(int32_t playerIndex, int32_t column, int32_t row, TUnit* unit, bool registerUnit,
                             bool newID, bool notify, bool join) {
    // The longer side is enough: from a cell on the map, no other cell is that many rings away.
    int32_t limit = Width > Height ? Width : Height;
    TField best = kNoCell;
    bool found = false;
    for (int32_t radius = 0; !found && radius < limit; ++radius) {
        int32_t bestDistance = SquaredDistance(best.Column, best.Row, column, row);
        for (int32_t r = row - radius; r <= row + radius; ++r)
            for (int32_t c = column - radius; c <= column + radius; ++c) {
                // Skips the inside of the square, which smaller radii have covered: at radius 2,
                // 16 of the 25 cells are looked at.
                if (std::abs(c - column) != radius && std::abs(r - row) != radius) continue;
                if (!IsOnMap(c, r) || Costs[CellIndex(c, r)] >= kImpassableCost) continue;
                if (!CanPlaceUnitAt(unit, playerIndex, c, r, join)) continue;
                int32_t distance = SquaredDistance(c, r, column, row);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = {static_cast<int16_t>(c), static_cast<int16_t>(r)};
                    found = true;
                }
            }
    }
    // Thrown before PlaceUnit is called, so the unit has been neither registered nor given a
    // holder.
    if (!found) throw Platform::Exception("There is no place for new unit in scenario!");
    PlaceUnit(unit, best.Column * kCellSize + kCellSize / 2, best.Row * kCellSize + kCellSize / 2, playerIndex,
              registerUnit, newID, notify);
}

// Takes the first usable cell in the area's own order, not the nearest to anything. If none will
// do, the search goes outwards from the last cell listed, even one off the map, or from (0, 0)
// when the area is empty.
void TScenario::PlaceUnitInArea(TUnit* unit, int32_t playerIndex, const TArea& area, bool registerUnit, bool newID,
                                bool notify, bool join) {
    TField last{0, 0};
    for (const TField& cell : area.Cells) {
        last = cell;
        if (!IsOnMap(cell.Column, cell.Row)) continue;
        if (CanPlaceUnitAt(unit, playerIndex, cell.Column, cell.Row, join)) {
            PlaceUnit(unit, cell.Column * kCellSize + kCellSize / 2, cell.Row * kCellSize + kCellSize / 2,
                      playerIndex, registerUnit, newID, notify);
            return;
        }
    }
    PlaceNewUnit(playerIndex, last.Column, last.Row, unit, registerUnit, newID, notify, join);
}

}  // namespace GameData
