// The AI measures path costs on a cost buffer of its own: its worker never writes the scenario's
// layers, which the main thread draws from.
#include "ai/ai_handler.h"
#include "world/scenario.h"

namespace AIHandler {

void TAIHandler::FillCosts(int32_t column, int32_t row, int32_t limit) {
    GameData::FillCostMap(*Scenario, costs_, column, row, limit);
}

int32_t TAIHandler::CostAt(int32_t column, int32_t row) const {
    if (!Scenario || !Scenario->IsOnMap(column, row) || costs_.empty()) return kPathCostLimit;
    return costs_[size_t(Scenario->CellIndex(column, row))];
}

int32_t TAIHandler::PathCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) {
    if (!Scenario) return kPathCostLimit;
    FillCosts(fromColumn, fromRow, kPathCostLimit);
    if (!Scenario->IsOnMap(toColumn, toRow)) return kPathCostLimit;
    return costs_[size_t(Scenario->CellIndex(toColumn, toRow))];
}

bool TAIHandler::FindReachableCellTowards(int32_t& column, int32_t& row) {
    return Scenario && Scenario->FindReachableCellTowards(column, row, costs_);
}

}  // namespace AIHandler
