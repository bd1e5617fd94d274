// TFightState: one fight between two groups of at most three units while it is resolved: the
// six unit slots (0-2 the attacking group's units, 3-5 the defending group's), the order each
// slot has for the coming round, snapshots of statistics and orders for the planner's trial
// rounds, and the planner's worker thread. It refers to groups and units; it owns none of them,
// except on the planner's scratch copy (Scratch set), which owns what its spells create.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/unit_stats.h"
#include "foundation/random.h"

namespace DXApp {
class TActionThread;
}

namespace GameData {

class TGroup;
class TUnit;
struct TSpellPrototype;
struct TUnitPrototype;

enum TFightOrderKind : int32_t { foNone = 0, foAttack = 1, foSpell = 2, foDefend = 3 };

constexpr int kFightSlots = 6;
constexpr int kFightSideSlots = 3;

struct TFightOrder {
    bool Present = false;  // the slot holds a unit of a group in the fight
    int32_t Kind = foNone;
    int32_t SpellID = -1;  // combat spell (65 .. 125) of a spell order
    int32_t Target = -1;   // slot 0 .. 5
    bool operator==(const TFightOrder&) const = default;
};

// The order as it travels in a fight-orders action: four 32-bit words (present in the low byte
// of the first, the rest of that word zero), three orders in the action's arguments 2 to 13.
constexpr int kFightOrderWords = 4;
void EncodeFightOrder(const TFightOrder& order, int32_t words[kFightOrderWords]);
TFightOrder DecodeFightOrder(const int32_t words[kFightOrderWords]);

// The spell phase casts neutral spells first, then defensive, then offensive ones.
extern const int16_t SpellTypeOrder[3];

inline bool IsAttackerSlot(int slot) { return slot >= 0 && slot < kFightSideSlots; }
inline bool IsFightSlot(int slot) { return slot >= 0 && slot < kFightSlots; }
inline bool SameFightSide(int a, int b) { return (a < kFightSideSlots) == (b < kFightSideSlots); }

// The spell phase's casting order: the slots that hold a spell order, in the order in which the
// round casts them, each with its spell looked up once.
struct TSpellCastingOrder {
    int Count = 0;
    int Slots[kFightSlots] = {};
    const TSpellPrototype* Spells[kFightSlots] = {};
};

// What the spell phase has paid so far and whether every spell of a side took effect, by side
// (0 the attacking side, 1 the defending one).
struct TSpellPhase {
    int32_t Mana[2] = {};
    bool TookEffect[2] = {true, true};
};

// A draw of the game generator that a combat spell's effect makes: rand(Param) (0, drawing
// nothing, for a Param below 1) or a Gauss around Param, and what it gave.
enum TCastDrawKind : uint8_t { cdBelow = 0, cdGauss = 1 };
struct TCastDraw {
    TCastDrawKind Kind = cdBelow;
    int32_t Param = 0, Value = 0;
};
// Makes that draw on the given generator.
int32_t DrawForCast(Base::TRandomState& state, TCastDrawKind kind, int32_t param);

struct TFightState {
    TGroup* Attacker = nullptr;
    TGroup* Defender = nullptr;
    TUnitStats StatSnapshots[kFightSlots];
    TFightOrder OrderSnapshots[kFightSlots];
    DXApp::TActionThread* PlannerThread = nullptr;  // owned
    // Written last by the planner's thread, after its orders; read by the main thread.
    std::atomic<bool> PlannerDone{false};
    TFightOrder Orders[kFightSlots];

    // The planner's own copy of a fight: its groups and units are copies that it deletes, and
    // units that a spell adds in a trial stay out of the scenario.
    bool Scratch = false;
    // When set (by the plan search), every draw that a combat spell's effect makes is added to it.
    std::vector<TCastDraw>* CastDraws = nullptr;
    // On a scratch fight: the planner thread whose stop request cuts the trials short.
    DXApp::TActionThread* StopSource = nullptr;
    // Who a unit was at SaveStats: a transformation in a trial must not outlive the trial.
    struct TIdentity {
        const TUnitPrototype* Prototype = nullptr;
        const TUnitPrototype* SavedPrototype = nullptr;
        std::string Name;
    };
    TIdentity IdentitySnapshots[kFightSlots];

    TFightState();
    ~TFightState();
    TFightState(const TFightState&) = delete;
    TFightState& operator=(const TFightState&) = delete;

    // Set-up (fight_state.cpp). Reset stops and frees a planner that still runs.
    void Reset();
    void SetAttacker(TGroup* group);
    void SetDefender(TGroup* group);
    void SetGroups(TGroup* attacker, TGroup* defender);
    void SetDefenceBonus(int32_t percent);

