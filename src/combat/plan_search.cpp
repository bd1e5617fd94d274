// The computer side's plan search: predict the other side's reply, try every legal combination
// of orders of the own units in a chance-free trial round on a scratch fight, keep the best.
#include <algorithm>
#include <vector>

#include "combat/fight_planner.h"
#include "combat/plan_trials.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"

namespace GameData {

namespace {

struct TChoice {
    int32_t Target;
    int32_t Spell;
};

// The legal choices of one side slot, in the order the search tries them. They do not depend on
// the other slots' choices: every trial is undone before the next.
std::vector<TChoice> LegalChoices(TPlayer& player, TFightState& fight, bool attacker, int sideSlot) {
    std::vector<TChoice> choices;
    int slot = attacker ? sideSlot : sideSlot + kFightSideSlots;
    int lastSpell = fight.IsUnitAlive(slot) ? 63 : -1;
    for (int t = -1; t < kFightSlots; ++t)
        for (int s = -1; s <= lastSpell; ++s) {
            bool legal = attacker ? IsLegalAttackerChoice(player, fight, slot, s, t)
                                  : IsLegalDefenderChoice(player, fight, sideSlot, s, t);
            if (legal) choices.push_back(TChoice{t, s});
        }
    return choices;
}

bool IsLegalChoice(TFightState& fight, int slot, int spellIndex, int target, bool meleeOnOwnSide) {
    if (target == -1 && spellIndex == -1) return true;
    if (target == -1 || !fight.IsUnitAlive(target) || !fight.IsUnitAlive(slot)) return false;
    if (spellIndex == -1 && !meleeOnOwnSide && SameFightSide(slot, target)) return false;
    if (!fight.GetUnit(slot)->CanAttack()) return false;
    if (spellIndex >= 0) return fight.IsValidSpellTarget(slot, spellIndex + 64, target);
    return true;
}

TFightPlanScore Search(TPlayer& player, TFightState& real, bool attacker) {
    TScratchFight scratch(real);
    TFightState& fight = scratch.Fight;
    if (attacker)
        ChooseDefenderOrders(player, fight, true);
    else
        ChooseAttackerOrders(player, fight, true);

    TFightPlanScore best;
    int count = attacker ? fight.AttackerCount() : fight.DefenderCount();
    int first = attacker ? 0 : kFightSideSlots;
    std::vector<TChoice> legal[kFightSideSlots];
    for (int k = 0; k < count; ++k) legal[k] = LegalChoices(player, fight, attacker, k);
    // A third slot is tried only when its unit lives; so is a second one's spell list.
    bool third = count == kFightSideSlots && fight.IsUnitAlive(first + 2);
    const std::vector<TChoice> none{TChoice{-1, -1}};
    const std::vector<TChoice>& second = count >= 2 ? legal[1] : none;
    const std::vector<TChoice>& last = third ? legal[2] : none;

    TPlanTrials trials(player, fight, attacker);
    auto tryPlan = [&](const TChoice& a, const TChoice& b, const TChoice& c) {
        TFightPlanScore plan;
        plan.Targets[0] = a.Target, plan.Spells[0] = a.Spell;
        plan.Targets[1] = b.Target, plan.Spells[1] = b.Spell;
        plan.Targets[2] = c.Target, plan.Spells[2] = c.Spell;
        trials.Try(plan, best);
    };
    bool stopped = false;
    for (const TChoice& a : legal[0]) {
        for (const TChoice& b : second) {
            for (const TChoice& c : last) {
                // Polled for every trial, so that a stop is answered long before the next frame.
                if ((stopped = fight.StopRequested())) break;
                tryPlan(a, b, c);
            }
            if (stopped) break;
        }
        if (stopped) break;
    }
    if (stopped) return best;

    if (attacker)
        real.ClearOrders();
    else
        for (int slot = kFightSideSlots; slot < kFightSlots; ++slot) real.ClearOrder(slot);
    if (best.Gain != 0) {
        if (attacker)
            ApplyAttackerPlan(player, real, best);
        else
            ApplyDefenderPlan(player, real, best);
    }

    // Every unit still without an order that can strike goes for the weakest-defended enemy.
    int enemyFirst = attacker ? kFightSideSlots : 0;
    int weakest = -1;
    for (int slot = enemyFirst; slot < enemyFirst + kFightSideSlots; ++slot)
        if (real.IsUnitAlive(slot) &&
            (weakest < 0 || real.GetUnit(slot)->Stats.Defence.Value < real.GetUnit(weakest)->Stats.Defence.Value))
            weakest = slot;
    if (weakest < 0) return best;
    for (int slot = first; slot < first + kFightSideSlots; ++slot)
        if (real.IsUnitAlive(slot) && real.GetUnit(slot)->CanAttack() && real.Orders[slot].Kind == foNone)
            real.SetAttackOrder(slot, weakest);
    return best;
}

// The chance-free trial round of both evaluations: the spells, then both sides' blows. False,
// playing no blow, when a spell of the planned side failed its contest.
bool PlayTrialRound(TFightState& fight, bool attacker, int32_t& sideMana) {
    int32_t attackerMana = 0, defenderMana = 0;
    bool attackerTookEffect = true, defenderTookEffect = true;
    fight.CastSpells(true, attackerMana, defenderMana, attackerTookEffect, defenderTookEffect);
    sideMana = attacker ? attackerMana : defenderMana;
    if (!(attacker ? attackerTookEffect : defenderTookEffect)) return false;
    fight.SimulateAttackersStrike();
    fight.SimulateDefendersStrike();
    return true;
}

// Applies the plan, scores it in a trial round and undoes the trial; keeps it when better.
void TryPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan, TFightPlanScore& best, bool attacker) {
    if (attacker)
        ApplyAttackerPlan(player, fight, plan);
    else
        ApplyDefenderPlan(player, fight, plan);
    fight.SaveStats();
    fight.SaveOrders();
    // The defending side's defend orders are resolved before the trial's spells, unlike a real round.
    if (!attacker) fight.ResolveDefendOrders();
    TFightPlanScore score = attacker ? EvaluateAttackerPlan(player, fight) : EvaluateDefenderPlan(player, fight);
    fight.RestoreStats();
    fight.RestoreOrders();
    KeepBetterPlan(score, plan, best);
}

}  // namespace

