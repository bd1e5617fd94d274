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
// The same of the slots' statistics blocks (none for an empty slot) and whether each is a hero's.
TFightPlanScore ScoreTrialRound(const TTrialStart& start, const TUnitStats* const stats[kFightSlots],
                                const bool heroes[kFightSlots], bool attacker, int32_t sideMana);
// The score of a plan one of whose spells failed its contest.
TFightPlanScore FailedPlanScore();
// best := score with the plan's targets and spells, when the score is better.
void KeepBetterPlan(const TFightPlanScore& score, const TFightPlanScore& plan, TFightPlanScore& best);

// Combat spells whose effect reads and changes nothing but the units' numbers and after-effects:
// no orders, no groups, no change of form.
bool SpellTouchesOnlyUnits(int32_t spellID);
// Of those, the spells whose effect reads no unit but the caster and the target (and whether the
// others live); a cast that kills may still reach the victim's group mates.
bool SpellReadsOnlyCasterAndTarget(int32_t spellID);
// Combat spells whose effect may draw from the game generator, even in a trial; no other spell
// draws.
bool SpellMayDraw(int32_t spellID);

// Plays the trials of one search in the search's order, each with the score and the draws of
// the game generator that TryAttackerPlan or TryDefenderPlan would give it.
//
// Every trial starts from the same units: once a trial's undoing leaves them as the one before
// left them, the next ones begin there without doing and undoing it again. A trial's spells are
// cast in the round's order. A spell that touches only the units (no orders, no groups, no change
// of form) comes out of what the units and the spell phase hold before it and of what it draws
// from the generator, nothing else; so the runner keeps, for every such state and spell, the
// state it came to for each run of draws, and a later trial that comes to the same state casts
// that spell by making the same draws only. A spell that reads no unit but its caster and target
// and that changed no other unit and killed none is kept by what those two held, whatever the
// others hold. Likewise the blows and the score come out of the state after the spells and of
// the attack orders alone.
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
        int32_t SpellID, Target;
    };
    // Everything of the units that a trial may change and that an undoing puts back.
    struct TUnitsState;
    // Maps of 64-bit keys to 32-bit values, for the known states and casts.
    class TKeyMap {
    public:
        static constexpr uint32_t kNone = ~0u;
        uint32_t Find(uint64_t key) const;
        void Set(uint64_t key, uint32_t value);

    private:
        struct TEntry {
            uint64_t Key = ~0ull;
            uint32_t Value = kNone;
        };
        size_t Index(uint64_t key) const;
        void Grow();
        std::vector<TEntry> entries_;
        size_t count_ = 0;
        int bits_ = 0;
    };
    // One unit as a trial's spells left it: its blocks and the after-effects the spells added,
    // after its own ones.
    struct TUnitSnap {
        TUnitStats Base, Stats;
        uint32_t FirstEffect = 0, EffectCount = 0;
    };
    // The units (their snaps, kNoUnit for an empty slot) and the spell phase.
    struct TState {
        uint32_t Units[kFightSlots];
        TSpellPhase Phase;
    };
    // What casting a spell comes to: a draw whose value leads on, the state it comes to, what it
    // made of the units it is kept by (kPart), or nothing kept (it cannot be made again).
    struct TNode {
        enum : uint8_t { kNew, kDraw, kResult, kPart, kOpaque } Kind = kNew;
        TCastDrawKind Draw = cdBelow;
        int32_t Param = 0;
        uint32_t Result = 0;
    };
    // What a cast kept by some of the units came to: their snaps (kNoUnit for the others), the
    // mana it paid and whether the side's spells still all took effect.
    struct TPartResult {
        uint32_t Units[kFightSlots];
        int32_t Mana;
        bool TookEffect;
        bool operator==(const TPartResult&) const = default;
    };
    enum class TFollow { kKnown, kUnknown, kOpaque };
    static constexpr uint32_t kNoUnit = ~0u;

    TFightPlanScore Evaluate(const TFightPlanScore& plan);
    bool Settled();
    // Takes out and deletes the units that the trial made (copies of a caster).
    void RemoveTrialUnits();

    // The state that the cast comes to from the state, making its draws; kUnknown (the
    // generator as it was) when it was never cast so, kOpaque when it is cast on the units alone.
    TFollow Follow(TState& state, const TCast& cast);
    // Makes the draws of a cast from its first node on: the result node they lead to, or kNone
    // (the generator as it was) when they were never made so.
    uint32_t WalkDraws(uint32_t node);
    // Adds the draws just made below the node: the node they lead to, or kNone when other
    // draws were made there before.
    uint32_t AddDraws(uint32_t node);
    // The key of the cast by its caster's and target's snaps, or (wide) by its caster's and the
    // snaps of the target's side; false when it has none. A side met for the first time gets its
    // number only when create is set.
    bool PartKey(const TState& state, const TCast& cast, int wide, bool create, uint64_t& key);
    // Keeps what the cast from the state came to by some of the units (result.Mana: the side's
    // mana after it); false when the cast is not kept so.
    bool KeepPart(int wide, const TState& from, const TCast& cast, TPartResult result);
    static bool CastKeyFits(const TCast& cast);
    // Casts on the units, which hold the state, and keeps where the cast came to (live set, the
    // phase in the state, when it cannot be kept).
    void CastAndKeep(TState& state, const TCast& cast, bool& live);
    // Puts the units in the state.
    void Restore(const TState& state);
    // The state the units and the phase hold, once the units held the state before.
    // False when a unit cannot be kept as a snap.
    bool StateOfUnits(const TSpellPhase& phase, TState& state);
    uint32_t SnapOf(const TUnit& unit, int slot);
    bool UnitIsSnap(const TUnit& unit, int slot, uint32_t snap) const;
    uint32_t AddState(const TState& state);
    uint64_t CastKey(uint32_t state, const TCast& cast) const;
    uint32_t NewNode();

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
    bool heroes_[kFightSlots] = {};
    TUnit* groups_[2][kGroupSlots] = {};
    int ownEffects_[kFightSlots] = {};
    TFightOrder orders_[kFightSlots];
    std::unique_ptr<TTrialStart> start_;

    std::vector<TUnitSnap> snaps_;
    std::vector<TAfterEffect> snapEffects_;
    TKeyMap snapIndex_;  // by the hash of a snap's contents: its first snap of that hash
    std::vector<uint32_t> snapNext_;  // the next snap of the same hash
    std::vector<TState> states_;
    TKeyMap stateIndex_;
    std::vector<uint32_t> stateNext_;
    uint32_t origin_ = 0;
    // The snap every unit holds now, kNoUnit when not known.
    uint32_t live_[kFightSlots] = {};
    std::vector<TNode> nodes_;
    TKeyMap casts_;  // by state and cast: the cast's first node
    uint32_t followed_ = ~0u;  // the first node of the cast Follow last looked up
    uint32_t stateID_ = 0;  // and the state it looked it up from, when stateKnown_
    bool stateKnown_ = false;
    TKeyMap fullCasts_;  // the casts (without their state) kept by a whole state at least once
    // By the caster's and target's snaps (or the target side's) and the cast: the cast's first node.
    TKeyMap parts_[2];
    std::vector<TPartResult> partResults_;
    // The part keys of the cast Follow last looked up, and their first nodes.
    bool partKeyed_[2] = {};
    uint64_t partKey_[2] = {};
    uint32_t partRoot_[2] = {~0u, ~0u};
    TKeyMap sideIndex_;  // a side's three snaps: its number
    uint32_t sideCount_ = 0;
    static constexpr uint32_t kPartSnaps = 1u << 24;
    static constexpr uint32_t kSideSnaps = (1u << 21) - 1;
    TKeyMap draws_;  // by node and drawn value: the next node
    TKeyMap scores_;  // by state and attack orders: the score's index in scoreValues_
    std::vector<TFightPlanScore> scoreValues_;
    std::vector<TCastDraw> drawn_;
    static constexpr int kSpellIDs = 256;
    const TSpellPrototype* spells_[kSpellIDs] = {};
    bool spellKnown_[kSpellIDs] = {};
};

}  // namespace GameData
