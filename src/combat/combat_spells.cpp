// The combat spells: what a cast costs, the contest of the caster's power against the target's
// resistance, and the effect of each spell number 65 to 125 with the caster's rewards.
#include <algorithm>
#include <cstring>
#include <memory>

#include "combat/fight_state.h"
#include "definitions/rule_constants.h"
#include "foundation/random.h"
#include "world/after_effect.h"
#include "world/group.h"
#include "world/rule_helpers.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

constexpr int64_t kUndead = 4;

bool IsLiving(const TUnit& unit) { return unit.UnitType == 1 || unit.UnitType == 2; }

// rand(r): the next game number modulo r, 0 for r below 1.
int32_t Rand(int32_t r) { return r >= 1 ? Base::NextRandom(Base::GameRandom) % r : 0; }

// A division by a number from the spell data: nothing to divide by gives 0.
int32_t Quotient(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

// Statistics deltas are 16-bit values.
void AddDelta(int16_t& field, int32_t v) { field = int16_t(field + v); }

}  // namespace

int32_t TFightState::PaySpellCost(int slot, const TSpellPrototype* spell) {
    spell = OrderedSpell(slot, spell);
    TUnit* unit = GetUnit(slot);
    if (!spell || !unit) return 0;
    AddDelta(unit->BaseStats.ActionPoints.Value, -spell->ActionPointCost);
    AddDelta(unit->BaseStats.Mana.Value, -spell->ManaCost);
    unit->RecalcStats(true);
    return spell->ManaCost;
}

bool TFightState::SpellMatches(int slot, const TSpellPrototype* spell, int level, int type) const {
    spell = OrderedSpell(slot, spell);
    if (!spell) return false;
    return (type == 0 || type == spell->Type) && (level == 0 || level == spell->Level);
}

bool TFightState::ResistTest(int slot, const TSpellPrototype* spell, bool deterministic) {
    spell = OrderedSpell(slot, spell);
    TUnit* caster = GetUnit(slot);
    if (!spell || !caster || !IsFightSlot(slot)) return false;
    int target = Orders[slot].Target;
    if (!IsUnitAlive(target)) return false;
    TUnit& t = *GetUnit(target);
    const TUnitStats& c = caster->Stats;
    const TUnitStats& u = t.Stats;
    const int16_t* P = spell->Params;
    const int32_t L = c.Level;
    int32_t power = 1, resistance = 0;  // spells without a contest always take effect
    auto fails = [&] { power = 0, resistance = 1; };
    auto versus = [&](int32_t p, int32_t r) { power = p, resistance = r; };
    switch (Orders[slot].SpellID) {
        case 69:
            versus(c.Morale * P[0] / 100, u.Defence.Value * P[1] / 100);
            // Until the caster is next recalculated; whatever the outcome.
            caster->Stats.Morale = int16_t(std::max(0, caster->Stats.Morale - P[4]));
            break;
        case 71:
            versus(c.Morale, u.Morale - 1);
            break;
        case 73:
            if (IsLiving(t))
                versus(L * P[0] / 100, u.Defence.Value * P[1] / 100);
            else
                fails();
            break;
        case 74:
            if (t.UnitType == kUndead)
                versus(L * P[0] / 100, u.Level * P[1] / 100);
            else
                fails();
            break;
        case 76: case 85: case 97: case 122: case 123:
            versus(L * P[0] / 100, u.Level * P[1] / 100);
            break;
        case 77: case 80: case 81: case 89: case 93: case 115: case 116: case 117: case 119: case 121:
            versus(c.Attack.Value * P[0] / 100, u.Defence.Value * P[1] / 100);
            break;
        case 84:
            if (!IsLiving(t)) fails();
            break;
        case 87:
            if (IsLiving(t))
                versus(L * P[0] / 100, u.Level * P[1] / 100);
            else
                fails();
            break;
        case 92:
            if (t.UnitType == kUndead)
                fails();
            else
                versus(c.Attack.Value * P[0] / 100, u.Defence.Value * P[1] / 100);
            break;
        case 98:
            versus(c.Attack.Value * P[0] / 100, u.Morale * P[1] / 100);
            break;
        case 118:
            if (t.UnitType != kUndead) fails();
            break;
        default:
            break;
    }
    if (t.ResistsSpell(spell->ID)) fails();
    if (power == 0 && resistance == 1) return false;
    if (power == 1 && resistance == 0) return true;
    power = ScaleByDifficulty(caster->GetPlayer(), power);
    resistance = ScaleByDifficulty(t.GetPlayer(), resistance);
    return deterministic ? IsRatioAboveOne(power, resistance) : RandomContest(power, resistance);
}

