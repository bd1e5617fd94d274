// The plan search's trial rounds: the score of one, and the runner that plays the search's
// trials one after the other without playing again what two of them share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/fight_planner.h"
#include "foundation/random.h"
#include "definitions/unit_stats.h"
#include "world/after_effect.h"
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
// the game generator that TryAttackerPlan or TryDefenderPlan would give it.
//
// Every trial starts from the same units: once a trial's undoing leaves them as the one before
// left them, the next ones begin there without doing and undoing it again. A trial's spells are
// cast in the round's order, and a trial that casts the same first spells as an earlier one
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
    // The units and the spell phase after a trial's first Depth spells, when those drew nothing
    // and touched only the units: where a later trial that casts the same first spells starts.
    struct TPoint {
        struct TUnitState {
            TUnitStats Base, Stats;
        };
        // Only the units that differ from the origin's are kept (bit s of Kept for slot s); the
        // others are the origin's. The origin keeps every unit.
        TUnitState Units[kFightSlots];
        unsigned Kept = 0;
        TSpellPhase Phase;
        // The after-effects those spells added (one at most a spell), by unit: slot s holds
        // Effects[Added[s]] up to Effects[Added[s + 1]], oldest first, after its own ones.
        int Added[kFightSlots + 1] = {};
        TAfterEffect Effects[kFightSlots];
        int Depth = -1;  // -1: an empty entry
        uint64_t Key = 0;
        TCast Casts[kFightSlots] = {};
    };
    // Everything of the units that a trial may change and that an undoing puts back.
    struct TUnitsState;
    // The scores of the trials that drew nothing, by their orders packed into two words.
    class TKnownScores {
    public:
        struct TEntry {
            uint64_t Key[2];
            double Cost, Gain;
        };
        // False when an order holds a value that does not pack: such a trial is not looked up.
        static bool Pack(const TFightOrder orders[kFightSlots], uint64_t key[2]);
        const TEntry* Find(const uint64_t key[2]) const;
        void Add(const uint64_t key[2], double cost, double gain);

    private:
        size_t Index(const uint64_t key[2]) const;
        void Grow();
        std::vector<TEntry> entries_;
        size_t count_ = 0;
        int bits_ = 0;
    };

    TFightPlanScore Evaluate(const TFightPlanScore& plan);
    bool Settled();
    // False, leaving the entry empty, when the units hold after-effects that it has no room for.
    bool Save(TPoint& point, int depth, const TCast* casts, const TSpellPhase& phase, uint64_t key) const;
    // Takes out and deletes the units that the trial made (copies of a caster).
    void RemoveTrialUnits();
    void Restore(const TPoint& point);

    // FindSpellPrototype by ID, asked once a search for each ID that an order holds.
    const TSpellPrototype* SpellOf(int32_t spellID);

    TPlayer& player_;
    TFightState& fight_;
    bool attacker_;
    bool settled_ = false;
    // A trial since the last Restore may have changed a unit's form (definition and name); the
    // units are settled on their own form.
    bool formChanged_ = true;
    std::unique_ptr<TUnitsState> last_;
    // Once settled: the units every trial starts from, and the orders before the plan's.
    std::unique_ptr<TUnitsState> root_;
    TUnit* units_[kFightSlots] = {};
    TUnit* groups_[2][kGroupSlots] = {};
    int ownEffects_[kFightSlots] = {};
    TFightOrder orders_[kFightSlots];
    std::unique_ptr<TTrialStart> start_;
    // The point before any spell, and those after the first spells of earlier trials, found
    // by a key of the spells that lead there (one entry a key: a newer point takes its place).
    std::unique_ptr<TPoint> origin_;
    std::vector<TPoint> points_;
    TKnownScores known_;
    static constexpr int kSpellIDs = 256;
    const TSpellPrototype* spells_[kSpellIDs] = {};
    bool spellKnown_[kSpellIDs] = {};
};

}  // namespace GameData
