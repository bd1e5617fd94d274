// The scripts of the sample scenarios: conversations, quests and objectives, added to a map once
// it is laid out (they name its cities, buildings, areas and units by what the map holds).
#pragma once

#include "world/scenario.h"

namespace MkData::Scenarios {

void MissionOneScripts(GameData::TScenario& s);
void MissionTwoScripts(GameData::TScenario& s);
void MissionThreeScripts(GameData::TScenario& s);
void StandAloneScripts(GameData::TScenario& s);
void NetworkScripts(GameData::TScenario& s);

}  // namespace MkData::Scenarios
