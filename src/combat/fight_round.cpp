// One round of a fight: every combat spell by type and level, the defend orders, the attacking
// side's strikes and the defending side's strikes back.
#include <algorithm>

#include "combat/fight_state.h"
#include "world/group.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

// Carries out one round on the orders and units of the fight. ResolveRound casts the spells,
// settles the defend orders, lets the attackers strike and then the defenders, so each step sees
// the deaths caused by those before it. Spells are first put in a fixed order and then checked
// again one by one as their turn comes. Real and simulated melee share the same walk over a side's
// slots and differ in the blow they deal.
void TFightState::ResolveDefendOrders() {
    bool intercepted[kFightSideSlots] = {};
    int attackers = AttackerCount();
    for (int i = 0; i < DefenderCount(); ++i) {
        int d = i + kFightSideSlots;
        // A defend order counts only if it names a slot of the defending side; others are left as
        // they are.
        if (!IsUnitAlive(d) || Orders[d].Kind != foDefend || Orders[d].Target < kFightSideSlots) continue;
        int protectedSlot = Orders[d].Target;
        int found = -1;
        // Takes the first matching attacker in slot order. The intercepted mark keeps a redirected
        // attacker from being drawn again: with three slots a side, if 3 protects 4 and draws
        // attacker 0, a later 5 protecting 3 cannot take 0 as well.
        for (int j = 0; j < attackers && found < 0; ++j)
            if (IsUnitAlive(j) && Orders[j].Kind == foAttack && Orders[j].Target == protectedSlot && !intercepted[j])
                found = j;
        if (found >= 0) {
            // The protector steps in: the attacker now fights the protector.
            SetAttackOrder(d, found);
            SetAttackOrder(found, d);
            intercepted[found] = true;
            continue;
        }
        // With nobody to intercept, the protector fights an attacker that aims at itself, if there
        // is one; otherwise it loses its order.
        for (int j = 0; j < attackers && found < 0; ++j)
            if (IsUnitAlive(j) && Orders[j].Kind == foAttack && Orders[j].Target == d) found = j;
        if (found >= 0)
            SetAttackOrder(d, found);
        else
            ClearOrder(d);
    }
    // Runs after the redirects, so it judges the final targets, and drops attacks whose target has
    // died or whose unit can no longer attack.
    for (int slot = 0; slot < kFightSlots; ++slot) {
        if (!IsUnitAlive(slot) || Orders[slot].Kind != foAttack) continue;
        if (!GetUnit(slot)->CanAttack() || !IsUnitAlive(Orders[slot].Target)) ClearOrder(slot);
    }
}

