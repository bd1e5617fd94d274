// The fight-round planner's working pieces: the scratch copy of a fight on which it tries
// orders, and the score of a candidate plan of the full search.
#pragma once

#include <cstdint>
#include <memory>

#include "combat/fight_state.h"

namespace GameData {

class TGroup;

// A candidate plan for one side: per side slot a target (-1 none) and a spell index (-1 melee;
// for the defending side melee on its own side means defend), with what it costs and gains.
struct TFightPlanScore {
    int32_t Targets[kFightSideSlots] = {-1, -1, -1};
    int32_t Spells[kFightSideSlots] = {-1, -1, -1};
    double Cost = 0.0;
    double Gain = 0.0;
};

bool IsBetterScore(TFightPlanScore candidate, TFightPlanScore best);

class TPlayer;

// The full search for one side: writes the side's orders into the fight, as
// TPlayer::SearchAttackerOrders and SearchDefenderOrders do, and returns the best plan it found
// (a zero plan when none gains).
TFightPlanScore SearchPlan(TPlayer& player, TFightState& fight, bool attacker);

// Two new groups of copies of the real fight's units, slot for slot, outside the scenario: no
// unit list entry, no new ID, no word to the computer players, no wounds. Deleted with it.
class TScratchFight {
public:
    explicit TScratchFight(const TFightState& real);
    ~TScratchFight();
    TScratchFight(const TScratchFight&) = delete;
    TScratchFight& operator=(const TScratchFight&) = delete;

    TFightState Fight;

private:
    std::unique_ptr<TGroup> attacker_, defender_;
};

}  // namespace GameData
