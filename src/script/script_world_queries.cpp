/*
 * Answers script questions about where units stand and to whom they belong, and renews the
 * selected group's range. The questions only read the scenario: they go from a unit to its group,
 * or to its owner or player, and test that. Group positions are divided by kCellSize wherever a
 * cell is needed.
 */
#include "script/script_world_queries.h"

#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

bool GroupInArea(const TGroup& group, const TArea& area) {
    return area.ContainsCell(group.X / kCellSize, group.Y / kCellSize);
}

}  // namespace

int32_t CountUnitsInArea(const TScenario& scenario, const TArea& area, int32_t playerIndex) {
    int32_t count = 0;
    for (const TUnit* unit : scenario.Units) {
        const TGroup* group = unit->GetGroup();
        // The group is tested first because GroupInArea dereferences it; a unit without a group is
        // not counted.
        if (!group || unit->IsDead() || !GroupInArea(*group, area)) continue;
        if (playerIndex == -1 || group->PlayerIndex == playerIndex) ++count;
    }
    return count;
}

bool UnitStandsInArea(const TScenario& scenario, const TArea& area, int32_t unitID) {
    const TUnit* unit = scenario.Units.FindByID(unitID);
    const TGroup* group = unit ? unit->GetGroup() : nullptr;
    return group && GroupInArea(*group, area);
}

bool UnitsAreInCity(const TScenario& scenario, const TCity& city, const std::vector<int32_t>& unitIDs) {
    for (int32_t id : unitIDs) {
        const TUnit* unit = scenario.Units.FindByID(id);
        if (!unit || (unit->Owner != &city && unit->Owner != city.StandingGroup.get())) return false;
    }
    return true;
}

bool IsUnitInSet(const TScenario& scenario, const TUnit& unit, int32_t playerMask, int32_t typeMask) {
    const TPlayer* player = unit.GetPlayer();
    if (!player) return false;
    int32_t index = scenario.PlayerIndex(player);
    // The range check must precede the shift, which is undefined for 32 or more. Mask 5 has bits 0
    // and 2, so it admits players 0 and 2 only.
    if (index < 0 || index > 31 || (uint32_t(playerMask) >> index & 1) == 0) return false;
    uint64_t types = uint64_t(int64_t(typeMask));
    // A single type bit outside the mask rejects the unit: type 6 against mask 2 leaves bit 4 over
    // and fails.
    return (uint64_t(unit.UnitType) & ~types) == 0;
}

// Does nothing without a current player or a selected group.
void RefreshSelectedRange(TScenario& scenario) {
    TPlayer* player = scenario.GetCurrentPlayer();
    if (TGroup* group = player ? player->GetSelectedGroup() : nullptr)
        scenario.ComputeRange(group->X / kCellSize, group->Y / kCellSize, group);
}

}  // namespace GameData