TSpellCastingOrder TFightState::SpellCastingOrder() const {
    const TSpellPrototype* spells[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (Orders[slot].Present && Orders[slot].Kind == foSpell) spells[slot] = FindSpellPrototype(Orders[slot].SpellID);
    return SpellCastingOrder(spells);
}

TSpellCastingOrder TFightState::SpellCastingOrder(const TSpellPrototype* const spells[kFightSlots]) const {
    // Each listed spell goes in by its place: type, then side, then level; slots of one level
    // keep their order.
    TSpellCastingOrder order;
    // Sort keys of the listed spells, kept parallel to order.Slots and order.Spells.
    int keys[kFightSlots] = {};
    const int counts[2] = {AttackerCount(), DefenderCount()};
    for (int side = 0; side < 2; ++side)
        for (int slot = side * kFightSideSlots; slot < side * kFightSideSlots + counts[side]; ++slot) {
            if (!Orders[slot].Present || Orders[slot].Kind != foSpell) continue;
            const TSpellPrototype* spell = spells[slot];
            // Each side has eight key places within a type, so a level outside 1 to 8 would run
            // into a neighbouring range. Such a spell is left out and not cast.
            if (!spell || spell->Level < 1 || spell->Level > 8) continue;
            const int16_t* type = std::find(std::begin(SpellTypeOrder), std::end(SpellTypeOrder), spell->Type);
            if (type == std::end(SpellTypeOrder)) continue;
            // For the type at position 2, the defending side and level 3 this gives (2 * 2 + 1) *
            // 8 + 3 - 1 = 42; the attackers' keys for that type are 32 to 39, so they go first.
            int key = (int(type - std::begin(SpellTypeOrder)) * 2 + side) * 8 + spell->Level - 1;
            int i = order.Count++;
            // Insertion sort; the strict comparison leaves equal keys in slot order.
            for (; i > 0 && keys[i - 1] > key; --i) {
                keys[i] = keys[i - 1];
                order.Slots[i] = order.Slots[i - 1];
                order.Spells[i] = order.Spells[i - 1];
            }
            keys[i] = key;
            order.Slots[i] = slot;
            order.Spells[i] = spell;
        }
    return order;
}

bool TFightState::CanCastNow(int slot, const TSpellPrototype* spell) const {
    // The slot is checked before it is used as an index into Orders.
    if (!spell || !IsFightSlot(slot) || !Orders[slot].Present || Orders[slot].Kind != foSpell) return false;
    return IsUnitAlive(slot) && GetUnit(slot)->CanCastSpell(*spell);
}

bool TFightState::PayAndContest(int slot, const TSpellPrototype* spell, bool deterministic, int32_t& manaPaid) {
    // Paid before the resist test, so a resisted spell still costs its mana. The amount is added
    // to what the side has already paid.
    manaPaid += PaySpellCost(slot, spell);
    return ResistTest(slot, spell, deterministic);
}

void TFightState::CastListedSpell(int slot, const TSpellPrototype* spell, bool deterministic, TSpellPhase& phase) {
    // A unit that can no longer cast is skipped without touching its side's flag.
    if (!CanCastNow(slot, spell)) return;
    const int side = IsAttackerSlot(slot) ? 0 : 1;
    // One resisted spell is enough to turn the side's flag false, and a later success does not set
    // it back.
    if (PayAndContest(slot, spell, deterministic, phase.Mana[side]))
        ApplyCombatSpell(slot, spell);
    else
        phase.TookEffect[side] = false;
}

void TFightState::CastSpells(bool deterministic, int32_t& attackerMana, int32_t& defenderMana,
                             bool& attackerTookEffect, bool& defenderTookEffect) {
    TSpellPhase phase;
    // The sequence is fixed before the first cast; a caster killed by an earlier spell is dropped
    // when its turn comes.
    const TSpellCastingOrder order = SpellCastingOrder();
    for (int i = 0; i < order.Count; ++i) CastListedSpell(order.Slots[i], order.Spells[i], deterministic, phase);
    attackerMana = phase.Mana[0];
    defenderMana = phase.Mana[1];
    attackerTookEffect = phase.TookEffect[0];
    defenderTookEffect = phase.TookEffect[1];
}

namespace {

// Melee of one side: kind attack, a living target, and the action points for a blow.
template <typename Blow>
void Strike(TFightState& fight, int first, int count, Blow blow) {
    for (int slot = first; slot < first + count; ++slot) {
        const TFightOrder& o = fight.Orders[slot];
        // The target is tested as each slot comes up, so a unit does not strike a target already
        // killed by an earlier slot.
        if (!fight.IsUnitAlive(slot) || o.Kind != foAttack || o.Target < 0 || !fight.IsUnitAlive(o.Target)) continue;
        TUnit* unit = fight.GetUnit(slot);
        if (unit->CanAttack()) blow(*unit, *fight.GetUnit(o.Target));
    }
}

}  // namespace

void TFightState::AttackersStrike() {
    Strike(*this, 0, AttackerCount(), [](TUnit& u, TUnit& t) { u.Attack(t); });
}

void TFightState::DefendersStrike() {
    Strike(*this, kFightSideSlots, DefenderCount(), [](TUnit& u, TUnit& t) { u.CounterAttack(t); });
}

void TFightState::SimulateAttackersStrike() {
    Strike(*this, 0, AttackerCount(), [](TUnit& u, TUnit& t) { u.SimulateAttack(t); });
}

void TFightState::SimulateDefendersStrike() {
    Strike(*this, kFightSideSlots, DefenderCount(), [](TUnit& u, TUnit& t) { u.SimulateCounterAttack(t); });
}

bool TFightState::ResolveRound() {
    int32_t attackerMana = 0, defenderMana = 0;
    bool attackerTookEffect = true, defenderTookEffect = true;
    CastSpells(false, attackerMana, defenderMana, attackerTookEffect, defenderTookEffect);
    // Comes after the spells, so dead protectors and attackers are no longer paired.
    ResolveDefendOrders();
    AttackersStrike();
    DefendersStrike();
    // The attacker must also still be able to attack; this is asked last, once neither side is
    // defeated.
    bool goesOn = !IsAttackerDefeated() && !IsDefenderDefeated() && Attacker->CanAttack();
    // When the fight ends, the last round's orders stay in place.
    if (goesOn) ClearOrders();
    return goesOn;
}

}  // namespace GameData
