// What conversations and quest checks both ask of the world, with the same answers.
#pragma once

#include <cstdint>
#include <vector>

namespace GameData {

class TScenario;
class TArea;
class TCity;

// Living units standing in groups on cells of the area, of the player's groups (any for -1).
int32_t CountUnitsInArea(const TScenario& scenario, const TArea& area, int32_t playerIndex);
// The unit exists, stands in a group and the group's cell lies in the area.
bool UnitStandsInArea(const TScenario& scenario, const TArea& area, int32_t unitID);
// Every listed unit exists and belongs to the city or stands in its standing group.
bool UnitsAreInCity(const TScenario& scenario, const TCity& city, const std::vector<int32_t>& unitIDs);

}  // namespace GameData