bool IsBetterScore(TFightPlanScore candidate, TFightPlanScore best) {
    auto quotient = [](const TFightPlanScore& s) { return s.Gain * s.Gain / (s.Cost <= 0 ? 1.0 : s.Cost); };
    if (candidate.Cost == best.Cost && candidate.Gain > best.Gain) return true;
    if (candidate.Cost < best.Cost && candidate.Gain >= best.Gain) return true;
    return candidate.Cost > best.Cost && candidate.Gain > best.Gain && quotient(candidate) > quotient(best);
}

TFightPlanScore SearchPlan(TPlayer& player, TFightState& fight, bool attacker) {
    return Search(player, fight, attacker);
}

void SearchAttackerOrders(TPlayer& player, TFightState& fight) { Search(player, fight, true); }
void SearchDefenderOrders(TPlayer& player, TFightState& fight) { Search(player, fight, false); }

bool IsLegalAttackerChoice(TPlayer&, TFightState& fight, int slot, int spellIndex, int target) {
    return IsLegalChoice(fight, slot, spellIndex, target, false);
}

bool IsLegalDefenderChoice(TPlayer&, TFightState& fight, int sideSlot, int spellIndex, int target) {
    return IsLegalChoice(fight, sideSlot + kFightSideSlots, spellIndex, target, true);
}

void ApplyAttackerPlan(TPlayer&, TFightState& fight, const TFightPlanScore& plan) {
    for (int i = 0; i < fight.AttackerCount(); ++i) {
        if (!fight.IsUnitAlive(i) || plan.Targets[i] == -1)
            fight.ClearOrder(i);
        else if (plan.Spells[i] == -1)
            fight.SetAttackOrder(i, plan.Targets[i]);
        else
            fight.SetSpellOrder(i, plan.Targets[i], plan.Spells[i] + 64);
    }
}

void ApplyDefenderPlan(TPlayer&, TFightState& fight, const TFightPlanScore& plan) {
    for (int i = 0; i < fight.DefenderCount(); ++i) {
        int d = i + kFightSideSlots;
        if (!fight.IsUnitAlive(d) || plan.Targets[i] == -1)
            fight.ClearOrder(d);
        else if (plan.Spells[i] != -1)
            fight.SetSpellOrder(d, plan.Targets[i], plan.Spells[i] + 64);
        else if (plan.Targets[i] < kFightSideSlots)
            fight.SetAttackOrder(d, plan.Targets[i]);
        else
            fight.SetDefendOrder(d, plan.Targets[i]);
    }
}

void TryAttackerPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan, TFightPlanScore& best) {
    TryPlan(player, fight, plan, best, true);
}

void TryDefenderPlan(TPlayer& player, TFightState& fight, const TFightPlanScore& plan, TFightPlanScore& best) {
    TryPlan(player, fight, plan, best, false);
}

TFightPlanScore EvaluateAttackerPlan(TPlayer&, TFightState& fight) {
    TTrialStart start(fight);
    int32_t attackerMana = 0;
    if (!PlayTrialRound(fight, true, attackerMana)) return FailedPlanScore();
    return ScoreTrialRound(start, fight, true, attackerMana);
}

TFightPlanScore EvaluateDefenderPlan(TPlayer&, TFightState& fight) {
    TTrialStart start(fight);
    int32_t defenderMana = 0;
    if (!PlayTrialRound(fight, false, defenderMana)) return FailedPlanScore();
    return ScoreTrialRound(start, fight, false, defenderMana);
}

}  // namespace GameData
