/*
 * Maps six fight slots onto the units of two groups and keeps an order for each slot. Setting the
 * groups marks the filled slots as present; orders are then stored unchecked by the setters or,
 * when they come from outside, through ValidateOrder. GetUnit looks a slot up in its group on each
 * call, so the mapping follows the groups as units leave. A trial round is bracketed by SaveStats
 * and SaveOrders before it and RestoreStats and RestoreOrders after it; there is one set of
 * snapshots, so a second save overwrites the first.
 */
#include "combat/fight_state.h"

#include <cstring>

#include "engine/action_thread.h"
#include "world/group.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

const int16_t SpellTypeOrder[3] = {stNeutral, stDefensive, stOffensive};

void EncodeFightOrder(const TFightOrder& order, int32_t words[kFightOrderWords]) {
    words[0] = order.Present ? 1 : 0;  // the padding after the flag is always zero
    words[1] = order.Kind;
    words[2] = order.SpellID;
    words[3] = order.Target;
}

TFightOrder DecodeFightOrder(const int32_t words[kFightOrderWords]) {
    TFightOrder order;
    // Only the low byte counts: a first word of 0x100 decodes as not present, 0x101 as present.
    // Nothing else is checked here; ValidateOrder does that.
    order.Present = (words[0] & 0xFF) != 0;
    order.Kind = words[1];
    order.SpellID = words[2];
    order.Target = words[3];
    return order;
}

TFightState::TFightState() { Reset(); }

TFightState::~TFightState() { FreeAIThread(); }

void TFightState::Reset() {
    // A planner still at work would go on writing into the next fight: stop it first.
    FreeAIThread();
    // With null groups both counts are 0, which clears all six present flags; ClearOrders leaves
    // those flags alone, so both calls are needed.
    SetGroups(nullptr, nullptr);
    ClearOrders();
    PlannerDone.store(false);
}

void TFightState::SetAttacker(TGroup* group) {
    Attacker = group;
    int count = group ? group->GetUnitCount() : 0;
    // Only the flag changes, and a kind, spell or target already stored in the slot stays. A group
    // of two gives true, true, false.
    for (int i = 0; i < kFightSideSlots; ++i) Orders[i].Present = i < count;
}

void TFightState::SetDefender(TGroup* group) {
    Defender = group;
    int count = group ? group->GetUnitCount() : 0;
    for (int i = 0; i < kFightSideSlots; ++i) Orders[i + kFightSideSlots].Present = i < count;
}

void TFightState::SetGroups(TGroup* attacker, TGroup* defender) {
    SetAttacker(attacker);
    SetDefender(defender);
}

// Attackers get 0 rather than being skipped, so a bonus left from an earlier defence does not
// count when the unit attacks.
void TFightState::SetDefenceBonus(int32_t percent) {
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (TUnit* unit = GetUnit(slot)) unit->DefenceBonus = IsAttackerSlot(slot) ? 0 : percent;
}

void TFightState::ClearOrders() {
    for (int slot = 0; slot < kFightSlots; ++slot) ClearOrder(slot);
}

void TFightState::ClearOrder(int slot) {
    if (!IsFightSlot(slot)) return;
    TFightOrder& o = Orders[slot];
    o.Kind = foNone;
    o.SpellID = -1;
    o.Target = -1;
}

void TFightState::SetAttackOrder(int slot, int target) {
    if (!IsFightSlot(slot)) return;
    Orders[slot].Kind = foAttack;
    Orders[slot].SpellID = -1;
    Orders[slot].Target = target;
}

void TFightState::SetSpellOrder(int slot, int target, int32_t spellID) {
    if (!IsFightSlot(slot)) return;
    Orders[slot].Kind = foSpell;
    Orders[slot].SpellID = spellID;
    Orders[slot].Target = target;
}

void TFightState::SetDefendOrder(int slot, int protectedSlot) {
    if (!IsFightSlot(slot)) return;
    Orders[slot].Kind = foDefend;
    Orders[slot].SpellID = -1;
    Orders[slot].Target = protectedSlot;
}

