// The parts of a unit's statistics block that follow the rules: the rule constants and the
// spell definitions that the world's unit definitions give.
#pragma once

#include "definitions/unit_stats.h"

namespace GameData {

// Morale back to the rules' default.
void ResetMorale(TUnitStats& stats);
// Every learnable spell whose level the block's level reaches becomes known.
void LearnSpellsUpToLevel(TUnitStats& stats);
// A new turn: action points full, morale one step back towards the default.
void RefreshActionPointsAndMorale(TUnitStats& stats);

}  // namespace GameData
