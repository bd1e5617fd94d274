// What the screen pictures drawn on the sample data share: units and groups made on a loaded
// scenario, and a city's overview opened with both lists expanded.
#pragma once

#include <vector>

#include "screens/city_screen.h"
#include "world/group.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace ScreenTest {

// A unit of the definition at the level, registered in the scenario with a new ID.
inline GameData::TUnit* MakeUnit(GameData::TScenario& s, int32_t prototype, int level) {
    auto* unit = new GameData::TUnit;
    unit->InitAtLevel(*GameData::FindUnitPrototype(prototype), level);
    s.RegisterUnit(unit, true);
    return unit;
}

// A group of the player on the top row of the map, in the given column.
inline GameData::TGroup* MakeGroup(GameData::TScenario& s, int player, int column, std::vector<GameData::TUnit*> units) {
    auto* g = new GameData::TGroup(&s);
    g->PlayerIndex = uint8_t(player);
    g->X = int16_t(column * 40 + 20);
    g->Y = 20;
    s.Objects.Add(g);
    for (GameData::TUnit* u : units) g->AddUnit(u, false, false, false);
    return g;
}

// The group enters the city, whose overview shows every defender row and every unit inside.
inline void OpenExpanded(Main::TCityWindow& window, GameData::TScenario& s, GameData::TCity* city,
                         GameData::TGroup* group) {
    window.SetScenario(&s);
    window.EnterCity(city, group);
    window.DefendersExpanded = window.InsideExpanded = true;
    window.LayoutGrids();
    window.UpdatePanels();
}

}  // namespace ScreenTest