// Builds the result from an empty order and copies a field only once it has passed, so a refused
// order comes back as foNone with the slot's own present flag.
TFightOrder TFightState::ValidateOrder(int slot, const TFightOrder& order) const {
    TFightOrder none;
    if (!IsFightSlot(slot)) return none;
    none.Present = Orders[slot].Present;
    // The acting unit must be alive, while the target slot need only hold a unit. HasUnit also
    // turns down targets outside 0 to 5.
    if (order.Kind == foNone || !IsUnitAlive(slot) || !HasUnit(order.Target)) return none;
    TFightOrder result = none;
    result.Kind = order.Kind;
    result.Target = order.Target;
    switch (order.Kind) {
        case foAttack:
            // Slot 1 may attack slot 4, but not slot 2. The defend case is the reverse, and lets a
            // unit name its own slot.
            if (SameFightSide(slot, order.Target)) return none;
            break;
        case foDefend:
            if (!SameFightSide(slot, order.Target)) return none;
            break;
        case foSpell: {
            const TSpellPrototype* spell = FindSpellPrototype(order.SpellID);
            if (!spell || spell->Category != scCombat || !IsValidSpellTarget(slot, order.SpellID, order.Target))
                return none;
            result.SpellID = order.SpellID;
            break;
        }
        default:
            return none;
    }
    return result;
}

void TFightState::SetSideOrders(int side, const TFightOrder orders[kFightSideSlots]) {
    int first = side == 0 ? 0 : kFightSideSlots;
    // Each order is checked against the slot it will land in: for side 1, orders[2] is validated
    // for slot 5 and stored there.
    for (int i = 0; i < kFightSideSlots; ++i) Orders[first + i] = ValidateOrder(first + i, orders[i]);
}

TUnit* TFightState::GetUnit(int slot) const {
    if (!IsFightSlot(slot)) return nullptr;
    const TGroup* group = IsAttackerSlot(slot) ? Attacker : Defender;
    // Defending slots start at 3, so slot 4 is index 1 of the defending group.
    int index = IsAttackerSlot(slot) ? slot : slot - kFightSideSlots;
    return group && index < group->GetUnitCount() ? group->Units[index] : nullptr;
}

void TFightState::GetUnits(TUnit* units[kFightSlots]) const {
    static_assert(kGroupSlots == kFightSideSlots);
    for (int side = 0; side < 2; ++side) {
        const TGroup* group = side == 0 ? Attacker : Defender;
        TUnit** to = units + side * kFightSideSlots;
        // The units fill the first slots: a slot past the first empty one holds nothing.
        to[0] = group ? group->Units[0] : nullptr;
        // Relies on null entries instead of GetUnitCount, so the unused tail of a group's Units
        // must be null for this to agree with GetUnit.
        to[1] = to[0] ? group->Units[1] : nullptr;
        to[2] = to[1] ? group->Units[2] : nullptr;
    }
}

bool TFightState::HasUnit(int slot) const { return GetUnit(slot) != nullptr; }

bool TFightState::IsUnitAlive(int slot) const {
    TUnit* unit = GetUnit(slot);
    return unit && !unit->IsDead();
}

int TFightState::IndexOfUnit(const TUnit* unit) const {
    if (!unit) return -1;
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (GetUnit(slot) == unit) return slot;
    return -1;
}

int TFightState::AttackerCount() const { return Attacker ? Attacker->GetUnitCount() : 0; }
int TFightState::DefenderCount() const { return Defender ? Defender->GetUnitCount() : 0; }

// A side without a group counts as defeated.
bool TFightState::IsAttackerDefeated() const { return !Attacker || Attacker->IsDead(); }
bool TFightState::IsDefenderDefeated() const { return !Defender || Defender->IsDead(); }

bool TFightState::IsValidSpellTarget(int slot, int32_t spellID, int target) const {
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    TUnit* caster = GetUnit(slot);
    if (!spell || !caster || !caster->CanCastSpell(*spell)) return false;
    // Tested before the side checks, because a spell may allow its caster as target without
    // allowing friends. With stgFriends set the caster passes as well, being on its own side.
    if ((spell->Targets & stgCaster) && target == slot) return true;
    if (!IsFightSlot(target)) return false;
    bool same = SameFightSide(slot, target);
    if (same && (spell->Targets & stgFriends)) return true;
    return !same && (spell->Targets & stgEnemies);
}

void TFightState::SaveStats() {
    for (int slot = 0; slot < kFightSlots; ++slot) {
        TIdentity& who = IdentitySnapshots[slot];
        if (TUnit* unit = GetUnit(slot)) {
            StatSnapshots[slot] = unit->BaseStats;
            who.Prototype = unit->Prototype;
            who.SavedPrototype = unit->SavedPrototype;
            who.Name = unit->Name;
            // Marks the effects the unit has now, so that RestoreStats can strip those gained
            // later and keep these.
            unit->MarkEffects();
        } else {
            std::memset(static_cast<void*>(&StatSnapshots[slot]), 0, sizeof StatSnapshots[slot]);
            // A null Prototype in the snapshot tells RestoreStats that the slot was empty, and it
            // then leaves the unit's identity as it is.
            who = TIdentity{};
        }
    }
}