void TFightState::AddCasterCopies(int casterSlot, int targetSlot) {
    TGroup* group = IsAttackerSlot(targetSlot) ? Attacker : Defender;
    TUnit* caster = GetUnit(casterSlot);
    if (!group || !caster || !caster->Prototype) return;
    while (group->GetUnitCount() < kFightSideSlots) {
        auto copy = std::make_unique<TUnit>();
        if (Scratch) {
            // The planner's trial: the definition without its sprites, which belong to the main thread.
            copy->Prototype = caster->Prototype;
            copy->UnitType = caster->Prototype->UnitType;
            copy->Name = caster->Name;
        } else {
            copy->InitFromPrototype(*caster->Prototype);
        }
        TUnitStats& b = copy->BaseStats;
        b = caster->Stats;
        for (TUnitStat* s : {&b.HitPoints, &b.HPRegenerate, &b.ManaRegenerate}) *s = TUnitStat{0, 0, 0, 1};
        b.LearnableSpells = b.KnownSpells = 0;
        b.Randomize();
        copy->RecalcStats(true);
        auto* life = new TAfterEffect;
        life->EffectID = kEffectOneFightUnit;
        const TUnitStat& hp = caster->Stats.HitPoints;
        life->Delta.HitPoints = TUnitStat{hp.Value, hp.Base, hp.Delta, int16_t(hp.Every - 1)};
        copy->AddEffect(life);
        copy->Hero = 0;
        TUnit* added = copy.get();
        if (Scratch) {
            copy->RecordWounds = 0;
            group->AddUnit(added, false, false, false);
        } else {
            group->AddUnit(added, true, true, false);
        }
        copy.release();
        int slot = IndexOfUnit(added);
        if (slot >= 0) Orders[slot].Present = true;
    }
}

void TFightState::TurnOnOwnSide(int targetSlot) {
    int first = IsAttackerSlot(targetSlot) ? 0 : kFightSideSlots;
    int count = IsAttackerSlot(targetSlot) ? AttackerCount() : DefenderCount();
    int mates[kFightSideSlots];
    int k = 0;
    for (int slot = first; slot < first + count; ++slot)
        if (slot != targetSlot && IsUnitAlive(slot)) mates[k++] = slot;
    if (k == 0) {
        ClearOrder(targetSlot);
        return;
    }
    int r = Base::NextRandom(Base::GameRandom) % k;
    SetAttackOrder(targetSlot, mates[r]);
}

