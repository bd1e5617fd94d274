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
class TUnit;

// The fight planner's orders for a player's side of a fight. A spell index is a combat spell's
// ID - 64; -1 is melee.
void QuickAttackerOrders(TPlayer& player, TFightState& fight, bool useSpells);
void QuickDefenderOrders(TPlayer& player, TFightState& fight, bool useSpells);
void ChooseAttackerOrders(TPlayer& player, TFightState& fight, bool useSpells);
void ChooseDefenderOrders(TPlayer& player, TFightState& fight, bool useSpells);
int32_t ScoreAction(TPlayer& player, TUnit* unit, TUnit* enemy, bool counter, TFightState& fight, int spellIndex);
void SimulateAction(TPlayer& player, TUnit* unit, TUnit* enemy, bool counter, TFightState& fight, int spellIndex);
void SearchAttackerOrders(TPlayer& player, TFightState& fight);
void SearchDefenderOrders(TPlayer& player, TFightState& fight);
bool IsLegalAttackerChoice(TPlayer& player, TFightState& fight, int slot, int spellIndex, int target);
bool IsLegalDefenderChoice(TPlayer& player, TFightState& fight, int sideSlot, int spellIndex, int target);
void ApplyAttackerPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan);
void ApplyDefenderPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan);
void TryAttackerPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan, TFightPlanScore& best);
void TryDefenderPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan, TFightPlanScore& best);
TFightPlanScore EvaluateAttackerPlan(TPlayer& player, TFightState& fight);
TFightPlanScore EvaluateDefenderPlan(TPlayer& player, TFightState& fight);

// The full search for one side: writes the side's orders into the fight, as
// SearchAttackerOrders and SearchDefenderOrders do, and returns the best plan it found (a zero
// plan when none gains).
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