namespace {

bool HasUnmarkedOneFightEffect(const TUnit& unit) {
    for (const TAfterEffect* e : unit.Effects)
        if (!e->Kept && e->EffectID == kEffectOneFightUnit) return true;
    return false;
}

bool HasOneFightEffect(const TUnit& unit) {
    for (const TAfterEffect* e : unit.Effects)
        if (e->EffectID == kEffectOneFightUnit) return true;
    return false;
}

}  // namespace

void TFightState::RemoveScratchUnit(int slot) {
    TGroup* group = IsAttackerSlot(slot) ? Attacker : Defender;
    int index = IsAttackerSlot(slot) ? slot : slot - kFightSideSlots;
    // Fetched before the removal, since afterwards the same slot may give the next unit of the
    // group.
    TUnit* unit = GetUnit(slot);
    group->RemoveUnit(index, false, false);
    delete unit;
    // The slots after it moved down one; the last one of the side is empty now.
    int first = IsAttackerSlot(slot) ? 0 : kFightSideSlots;
    int count = group->GetUnitCount();
    // Flags are only ever cleared here. Removing one of three units leaves a count of 2, so the
    // side's third flag goes off and the first two keep their values.
    for (int i = 0; i < kFightSideSlots; ++i) Orders[first + i].Present = Orders[first + i].Present && i < count;
}

void TFightState::RestoreStats() {
    // From the last slot down, so that a unit leaving its group does not move one still to do.
    for (int slot = kFightSlots - 1; slot >= 0; --slot) {
        TUnit* unit = GetUnit(slot);
        if (!unit) continue;
        if (Scratch && HasUnmarkedOneFightEffect(*unit)) {
            // Made by a trial: it is the scratch fight's, never the scenario's.
            RemoveScratchUnit(slot);
            continue;
        }
        // The base values go back before RecalcStats runs below, so that the recalculation starts
        // from the saved figures.
        unit->BaseStats = StatSnapshots[slot];
        const TIdentity& who = IdentitySnapshots[slot];
        if (who.Prototype) {
            unit->Prototype = who.Prototype;
            unit->SavedPrototype = who.SavedPrototype;
            unit->Name = who.Name;
        }
        if (!unit->RemoveUnmarkedEffects()) continue;  // it left the scenario
        // The recalculation is skipped when the slot no longer gives this unit after its effects
        // were removed.
        if (GetUnit(slot) == unit) unit->RecalcStats(true);
    }
}

void TFightState::SaveOrders() { std::copy(std::begin(Orders), std::end(Orders), std::begin(OrderSnapshots)); }

void TFightState::RestoreOrders() {
    // Brings back the present flags along with the orders, including any that RemoveScratchUnit
    // cleared during the trial.
    std::copy(std::begin(OrderSnapshots), std::end(OrderSnapshots), std::begin(Orders));
}

void TFightState::EndCombatEffects() {
    // Runs downwards because a removal shifts the later units of that side by one; going up, the
    // unit that moved into the freed slot would be passed over.
    for (int slot = kFightSlots - 1; slot >= 0; --slot) {
        TUnit* unit = GetUnit(slot);
        if (!unit) continue;
        // Marked or not, the effect is enough here: the fight is over, so a unit that was already
        // there at the last SaveStats goes too.
        if (Scratch && HasOneFightEffect(*unit))
            RemoveScratchUnit(slot);
        else
            unit->RemoveCombatEffects();
    }
    // Recomputed from the groups, as units may have gone from either side in the loop above.
    for (int slot = 0; slot < kFightSlots; ++slot) Orders[slot].Present = HasUnit(slot);
}

void TFightState::UpdateUnitSprites() {
    if (!Attacker || !Defender) return;
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (TUnit* unit = GetUnit(slot)) unit->ReloadSprites();
}

const TSpellPrototype* TFightState::OrderedSpell(int slot, const TSpellPrototype* spell) const {
    if (spell) return spell;
    // The ID alone decides, without a look at Kind. This works because the attack, defend and
    // clear setters all store -1 as the spell.
    if (!IsFightSlot(slot) || Orders[slot].SpellID < 0) return nullptr;
    return FindSpellPrototype(Orders[slot].SpellID);
}

}  // namespace GameData