    // Orders, unchecked: the caller passes legal values.
    void ClearOrders();
    void ClearOrder(int slot);
    void SetAttackOrder(int slot, int target);
    void SetSpellOrder(int slot, int target, int32_t spellID);
    void SetDefendOrder(int slot, int protectedSlot);
    // An order from outside (another machine): what it asks when it is legal for the slot now,
    // else no order. The present flag is the fight's own, never the sender's.
    TFightOrder ValidateOrder(int slot, const TFightOrder& order) const;
    // The three orders of one side (0 attacker, 1 defender) from outside, each validated.
    void SetSideOrders(int side, const TFightOrder orders[kFightSideSlots]);

    // Queries.
    TUnit* GetUnit(int slot) const;
    // GetUnit of every slot at once.
    void GetUnits(TUnit* units[kFightSlots]) const;
    bool HasUnit(int slot) const;
    bool IsUnitAlive(int slot) const;
    int IndexOfUnit(const TUnit* unit) const;
    bool IsAttackerDefeated() const;
    bool IsDefenderDefeated() const;
    bool IsValidSpellTarget(int slot, int32_t spellID, int target) const;
    int AttackerCount() const;
    int DefenderCount() const;

    // Snapshots around a trial round.
    void SaveStats();
    void RestoreStats();
    void SaveOrders();
    void RestoreOrders();

    // End of a fight.
    void EndCombatEffects();
    void UpdateUnitSprites();

    // The round (fight_round.cpp).
    void ResolveDefendOrders();
    void CastSpells(bool deterministic, int32_t& attackerMana, int32_t& defenderMana, bool& attackerTookEffect,
                    bool& defenderTookEffect);
    // By type (neutral, defensive, offensive); within a type every spell of the attacking side,
    // lowest level first, before any of the defending side. The quick fight and the fight screen
    // both cast in this order. A slot is listed whether or not its unit can pay now.
    TSpellCastingOrder SpellCastingOrder() const;
    // The same with the spell of each slot's spell order already looked up (null for a slot
    // without one), as the planner does once a search for each spell ID.
    TSpellCastingOrder SpellCastingOrder(const TSpellPrototype* const spells[kFightSlots]) const;
    // Whether a listed slot casts, decided when its turn comes: an earlier spell of the phase may
    // have made its unit able or unable to pay, or cleared or turned its order.
    bool CanCastNow(int slot, const TSpellPrototype* spell) const;
    // The cast itself: the cost paid (added to manaPaid) and the contest, which tells whether the
    // effect is to be applied. A spell that fails its contest is paid all the same.
    bool PayAndContest(int slot, const TSpellPrototype* spell, bool deterministic, int32_t& manaPaid);
    // One listed slot's turn in the phase, as CastSpells takes it: skipped when it cannot cast
    // now, else paid, contested and, when it takes effect, applied.
    void CastListedSpell(int slot, const TSpellPrototype* spell, bool deterministic, TSpellPhase& phase);
    void AttackersStrike();
    void DefendersStrike();
    void SimulateAttackersStrike();
    void SimulateDefendersStrike();
    // The spell phase, the defend orders and both strikes with the orders now given; true when
    // the fight goes on (orders then cleared for the next round).
    bool ResolveRound();

    // Combat spells (combat_spells.cpp); the spell null means the slot's ordered spell.
    int32_t PaySpellCost(int slot, const TSpellPrototype* spell = nullptr);
    bool SpellMatches(int slot, const TSpellPrototype* spell, int level, int type) const;
    bool ResistTest(int slot, const TSpellPrototype* spell, bool deterministic);
    void ApplyCombatSpell(int slot, const TSpellPrototype* spell = nullptr);
    // The effects of the mirror image and of treachery.
    void AddCasterCopies(int casterSlot, int targetSlot);
    void TurnOnOwnSide(int targetSlot);

    // The planner (fight_planner.cpp).
    void StartAttackerAI();
    void StartDefenderAI();
    void PlanAttackerOrders();
    void PlanDefenderOrders();
    bool IsAIRunning() const;
    bool HasAIThread() const { return PlannerThread != nullptr; }
    void FreeAIThread();
    // True when the planner thread this fight answers to has been asked to stop.
    bool StopRequested() const;

private:
    const TSpellPrototype* OrderedSpell(int slot, const TSpellPrototype* spell) const;
    void RemoveScratchUnit(int slot);
    void StartPlanner(bool attacker);
    void Plan(bool attacker);
};

}  // namespace GameData
