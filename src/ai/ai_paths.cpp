// The AI measures path costs on cost buffers of its own: its worker never writes the scenario's
// layers, which the main thread draws from. A fill depends only on the ground, which changes only
// while an action is carried out, so the last fills are kept until the next action.
#include <algorithm>

#include "ai/ai_handler.h"
#include "world/scenario.h"

namespace AIHandler {

namespace {

constexpr size_t kKeptFills = 64;

}  // namespace

void TAIHandler::ForgetFills() { fills_.clear(); }

void TAIHandler::FillCosts(int32_t column, int32_t row, int32_t limit) {
    for (TCostFill& fill : fills_)
        if (fill.Column == column && fill.Row == row && fill.Limit == limit) {
            current_ = &fill.Costs;
            return;
        }
    if (fills_.size() < kKeptFills) {
        fills_.emplace_back();
    } else {
        // The oldest goes: the ring's next slot.
        std::rotate(fills_.begin(), fills_.begin() + 1, fills_.end());
    }
    TCostFill& fill = fills_.back();
    fill.Column = column;
    fill.Row = row;
    fill.Limit = limit;
    GameData::FillCostMap(*Scenario, fill.Costs, column, row, limit);
    current_ = &fill.Costs;
}

int32_t TAIHandler::CostAt(int32_t column, int32_t row) const {
    if (!Scenario || !Scenario->IsOnMap(column, row) || !current_ || current_->empty()) return kPathCostLimit;
    return (*current_)[size_t(Scenario->CellIndex(column, row))];
}

int32_t TAIHandler::PathCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) {
    if (!Scenario) return kPathCostLimit;
    FillCosts(fromColumn, fromRow, kPathCostLimit);
    return CostAt(toColumn, toRow);
}

bool TAIHandler::FindReachableCellTowards(int32_t& column, int32_t& row) {
    return Scenario && Scenario->FindReachableCellTowards(column, row, costs_);
}

}  // namespace AIHandler
