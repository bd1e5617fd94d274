// The least of the game's definitions that the unit readers look units up in: the default morale
// and three unit prototypes (a plain one, a hero and a golem of unit type 4), set as the
// definitions for the whole run of a target.
#pragma once

#include <cstdio>

#include "world/unit_globals.h"

namespace FuzzSupport {

struct TUnitDefinitionsFixture {
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    GameData::TUnitDefinitions view;
    TUnitDefinitionsFixture() {
        rules.Values[Data2::rcDefaultMorale] = 50;
        units.SetLength(3);
        units[0].ID = 1;
        units[1].ID = 2;
        units[1].Hero = true;
        std::snprintf(units[1].Name, sizeof units[1].Name, "Hrdina");
        units[2].ID = 7;
        units[2].UnitType = 4;
        std::snprintf(units[2].Name, sizeof units[2].Name, "Golem");
        view.Rules = &rules;
        view.Units = &units;
        GameData::SetUnitDefinitions(&view);
    }
};

}  // namespace FuzzSupport
