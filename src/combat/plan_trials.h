// The plan search's trial rounds: the score of one, and the runner that plays the search's
// trials one after the other without playing again what two of them share.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "combat/fight_planner.h"
#include "foundation/random.h"
#include "world/unit_stats.h"
#include "world/world_constants.h"

namespace GameData {

class TPlayer;
class TUnit;

// Hit points and life of every slot as a trial round begins: what its score is measured by.
struct TTrialStart {
    bool Alive[kFightSlots] = {};
    bool Dead[kFightSlots] = {};
    int32_t HitPoints[kFightSlots] = {};

    explicit TTrialStart(const TFightState& fight);
};

// The cost and gain of a trial round that has been played, for the attacking side (attacker
// set) or the defending one; sideMana is what the side paid for its spells.
TFightPlanScore ScoreTrialRound(const TTrialStart& start, const TFightState& fight, bool attacker, int32_t sideMana);
// The score of a plan one of whose spells failed its contest.
TFightPlanScore FailedPlanScore();
// best := score with the plan's targets and spells, when the score is better.
void KeepBetterPlan(const TFightPlanScore& score, const TFightPlanScore& plan, TFightPlanScore& best);

// Combat spells whose effect reads and changes nothing but the units' numbers and after-effects:
// no orders, no groups, no change of form.
bool SpellTouchesOnlyUnits(int32_t spellID);
// Combat spells whose effect may draw from the game generator, even in a trial; no other spell
// draws.
bool SpellMayDraw(int32_t spellID);

// Plays the trials of one search in the search's order, each with the score and the draws of
// the game generator that TPlayer::TryAttackerPlan or TryDefenderPlan would give it.
//
// Every trial starts from the same units: once a trial's undoing leaves them as the one before
// left them, the next ones begin there without doing and undoing it again. A trial's spells are
// cast in the round's order, and a trial that casts the same first spells as the one before
// starts after them, from where that one stood, as long as those spells drew nothing from the
// generator and touched only the units (no orders, no groups, no change of form): then they
// came out alike whatever the generator and the other orders held.
class TPlanTrials {
public:
    TPlanTrials(TPlayer& player, TFightState& fight, bool attacker);
    ~TPlanTrials();
    TPlanTrials(const TPlanTrials&) = delete;
    TPlanTrials& operator=(const TPlanTrials&) = delete;

    // Scores the plan and keeps it in best when it is better.
    void Try(const TFightPlanScore& plan, TFightPlanScore& best);

private:
    struct TCast {
        int Slot;
        const TSpellPrototype* Spell;
        int32_t Target;
        bool operator==(const TCast&) const = default;
    };
    // What a trial changes of the units and the spell phase before its blows.
    struct TPoint {
        struct TUnitState {
            TUnitStats Base, Stats;
            int Effects = 0;
        };
        TUnitState Units[kFightSlots];
        TSpellPhase Phase;
    };
    // Everything of the units that a trial may change and that an undoing puts back.
    struct TUnitsState;
    struct TOrders {
        TFightOrder Orders[kFightSlots];
        bool operator==(const TOrders&) const = default;
    };
    struct TOrdersHash {
        size_t operator()(const TOrders& key) const;
    };

    TFightPlanScore Evaluate(const TFightPlanScore& plan);
    bool Settled();
    void Save(TPoint& point) const;
    // Takes out and deletes the units that the trial made (copies of a caster).
    void RemoveTrialUnits();
    void Restore(const TPoint& point);

    TPlayer& player_;
    TFightState& fight_;
    bool attacker_;
    bool settled_ = false;
    std::unique_ptr<TUnitsState> last_;
    // Once settled: the units every trial starts from, and the orders before the plan's.
    std::unique_ptr<TUnitsState> root_;
    TUnit* units_[kFightSlots] = {};
    TUnit* groups_[2][kGroupSlots] = {};
    TFightOrder orders_[kFightSlots];
    std::unique_ptr<TTrialStart> start_;
    // points_[i] stands before the i-th spell of casts_; the first valid_ + 1 are good.
    std::vector<TPoint> points_;
    std::vector<TCast> casts_;
    int valid_ = 0;
    // The scores of the trials that drew nothing, by their orders.
    std::unordered_map<TOrders, TFightPlanScore, TOrdersHash> known_;
};

}  // namespace GameData