void TFightState::ApplyCombatSpell(int slot, const TSpellPrototype* spell) {
    TUnit* casterUnit = GetUnit(slot);
    if (!casterUnit) return;
    const int32_t id = Orders[slot].SpellID;
    const int target = Orders[slot].Target;
    if (!IsUnitAlive(target) || id < 0) return;
    spell = OrderedSpell(slot, spell);
    if (!spell || spell->Category != scCombat) return;

    TUnit* victims[kFightSlots];
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* unit = GetUnit(s);
        victims[s] = unit && !unit->IsDead() ? unit : nullptr;
    }

    TUnit& c = *casterUnit;
    TUnit& t = *GetUnit(target);
    const int16_t* P = spell->Params;
    const int32_t L = c.Stats.Level;
    int32_t damageDone = 0;
    std::unique_ptr<TAfterEffect> effect;

    // Damage: a caster under after-effect 100 takes it itself, and then it counts for nothing.
    auto damage = [&](int32_t d) {
        if (c.HasEffect(kEffectSelfHit))
            c.TakeDamage(d);
        else
            damageDone += t.TakeDamage(d);
    };
    auto delta = [&]() -> TUnitStats& {
        if (!effect) {
            effect = std::make_unique<TAfterEffect>();
            effect->EffectID = id;
        }
        return effect->Delta;
    };
    // "X := v": the delta that makes the target's X read v while the effect lasts.
    auto setTo = [&](int16_t& field, int16_t current, int32_t v) { AddDelta(field, v - current); };
    auto addEffect = [&] {
        delta();
        t.AddEffect(effect.release());
    };
    auto maxOf = [](const TUnit& u, const TUnitStat& s) { return int32_t(u.Stats.GetMax(s)); };
    // The spell strike of 104 to 106: a blow of the spell's share of the caster's attack.
    auto strike = [&]() -> int16_t {
        int32_t a = ScaleByDifficulty(c.GetPlayer(), (P[0] / 100) * c.Stats.Attack.Value + (c.Stats.Morale + 5) / 10 - 5);
        int32_t g = RandomGauss(Base::GameRandom, a);
        int32_t r = ScaleByDifficulty(t.GetPlayer(), (P[1] / 100) * t.Stats.Defence.Value * (t.DefenceBonus + 100) / 100);
        return int16_t(g - r);
    };

    const TUnitStats& u = t.Stats;
    switch (id) {
        case 65:
            t.ChangeHitPoints(L * P[1] / 100 + P[0]);
            break;
        case 66:
            AddDelta(delta().Defence.Value, L * P[1] / 100 + P[0]);
            AddDelta(delta().CounterAttack.Value, L * P[3] / 100 + P[2]);
            addEffect();
            break;
        case 67:
            AddDelta(delta().Attack.Value, L * P[1] / 100 + P[0]);
            addEffect();
            t.ChangeMorale(L * P[2] / 100);
            break;
        case 68: {
            int32_t v = L * P[1] / 100 + P[0];
            AddDelta(delta().ActionPoints.Base, v);
            AddDelta(delta().ActionPoints.Value, v);
            effect->TurnsLeft = 1;
            addEffect();
            t.RecalcStats(true);
            break;
        }
        case 69:
            damage(L * P[3] / 100 + P[2]);
            break;
        case 70:
            AddDelta(delta().Attack.Value, L * P[1] / 100 + P[0]);
            setTo(delta().Defence.Value, u.Defence.Value, u.Defence.Value * P[2] / 100);
            addEffect();
            break;
        case 71:
            t.ChangeMorale(L * P[0] / 100);
            break;
        case 72: {
            int32_t ap = u.ActionPoints.Value;
            t.ChangeActionPoints((P[0] - L) * ap * P[1] / 100 - ap);
            break;
        }
        case 73:
            setTo(delta().Attack.Value, u.Attack.Value, P[2]);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, P[3]);
            addEffect();
            break;
        case 74:
            if (t.UnitType == kUndead &&
                RandomContest(ScaleByDifficulty(c.GetPlayer(), L * P[0] / 100),
                              ScaleByDifficulty(t.GetPlayer(), u.Level * P[1] / 100))) {
                damage(u.HitPoints.Value + P[2]);
                c.ChangeMana(P[3] - c.Stats.Mana.Value);
            }
            break;
        case 75: case 100: case 113:
            addEffect();  // a marker the unit rules read
            break;
        case 76:
            AddDelta(t.BaseStats.HitPoints.Value, -(u.HitPoints.Value - P[2]));
            t.RecalcStats(true);
            break;
        case 77:
            if (t.UnitType == kUndead)
                damage(Rand(L * P[3] / 100) + P[2]);
            else
                damage(Rand(L * P[5] / 100) + P[4]);
            break;
        case 78: case 124:
            damage(Rand(L * P[1] / 100) + L * P[1] / 100 + P[0]);
            break;
        case 79:
            AddDelta(delta().Defence.Value, L * P[1] / 100 + P[0]);
            addEffect();
            break;
        case 80:
            setTo(delta().Attack.Value, u.Attack.Value, Quotient(u.Attack.Value * P[2], L * 100));
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, u.CounterAttack.Value * P[3] / 100);
            addEffect();
            break;
        case 81:
            damage(Rand(L * P[4] / 100) + L * P[3] / 100 + P[2]);
            AddDelta(delta().Defence.Value, -(L * P[5] / 100));
            addEffect();
            break;
        case 82: {
            int32_t d = L * P[0] / 100 - u.Defence.Value * P[1] / 100;
            if (d > 0) damage(d);
            setTo(delta().Defence.Value, u.Defence.Value, u.Defence.Value * P[2] / 100);
            setTo(delta().ActionPoints.Value, u.ActionPoints.Value, u.ActionPoints.Value * P[3] / 100);
            addEffect();
            break;
        }
        case 83:
            damage(Rand(L * P[2] / 100) + L * P[1] / 100 + P[0]);
            AddDelta(delta().CounterAttack.Value, -(L * P[3] / 100));
            addEffect();
            break;
        case 84: {
            TUnit& taker = c.HasEffect(kEffectSelfHit) ? c : t;
            int32_t lost = taker.TakeDamage(L * P[0] / 100);
            damageDone += lost;
            c.ChangeHitPoints(lost);
            t.ChangeMorale(-(L * P[3] / 100));
            AddDelta(delta().Attack.Value, -(L * P[1] / 100));
            AddDelta(delta().CounterAttack.Value, -(L * P[2] / 100));
            addEffect();
            break;
        }
        case 85:
            t.ChangeMana(-u.Mana.Value);
            break;
        case 86:
            t.ChangeMana(maxOf(t, u.Mana) - u.Mana.Value);
            t.ChangeActionPoints(-u.ActionPoints.Value);
            break;
        case 87: {
            const TUnitPrototype* form = FindUnitPrototype(P[2]);
            if (!form) return;  // no such creature: the spell does nothing, and earns nothing
            const TUnitStats& p = form->Stats;
            TUnitStats& d = delta();
            for (int k = 0; k < TUnitStats::kStatCount; ++k) {
                const TUnitStat& ps = p.Stat(k);
                const TUnitStat& us = u.Stat(k);
                int32_t value = ps.Every != 0 ? (p.Level - 1) / ps.Every * ps.Delta + ps.Base : ps.Base;
                TUnitStat& ds = d.Stat(k);
                AddDelta(ds.Value, value - us.Value);
                AddDelta(ds.Base, ps.Base - us.Base);
                AddDelta(ds.Delta, ps.Delta - us.Delta);
                AddDelta(ds.Every, ps.Every - us.Every);
            }
            // A second transformation keeps the unit's own definition as the one to go back to.
            if (!t.SavedPrototype) t.SavedPrototype = t.Prototype;
            t.Prototype = form;
            t.Name.assign(form->Name, strnlen(form->Name, sizeof form->Name));
            addEffect();
            break;
        }
        case 88:
            if (target >= kFightSideSlots) {
                for (int s = 0; s < AttackerCount(); ++s)
                    if (IsUnitAlive(s) && Orders[s].Target >= kFightSideSlots) Orders[s].Target = target;
            } else {
                for (int s = kFightSideSlots; s < DefenderCount() + kFightSideSlots; ++s)
                    if (IsUnitAlive(s) && Orders[s].Target >= 0 && Orders[s].Target < kFightSideSlots)
                        Orders[s].Target = target;
            }
            break;
        case 89:
            AddDelta(delta().Attack.Value, -(L * P[3] / 100 + P[2]));
            AddDelta(delta().CounterAttack.Value, -(L * P[5] / 100 + P[4]));
            addEffect();
            break;
        case 90:
            AddDelta(delta().Defence.Value, L * P[1] / 100 + P[0]);
            AddDelta(delta().Attack.Value, -(L * P[3] / 100 + P[2]));
            AddDelta(delta().CounterAttack.Value, -(L * P[3] / 100 + P[2]));
            addEffect();
            break;
        case 91:
            AddDelta(delta().Morale, -(L * P[0] / 100));
            AddDelta(delta().Attack.Value, -(L * P[2] / 100 + P[1]));
            AddDelta(delta().CounterAttack.Value, -(L * P[4] / 100 + P[3]));
            AddDelta(delta().ActionPoints.Value, L * P[5] / 100);
            addEffect();
            break;
        case 92: {
            int32_t k = P[2] - L * P[3] / 100;
            setTo(delta().Attack.Value, u.Attack.Value, k * u.Attack.Value * P[5] / 100);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, k * u.CounterAttack.Value * P[5] / 100);
            int32_t hp = u.HitPoints.Value;
            damage(hp - (P[2] - L * P[4] / 100) * hp * P[5] / 100);
            addEffect();
            break;
        }
        case 93:
            t.ChangeActionPoints(-(L * P[2] / 100));
            damage(L * P[3] / 100);
            AddDelta(delta().CounterAttack.Value, -(L * P[4] / 100));
            addEffect();
            break;
        case 94:
            if (Orders[target].Target == slot) ClearOrder(target);
            break;
        case 95: {
            int32_t diff = c.Stats.Morale - u.Morale;
            if (diff < 0)
                c.TakeDamage((L * P[0] / 100) * -diff * P[1] / 100);
            else
                damage((u.Level * P[0] / 100) * diff * P[1] / 100);
            break;
        }
        case 96:
            c.ChangeHitPoints(c.Stats.ActionPoints.Value * P[0] / 100);
            c.ChangeMana(c.Stats.ActionPoints.Value * P[1] / 100);
            c.BaseStats.ActionPoints.Value = P[2];
            c.RecalcStats(true);
            break;
        case 97:
            t.BaseStats.ActionPoints.Value = P[2];
            t.RecalcStats(true);
            break;
        case 98: {
            int32_t m = u.Mana.Value * L * P[2] / 100;
            t.ChangeMana(-m);
            c.ChangeMana(m);
            break;
        }
        case 99:
            AddDelta(delta().Defence.Value, u.Level * P[1] / 100 + P[0]);
            setTo(delta().ActionPoints.Value, u.ActionPoints.Value, u.ActionPoints.Value * P[2] / 100);
            addEffect();
            break;
        case 101:
            t.ChangeMorale(c.Stats.Morale - P[0]);
            break;
        case 102: {
            int32_t v = L * P[1] / 100 + P[0];
            AddDelta(delta().ActionPoints.Value, v);
            AddDelta(delta().ActionPoints.Base, v);
            addEffect();
            break;
        }
        case 103:
            AddDelta(delta().Attack.Value, P[0]);
            AddDelta(delta().CounterAttack.Value, P[1]);
            AddDelta(delta().ActionPoints.Value, P[4]);
            setTo(delta().HitPoints.Value, u.HitPoints.Value, u.HitPoints.Value * P[2] / 100);
            setTo(delta().Morale, u.Morale, u.Morale * P[3] / 100);
            addEffect();
            break;
        case 104: {
            int16_t x = strike();
            if (x > 0) damage(x);
            break;
        }
        case 105: {
            int16_t x = strike();
            if (x > 0) {
                damage(x);
                AddDelta(delta().Defence.Value, -(L * P[2] / 100));
                addEffect();
            }
            break;
        }
        case 106: {
            int16_t x = strike();
            if (x > 0) {
                damage(x);
                setTo(delta().Attack.Value, u.Attack.Value, u.Attack.Value * (9 - L * P[2] / 100) / 10);
                setTo(delta().CounterAttack.Value, u.CounterAttack.Value,
                      u.CounterAttack.Value * (9 - L * P[3] / 100) / 10);
                addEffect();
            }
            break;
        }
        case 107:
            damage(u.Defence.Value * P[0] / 100);
            setTo(delta().Attack.Value, u.Attack.Value, u.Attack.Value * P[1] / 100);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, u.CounterAttack.Value * P[2] / 100);
            setTo(delta().Defence.Value, u.Defence.Value, P[3]);
            addEffect();
            break;
        case 108:
            for (int s = 0; s < kFightSlots; ++s)
                if (s != slot && IsUnitAlive(s)) {
                    TUnit* other = GetUnit(s);
                    other->ChangeActionPoints(-other->Stats.ActionPoints.Value);
                }
            c.ChangeMana(-c.Stats.Mana.Value);
            break;
        case 109:
            setTo(delta().Attack.Value, u.Attack.Value, u.Attack.Value * P[0] / 100);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, u.CounterAttack.Value * P[1] / 100);
            AddDelta(delta().Defence.Value, P[2]);
            addEffect();
            break;
        case 110:
            t.ChangeMorale(P[0]);
            AddDelta(delta().Attack.Value, P[1]);
            AddDelta(delta().CounterAttack.Value, P[2]);
            addEffect();
            break;
        case 111:
            t.ChangeMorale(-P[0]);
            damage(P[4]);
            AddDelta(delta().Attack.Value, P[1]);
            AddDelta(delta().CounterAttack.Value, P[2]);
            AddDelta(delta().Defence.Value, P[3]);
            addEffect();
            break;
        case 112:
            damage(u.Defence.Value * P[0] / 100);
            setTo(delta().Attack.Value, u.Attack.Value, u.Attack.Value * P[1] / 100);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, u.CounterAttack.Value * P[2] / 100);
            addEffect();
            break;
        case 114:
            t.BaseStats.CalcLevelValues();
            t.RecalcStats(true);
            c.ChangeMana(-c.Stats.Mana.Value);
            break;
        case 115:
            AddDelta(delta().Attack.Value, -P[2]);
            AddDelta(delta().CounterAttack.Value, -P[3]);
            AddDelta(delta().Defence.Value, -P[4]);
            addEffect();
            break;
        case 116: {
            int32_t divisor = L * P[2] / 100;
            if (divisor == 0) return;  // spell data that divides by nothing: no effect, no rewards
            int32_t ap = u.ActionPoints.Value;
            t.ChangeActionPoints(ap / divisor - ap);
            AddDelta(delta().Defence.Value, -P[3]);
            addEffect();
            break;
        }
        case 117: {
            int32_t ap = u.ActionPoints.Value;
            t.ChangeActionPoints(ap * P[2] / 100 - ap);
            damage(L * P[4] / 100 + P[3]);
            break;
        }
        case 118:
            t.ChangeHitPoints(L * P[0] / 100);
            break;
        case 119:
            setTo(delta().Attack.Value, u.Attack.Value, u.Attack.Value * (9 - L * P[2] / 100) / 10);
            setTo(delta().CounterAttack.Value, u.CounterAttack.Value, u.CounterAttack.Value * (9 - L * P[3] / 100) / 10);
            addEffect();
            damage(u.HitPoints.Value - u.HitPoints.Value * (9 - L * P[4] / 100) / 10);
            break;
        case 120:
            AddCasterCopies(slot, target);
            break;
        case 121:
            damage(Rand(L * P[4] / 100) + L * P[3] / 100 + P[2]);
            AddDelta(delta().Attack.Value, -(L * P[5] / 100));
            AddDelta(delta().CounterAttack.Value, -(L * P[6] / 100));
            addEffect();
            break;
        case 122:
            if (c.Stats.Morale * P[2] > u.Morale * P[3]) TurnOnOwnSide(target);
            break;
        case 123:
            c.ChangeMana(-c.Stats.Mana.Value);
            t.ChangeHitPoints(-u.HitPoints.Value);
            break;
        case 125:
            t.ChangeHitPoints(maxOf(t, u.HitPoints) - u.HitPoints.Value);
            c.ChangeMana(1 - c.Stats.Mana.Value);
            break;
        default:
            break;
    }

    c.GainExperience(spell->CastExperience, spell->Level);
    c.GainExperience(damageDone * RuleConstant(Data2::rcDamageExperience), spell->Level);
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* victim = victims[s];
        if (!victim || GetUnit(s) != victim || !victim->IsDead()) continue;
        const TUnitStats& v = victim->Stats;
        // The kill experience that the victim's own block names (the reserved pair).
        c.GainExperience(v.Reserved1 + (v.Level - 1) * v.Reserved2, v.Level);
        c.GainKillMorale(*victim);
        victim->DemoralizeGroupMates();
    }
}

}  // namespace GameData
