// What conversations and quest checks both ask of the world, with the same answers.
#pragma once

#include <cstdint>
#include <vector>

namespace GameData {

class TScenario;
class TArea;
class TCity;
class TUnit;

// Living units standing in groups on cells of the area, of the player's groups (any for -1).
int32_t CountUnitsInArea(const TScenario& scenario, const TArea& area, int32_t playerIndex);
// The unit exists, stands in a group and the group's cell lies in the area.
bool UnitStandsInArea(const TScenario& scenario, const TArea& area, int32_t unitID);
// Every listed unit exists and belongs to the city or stands in its standing group.
bool UnitsAreInCity(const TScenario& scenario, const TCity& city, const std::vector<int32_t>& unitIDs);

// A unit of a script's set: it has an owning player whose bit is in the player mask, and every bit
// of its type is in the type mask widened with its sign (-1: every type).
bool IsUnitInSet(const TScenario& scenario, const TUnit& unit, int32_t playerMask, int32_t typeMask);
// The current player's selected group gets its reachable range again after the terrain or the
// relations changed.
void RefreshSelectedRange(TScenario& scenario);

}  // namespace GameData
