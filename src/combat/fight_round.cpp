// One round of a fight: every combat spell by type and level, the defend orders, the attacking
// side's strikes and the defending side's strikes back.
#include "combat/fight_state.h"
#include "world/group.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

void TFightState::ResolveDefendOrders() {
    bool intercepted[kFightSideSlots] = {};
    int attackers = AttackerCount();
    for (int i = 0; i < DefenderCount(); ++i) {
        int d = i + kFightSideSlots;
        if (!IsUnitAlive(d) || Orders[d].Kind != foDefend || Orders[d].Target < kFightSideSlots) continue;
        int protectedSlot = Orders[d].Target;
        int found = -1;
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
        for (int j = 0; j < attackers && found < 0; ++j)
            if (IsUnitAlive(j) && Orders[j].Kind == foAttack && Orders[j].Target == d) found = j;
        if (found >= 0)
            SetAttackOrder(d, found);
        else
            ClearOrder(d);
    }
    for (int slot = 0; slot < kFightSlots; ++slot) {
        if (!IsUnitAlive(slot) || Orders[slot].Kind != foAttack) continue;
        if (!GetUnit(slot)->CanAttack() || !IsUnitAlive(Orders[slot].Target)) ClearOrder(slot);
    }
}

TSpellCastingOrder TFightState::SpellCastingOrder() const {
    const TSpellPrototype* spells[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (Orders[slot].Present && Orders[slot].Kind == foSpell)
            spells[slot] = FindSpellPrototype(Orders[slot].SpellID);
    TSpellCastingOrder order;
    const int counts[2] = {AttackerCount(), DefenderCount()};
    for (int16_t type : SpellTypeOrder)
        for (int side = 0; side < 2; ++side)
            for (int level = 1; level <= 8; ++level)
                for (int slot = side * kFightSideSlots; slot < side * kFightSideSlots + counts[side]; ++slot) {
                    const TSpellPrototype* spell = spells[slot];
                    if (!spell || spell->Type != type || spell->Level != level) continue;
                    order.Slots[order.Count] = slot;
                    order.Spells[order.Count] = spell;
                    ++order.Count;
                }
    return order;
}

bool TFightState::CanCastNow(int slot, const TSpellPrototype* spell) const {
    if (!spell || !IsFightSlot(slot) || !Orders[slot].Present || Orders[slot].Kind != foSpell) return false;
    return IsUnitAlive(slot) && GetUnit(slot)->CanCastSpell(*spell);
}

bool TFightState::PayAndContest(int slot, const TSpellPrototype* spell, bool deterministic, int32_t& manaPaid) {
    manaPaid += PaySpellCost(slot, spell);
    return ResistTest(slot, spell, deterministic);
}

void TFightState::CastSpells(bool deterministic, int32_t& attackerMana, int32_t& defenderMana,
                             bool& attackerTookEffect, bool& defenderTookEffect) {
    attackerMana = defenderMana = 0;
    attackerTookEffect = defenderTookEffect = true;
    const TSpellCastingOrder order = SpellCastingOrder();
    for (int i = 0; i < order.Count; ++i) {
        const int slot = order.Slots[i];
        const TSpellPrototype* spell = order.Spells[i];
        // A unit that can no longer cast is skipped without touching its side's flag.
        if (!CanCastNow(slot, spell)) continue;
        const bool attacker = IsAttackerSlot(slot);
        if (PayAndContest(slot, spell, deterministic, attacker ? attackerMana : defenderMana))
            ApplyCombatSpell(slot, spell);
        else
            (attacker ? attackerTookEffect : defenderTookEffect) = false;
    }
}

namespace {

// Melee of one side: kind attack, a living target, and the action points for a blow.
template <typename Blow>
void Strike(TFightState& fight, int first, int count, Blow blow) {
    for (int slot = first; slot < first + count; ++slot) {
        const TFightOrder& o = fight.Orders[slot];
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
    ResolveDefendOrders();
    AttackersStrike();
    DefendersStrike();
    bool goesOn = !IsAttackerDefeated() && !IsDefenderDefeated() && Attacker->CanAttack();
    if (goesOn) ClearOrders();
    return goesOn;
}

}  // namespace GameData
