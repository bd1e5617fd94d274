// The combat spells: what a cast costs, the contest of the caster's power against the target's
// resistance, and the effect of each combat spell kind, from a table by ID, with the caster's
// rewards.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "combat/fight_state.h"
#include "definitions/rule_constants.h"
#include "definitions/rule_ids.h"
#include "foundation/random.h"
#include "world/after_effect.h"
#include "world/group.h"
#include "world/rule_helpers.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Handles a combat cast in three separate steps: PaySpellCost takes the action points and mana,
// ResistTest decides whether the spell takes hold, and ApplyCombatSpell carries out the effect and
// rewards the caster. ApplyCombatSpell neither charges nor tests resistance, so its caller has to
// do both. The steps share the caster's entry in Orders, where the spell ID and target slot must
// already stand. An effect is a function found by spell ID; it works on a TCombatCast, changing
// units at once or filling the delta of an after-effect that is then handed to the target.
// Percentages are whole-number divisions that drop the remainder.
bool IsLiving(const TUnit& unit) { return unit.UnitType == utHuman || unit.UnitType == utAnimal; }

// A division by a number from the spell data: nothing to divide by gives 0.
int32_t Quotient(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

// Statistics deltas are 16-bit values.
void AddDelta(int16_t& field, int32_t v) { field = int16_t(field + v); }

}  // namespace

int32_t DrawForCast(Base::TRandomState& state, TCastDrawKind kind, int32_t param) {
    // rand(r): the next number modulo r, 0 for r below 1.
    if (kind == cdBelow) return param >= 1 ? Base::NextRandom(state) % param : 0;
    return RandomGauss(state, param);
}

// The cost comes off the base block, and the recalculation carries it into the effective one.
// Whether the unit can afford it isn't tested here. Returns the mana charged, or 0 without a spell
// or unit.
int32_t TFightState::PaySpellCost(int slot, const TSpellPrototype* spell) {
    spell = OrderedSpell(slot, spell);
    TUnit* unit = GetUnit(slot);
    if (!spell || !unit) return 0;
    AddDelta(unit->BaseStats.ActionPoints.Value, -spell->ActionPointCost);
    AddDelta(unit->BaseStats.Mana.Value, -spell->ManaCost);
    unit->RecalcStats(true);
    return spell->ManaCost;
}

// A level or type of 0 matches anything: level 0 with type 2 accepts a type 2 spell of any level.
bool TFightState::SpellMatches(int slot, const TSpellPrototype* spell, int level, int type) const {
    spell = OrderedSpell(slot, spell);
    if (!spell) return false;
    return (type == 0 || type == spell->Type) && (level == 0 || level == spell->Level);
}

// Returns true when the spell takes hold. The pairs 1 to 0 and 0 to 1 mean a settled outcome; any
// other pair is scaled and contested, by a plain comparison when deterministic and by a random
// contest otherwise.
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
        case csCryOfTerror:
            // The power must be computed before the caster's morale is lowered below, since c
            // refers to the same block. Morale 50 with P[0] at 80 gives a power of 40.
            versus(c.Morale * P[0] / 100, u.Defence.Value * P[1] / 100);
            // Until the caster is next recalculated; whatever the outcome.
            caster->Stats.Morale = int16_t(std::max(0, caster->Stats.Morale - P[4]));
            break;
        case csRally:
            // The resistance is one below the target's morale, so at equal morale, say 40, the
            // caster leads 40 to 39 before scaling.
            versus(c.Morale, u.Morale - 1);
            break;
        case csDisarm:
            if (IsLiving(t))
                versus(L * P[0] / 100, u.Defence.Value * P[1] / 100);
            else
                fails();
            break;
        case csBanishUndead:
            if (t.UnitType == utUndead)
                versus(L * P[0] / 100, u.Level * P[1] / 100);
            else
                fails();
            break;
        case csDeadlyTouch:
        case csManaDrain:
        case csParalysis:
        case csTreachery:
        case csAnnihilation:
            versus(L * P[0] / 100, u.Level * P[1] / 100);
            break;
        case csSmite:
        case csEnfeeble:
        case csAcidBolt:
        case csCurse:
        case csChainLightning:
        case csSunder:
        case csSlowness:
        case csBurden:
        case csFireWall:
        case csWindStrike:
            versus(c.Attack.Value * P[0] / 100, u.Defence.Value * P[1] / 100);
            break;
        case csLifeDrain:
            // A living target leaves the opening pair of 1 to 0 in place, so the drain takes hold
            // without a contest unless ResistsSpell says otherwise below.
            if (!IsLiving(t)) fails();
            break;
        case csTransformation:
            if (IsLiving(t))
                versus(L * P[0] / 100, u.Level * P[1] / 100);
            else
                fails();
            break;
        case csRot:
            // The reverse of csBanishUndead: here the undead are the ones that cannot be affected.
            if (t.UnitType == utUndead)
                fails();
            else
                versus(c.Attack.Value * P[0] / 100, u.Defence.Value * P[1] / 100);
            break;
        case csManaTheft:
            versus(c.Attack.Value * P[0] / 100, u.Morale * P[1] / 100);
            break;
        case csDarkPower:
            if (t.UnitType != utUndead) fails();
            break;
        // Spells not listed keep 1 to 0, so only ResistsSpell can stop them.
        default:
            break;
    }
    // Every caller's spell is the definitions' own for its ID, so it needs no looking up again.
    if (t.ResistsSpell(*spell)) fails();
    // The settled pairs must be caught before scaling, which could change their numbers. By now
    // ResistsSpell may have replaced a computed pair with 0 to 1.
    if (power == 0 && resistance == 1) return false;
    if (power == 1 && resistance == 0) return true;
    // Each side is scaled by the difficulty of its own player, so the two factors can differ.
    power = ScaleByDifficulty(caster->GetPlayer(), power);
    resistance = ScaleByDifficulty(t.GetPlayer(), resistance);
    return deterministic ? IsRatioAboveOne(power, resistance) : RandomContest(power, resistance);
}

// Fills the free places in the target's group with copies of the caster that last for one fight.
// The loop relies on AddUnit raising the group's unit count.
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
        // The copy's base block is the caster's effective one, so bonuses in force on the caster
        // become part of the copy.
        b = caster->Stats;
        // Hit points are zeroed here because the one-fight after-effect below supplies them. Every
        // is set to 1, which its delta allows for.
        for (TUnitStat* s : {&b.HitPoints, &b.HPRegenerate, &b.ManaRegenerate}) *s = TUnitStat{0, 0, 0, 1};
        b.LearnableSpells = b.KnownSpells = 0;
        b.Randomize();
        copy->RecalcStats(true);
        auto* life = new TAfterEffect;
        life->EffectID = kEffectOneFightUnit;
        const TUnitStat& hp = caster->Stats.HitPoints;
        // Deltas add to the base, where Every is already 1, so this one carries one less: a
        // caster's 3 is rebuilt as 1 + 2.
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
        // The group holds the unit now, so the smart pointer must let go or the copy would be
        // destroyed at the end of this pass. The raw pointer taken earlier is still needed to find
        // its slot.
        copy.release();
        int slot = IndexOfUnit(added);
        // The slot exists only once the group has the unit; marking it present brings the copy
        // into the fight's orders.
        if (slot >= 0) Orders[slot].Present = true;
    }
}

// Redirects the target's attack to a random living unit of its own side, and clears its order if
// there is none. With four attackers, target slot 1 and slot 3 dead, the choice is between slots 0
// and 2.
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

namespace {

// One combat spell as its effect applies it: the caster C in its slot, the target T in its
// slot, the spell's parameters P, the caster's effective LEVEL L, and what the effect has done
// so far (the damage dealt, the after-effect being filled).
struct TCombatCast {
    TFightState& Fight;
    int Slot, Target;
    int32_t ID;
    TUnit& C;
    TUnit& T;
    // Being a reference, this shows changes to the target at once. An effect that needs the
    // earlier value must read it before altering the target.
    const TUnitStats& U;  // the target's effective block, as it stands at each step
    const int16_t* P;
    // A copy taken when the cast is built, so it doesn't follow later changes to the caster's
    // level.
    int32_t L;
    // Adds up what TakeDamage reports, not what was asked for; ApplyCombatSpell turns the sum into
    // experience.
    int32_t DamageDone = 0;
    // Owned by the cast until AddEffect hands it over. One that is filled but never added is
    // discarded with the cast.
    std::unique_ptr<TAfterEffect> Effect;

    // A draw of the game generator, told to whoever watches the fight's casts.
    int32_t Draw(TCastDrawKind kind, int32_t param) {
        const int32_t value = DrawForCast(Base::GameRandom, kind, param);
        // Kind and parameter are recorded with the value so that a watcher can tell which draw it
        // was. A null list means nobody is recording.
        if (Fight.CastDraws) Fight.CastDraws->push_back(TCastDraw{kind, param, value});
        return value;
    }
    int32_t Rand(int32_t r) { return Draw(cdBelow, r); }
    // Damage: a caster under the self-hit after-effect takes it itself, and then it counts for nothing.
    void Damage(int32_t d) {
        if (C.HasEffect(kEffectSelfHit))
            C.TakeDamage(d);
        else
            DamageDone += T.TakeDamage(d);
    }
    // The delta of the spell's after-effect, made at its first use.
    TUnitStats& Delta() {
        if (!Effect) {
            Effect = std::make_unique<TAfterEffect>();
            // The after-effect carries the spell's own ID, which is how a marker without any
            // deltas can be recognised.
            Effect->EffectID = ID;
        }
        return Effect->Delta;
    }
    // "X := v": the delta that makes the target's X read v while the effect lasts.
    static void SetTo(int16_t& field, int16_t current, int32_t v) { AddDelta(field, v - current); }
    // Calling Delta first guarantees an after-effect even when nothing was changed, as Marker
    // needs. Effect is empty afterwards, so every delta has to be filled in before this call; a
    // later Delta would start a new one.
    void AddEffect() {
        Delta();
        T.AddEffect(Effect.release());
    }
    static int32_t MaxOf(const TUnit& u, const TUnitStat& s) { return int32_t(u.Stats.GetMax(s)); }
    // The spell strike of the spell-strike kinds: a blow of the spell's share of the caster's attack.
    int16_t Strike() {
        // Morale shifts the blow around a middle of 50: 50 gives 55 / 10 - 5 = 0, 80 gives +3 and
        // 20 gives -3.
        int32_t a = ScaleByDifficulty(C.GetPlayer(), (P[0] / 100) * C.Stats.Attack.Value + (C.Stats.Morale + 5) / 10 - 5);
        int32_t g = Draw(cdGauss, a);
        // DefenceBonus is a percentage on top: with P[1] at 100, a defence of 30 and a bonus of 20
        // give 36. Only the attack is drawn at random; this side is fixed.
        int32_t r = ScaleByDifficulty(T.GetPlayer(), (P[1] / 100) * T.Stats.Defence.Value * (T.DefenceBonus + 100) / 100);
        // Zero or less means the blow didn't get through, so the callers test for a positive
        // result before doing damage.
        return int16_t(g - r);
    }
};

// An effect; false when the spell does nothing and earns nothing.
using TCombatEffect = bool (*)(TCombatCast&);

// Entries are looked up by Kind through kEffectByID, so their order in the table has no influence
// on the result.
struct TCombatEffectEntry {
    int32_t Kind;
    TCombatEffect Effect;
};

bool Marker(TCombatCast& k) {
    k.AddEffect();  // a marker the unit rules read
    return true;
}

bool BoltDamage(TCombatCast& k) {
    // Level 20 with P[1] at 150 gives 30, so with P[0] at 5 the damage is 35 plus a draw below 30.
    k.Damage(k.Rand(k.L * k.P[1] / 100) + k.L * k.P[1] / 100 + k.P[0]);
    return true;
}

bool Transformation(TCombatCast& k) {
    const TUnitPrototype* form = FindUnitPrototype(k.P[2]);
    // Leaves before anything is altered, and false also keeps the caster from earning experience.
    if (!form) return false;  // no such creature
    const TUnitStats& p = form->Stats;
    TUnitStats& d = k.Delta();
    for (int i = 0; i < TUnitStats::kStatCount; ++i) {
        const TUnitStat& ps = p.Stat(i);
        const TUnitStat& us = k.U.Stat(i);
        // The creature's value at its own level, not the target's: level 7, Every 2, Delta 3 and
        // Base 10 give 6 / 2 * 3 + 10 = 19. An Every of 0 means no growth, and the test avoids
        // dividing by it.
        int32_t value = ps.Every != 0 ? (p.Level - 1) / ps.Every * ps.Delta + ps.Base : ps.Base;
        TUnitStat& ds = d.Stat(i);
        // The differences make the target's statistics read as the creature's while the
        // after-effect lasts, and let them return when it is removed.
        AddDelta(ds.Value, value - us.Value);
        AddDelta(ds.Base, ps.Base - us.Base);
        AddDelta(ds.Delta, ps.Delta - us.Delta);
        AddDelta(ds.Every, ps.Every - us.Every);
    }
    // A second transformation keeps the unit's own definition as the one to go back to.
    if (!k.T.SavedPrototype) k.T.SavedPrototype = k.T.Prototype;
    k.T.Prototype = form;
    // strnlen keeps the read inside the fixed-size name, which may fill its array without a
    // terminator.
    k.T.Name.assign(form->Name, strnlen(form->Name, sizeof form->Name));
    k.AddEffect();
    return true;
}

bool Lure(TCombatCast& k) {
    TFightState& f = k.Fight;
    // Attackers hold the slots below kFightSideSlots and defenders those from it on. Living
    // enemies of the target who already aim at its side are turned on it; orders aimed elsewhere
    // stay.
    if (k.Target >= kFightSideSlots) {
        for (int s = 0; s < f.AttackerCount(); ++s)
            if (f.IsUnitAlive(s) && f.Orders[s].Target >= kFightSideSlots) f.Orders[s].Target = k.Target;
    } else {
        for (int s = kFightSideSlots; s < f.DefenderCount() + kFightSideSlots; ++s)
            if (f.IsUnitAlive(s) && f.Orders[s].Target >= 0 && f.Orders[s].Target < kFightSideSlots)
                f.Orders[s].Target = k.Target;
    }
    return true;
}

bool TimeStop(TCombatCast& k) {
    // Both sides lose their action points, the caster's own mates included; only the caster keeps
    // his, and pays with all his mana.
    for (int s = 0; s < kFightSlots; ++s)
        if (s != k.Slot && k.Fight.IsUnitAlive(s)) {
            TUnit* other = k.Fight.GetUnit(s);
            other->ChangeActionPoints(-other->Stats.ActionPoints.Value);
        }
    k.C.ChangeMana(-k.C.Stats.Mana.Value);
    return true;
}

// In the Parts' table order. "P" and "L" as the effect table names them.
constexpr TCombatEffectEntry kCombatEffects[] = {
    {csHealingTouch, [](TCombatCast& k) {
         // The usual shape of an amount in this table: a flat parameter plus a percentage of the
         // caster's level. Level 12, P[1] at 50 and P[0] at 5 give 6 + 5 = 11.
         k.T.ChangeHitPoints(k.L * k.P[1] / 100 + k.P[0]);
         return true;
     }},
    {csStoneSkin, [](TCombatCast& k) {
         AddDelta(k.Delta().Defence.Value, k.L * k.P[1] / 100 + k.P[0]);
         AddDelta(k.Delta().CounterAttack.Value, k.L * k.P[3] / 100 + k.P[2]);
         k.AddEffect();
         return true;
     }},
    {csBattleCry, [](TCombatCast& k) {
         AddDelta(k.Delta().Attack.Value, k.L * k.P[1] / 100 + k.P[0]);
         k.AddEffect();
         // Morale is changed directly rather than through the delta, so unlike the attack bonus it
         // doesn't end with the after-effect.
         k.T.ChangeMorale(k.L * k.P[2] / 100);
         return true;
     }},
    {csQuickness, [](TCombatCast& k) {
         int32_t v = k.L * k.P[1] / 100 + k.P[0];
         AddDelta(k.Delta().ActionPoints.Base, v);
         AddDelta(k.Delta().ActionPoints.Value, v);
         // Has to stand between Delta, which creates the after-effect, and AddEffect, which gives
         // it away. csSwiftness grants the same bonus without setting a duration.
         k.Effect->TurnsLeft = 1;
         k.AddEffect();
         k.T.RecalcStats(true);
         return true;
     }},
    {csCryOfTerror, [](TCombatCast& k) {
         k.Damage(k.L * k.P[3] / 100 + k.P[2]);
         return true;
     }},
    {csFury, [](TCombatCast& k) {
         AddDelta(k.Delta().Attack.Value, k.L * k.P[1] / 100 + k.P[0]);
         // SetTo stores a difference: defence 40 with P[2] at 75 should read 30, so the delta gets
         // -10.
         k.SetTo(k.Delta().Defence.Value, k.U.Defence.Value, k.U.Defence.Value * k.P[2] / 100);
         k.AddEffect();
         return true;
     }},
    {csRally, [](TCombatCast& k) {
         k.T.ChangeMorale(k.L * k.P[0] / 100);
         return true;
     }},
    {csStagger, [](TCombatCast& k) {
         int32_t ap = k.U.ActionPoints.Value;
         // The first term is what should remain, and taking ap off turns it into a change. P[0]
         // 30, level 10, 8 points and P[1] 2 leave 320 / 100 = 3, a change of -5; a higher level
         // leaves less.
         k.T.ChangeActionPoints((k.P[0] - k.L) * ap * k.P[1] / 100 - ap);
         return true;
     }},
    {csDisarm, [](TCombatCast& k) {
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.P[2]);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, k.P[3]);
         k.AddEffect();
         return true;
     }},
    {csBanishUndead, [](TCombatCast& k) {
         // Returning true still earns the cast's experience although nothing happens to the
         // target.
         if (k.T.UnitType != utUndead) return true;
         // The contest of the power and the resistance, as RandomContest draws it.
         const int32_t power = k.Draw(cdGauss, ScaleByDifficulty(k.C.GetPlayer(), k.L * k.P[0] / 100));
         const int32_t resistance = k.Draw(cdGauss, ScaleByDifficulty(k.T.GetPlayer(), k.U.Level * k.P[1] / 100));
         // This contest comes on top of the one in ResistTest, and a tie goes to the target.
         if (power > resistance) {
             k.Damage(k.U.HitPoints.Value + k.P[2]);
             // Sets the caster's mana to P[3] by way of a change: from 40 to 10 is -30. A lost
             // contest leaves it alone.
             k.C.ChangeMana(k.P[3] - k.C.Stats.Mana.Value);
         }
         return true;
     }},
    {csSpellWard, Marker},
    {csDeadlyTouch, [](TCombatCast& k) {
         // Leaves the target with P[2] hit points: 60 with P[2] at 1 takes off 59. Since it
         // bypasses Damage, it earns no damage experience and a self-hit caster isn't hurt by it.
         AddDelta(k.T.BaseStats.HitPoints.Value, -(k.U.HitPoints.Value - k.P[2]));
         k.T.RecalcStats(true);
         return true;
     }},
    {csSmite, [](TCombatCast& k) {
         if (k.T.UnitType == utUndead)
             k.Damage(k.Rand(k.L * k.P[3] / 100) + k.P[2]);
         else
             k.Damage(k.Rand(k.L * k.P[5] / 100) + k.P[4]);
         return true;
     }},
    {csLightningArrow, BoltDamage},
    {csShield, [](TCombatCast& k) {
         AddDelta(k.Delta().Defence.Value, k.L * k.P[1] / 100 + k.P[0]);
         k.AddEffect();
         return true;
     }},
    {csEnfeeble, [](TCombatCast& k) {
         // The caster's level is in the divisor, so a higher one leaves less attack: 40 with P[2]
         // at 500 becomes 20 at level 10 and 10 at level 20. Quotient gives 0 at level 0.
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, Quotient(k.U.Attack.Value * k.P[2], k.L * 100));
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, k.U.CounterAttack.Value * k.P[3] / 100);
         k.AddEffect();
         return true;
     }},
    {csAcidBolt, [](TCombatCast& k) {
         k.Damage(k.Rand(k.L * k.P[4] / 100) + k.L * k.P[3] / 100 + k.P[2]);
         AddDelta(k.Delta().Defence.Value, -(k.L * k.P[5] / 100));
         k.AddEffect();
         return true;
     }},
    {csCrush, [](TCombatCast& k) {
         int32_t d = k.L * k.P[0] / 100 - k.U.Defence.Value * k.P[1] / 100;
         // Defence can outweigh the blow: 30 against 40 makes -10, and no damage is done. The
         // reductions below apply either way.
         if (d > 0) k.Damage(d);
         k.SetTo(k.Delta().Defence.Value, k.U.Defence.Value, k.U.Defence.Value * k.P[2] / 100);
         k.SetTo(k.Delta().ActionPoints.Value, k.U.ActionPoints.Value, k.U.ActionPoints.Value * k.P[3] / 100);
         k.AddEffect();
         return true;
     }},
    {csIceSpike, [](TCombatCast& k) {
         k.Damage(k.Rand(k.L * k.P[2] / 100) + k.L * k.P[1] / 100 + k.P[0]);
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[3] / 100));
         k.AddEffect();
         return true;
     }},
    {csLifeDrain, [](TCombatCast& k) {
         TUnit& taker = k.C.HasEffect(kEffectSelfHit) ? k.C : k.T;
         // TakeDamage is called directly because the amount actually lost is needed again, to heal
         // the caster.
         int32_t lost = taker.TakeDamage(k.L * k.P[0] / 100);
         k.DamageDone += lost;
         k.C.ChangeHitPoints(lost);
         k.T.ChangeMorale(-(k.L * k.P[3] / 100));
         AddDelta(k.Delta().Attack.Value, -(k.L * k.P[1] / 100));
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[2] / 100));
         k.AddEffect();
         return true;
     }},
    {csManaDrain, [](TCombatCast& k) {
         k.T.ChangeMana(-k.U.Mana.Value);
         return true;
     }},
    {csMeditation, [](TCombatCast& k) {
         // The target's mana is filled to its maximum, and the price is all its action points.
         k.T.ChangeMana(k.MaxOf(k.T, k.U.Mana) - k.U.Mana.Value);
         k.T.ChangeActionPoints(-k.U.ActionPoints.Value);
         return true;
     }},
    {csTransformation, Transformation},
    {csLure, Lure},
    {csCurse, [](TCombatCast& k) {
         AddDelta(k.Delta().Attack.Value, -(k.L * k.P[3] / 100 + k.P[2]));
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[5] / 100 + k.P[4]));
         k.AddEffect();
         return true;
     }},
    {csDefensiveStance, [](TCombatCast& k) {
         AddDelta(k.Delta().Defence.Value, k.L * k.P[1] / 100 + k.P[0]);
         AddDelta(k.Delta().Attack.Value, -(k.L * k.P[3] / 100 + k.P[2]));
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[3] / 100 + k.P[2]));
         k.AddEffect();
         return true;
     }},
    {csPanic, [](TCombatCast& k) {
         AddDelta(k.Delta().Morale, -(k.L * k.P[0] / 100));
         AddDelta(k.Delta().Attack.Value, -(k.L * k.P[2] / 100 + k.P[1]));
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[4] / 100 + k.P[3]));
         AddDelta(k.Delta().ActionPoints.Value, k.L * k.P[5] / 100);
         k.AddEffect();
         return true;
     }},
    {csRot, [](TCombatCast& k) {
         // The level lowers the share that is kept. P[2] 9, level 20 and P[3] 10 give 9 - 2 = 7;
         // with P[5] at 10, an attack of 40 becomes 28.
         int32_t f = k.P[2] - k.L * k.P[3] / 100;
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, f * k.U.Attack.Value * k.P[5] / 100);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, f * k.U.CounterAttack.Value * k.P[5] / 100);
         int32_t hp = k.U.HitPoints.Value;
         // The damage is the part that isn't kept: with the same numbers, P[4] at 5 and 50 hit
         // points, 8 * 50 * 10 / 100 = 40 remain and 10 are taken.
         k.Damage(hp - (k.P[2] - k.L * k.P[4] / 100) * hp * k.P[5] / 100);
         k.AddEffect();
         return true;
     }},
    {csChainLightning, [](TCombatCast& k) {
         k.T.ChangeActionPoints(-(k.L * k.P[2] / 100));
         k.Damage(k.L * k.P[3] / 100);
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[4] / 100));
         k.AddEffect();
         return true;
     }},
    {csDistraction, [](TCombatCast& k) {
         // Only an order aimed at the caster is dropped; a target attacking somebody else carries
         // on.
         if (k.Fight.Orders[k.Target].Target == k.Slot) k.Fight.ClearOrder(k.Target);
         return true;
     }},
    {csClashOfWills, [](TCombatCast& k) {
         int32_t diff = k.C.Stats.Morale - k.U.Morale;
         // The side with the lower morale is hurt, by its own level and the gap. Caster 40 against
         // 60 at level 10 with P[0] 200 and P[1] 5 takes 20 * 20 * 5 / 100 = 20.
         if (diff < 0)
             k.C.TakeDamage((k.L * k.P[0] / 100) * -diff * k.P[1] / 100);
         else
             k.Damage((k.U.Level * k.P[0] / 100) * diff * k.P[1] / 100);
         return true;
     }},
    {csSecondWind, [](TCombatCast& k) {
         // Both conversions read the caster's action points, so they must come before those are
         // overwritten with P[2].
         k.C.ChangeHitPoints(k.C.Stats.ActionPoints.Value * k.P[0] / 100);
         k.C.ChangeMana(k.C.Stats.ActionPoints.Value * k.P[1] / 100);
         k.C.BaseStats.ActionPoints.Value = k.P[2];
         k.C.RecalcStats(true);
         return true;
     }},
    {csParalysis, [](TCombatCast& k) {
         // Written to the base block without an after-effect, so the recalculation is needed for
         // the fight to see it.
         k.T.BaseStats.ActionPoints.Value = k.P[2];
         k.T.RecalcStats(true);
         return true;
     }},
    {csManaTheft, [](TCombatCast& k) {
         // The share is level times P[2] in percent: level 10 and P[2] at 5 take half, 25 of 50
         // mana. The same amount is credited to the caster.
         int32_t m = k.U.Mana.Value * k.L * k.P[2] / 100;
         k.T.ChangeMana(-m);
         k.C.ChangeMana(m);
         return true;
     }},
    {csHolyArmour, [](TCombatCast& k) {
         // The bonus grows with the target's level here, not the caster's.
         AddDelta(k.Delta().Defence.Value, k.U.Level * k.P[1] / 100 + k.P[0]);
         k.SetTo(k.Delta().ActionPoints.Value, k.U.ActionPoints.Value, k.U.ActionPoints.Value * k.P[2] / 100);
         k.AddEffect();
         return true;
     }},
    {csMadness, Marker},
    {csEmpathy, [](TCombatCast& k) {
         // The caster's morale is measured against P[0]: with 50 there, 70 raises the target's
         // morale by 20 and 30 lowers it by 20.
         k.T.ChangeMorale(k.C.Stats.Morale - k.P[0]);
         return true;
     }},
    {csSwiftness, [](TCombatCast& k) {
         int32_t v = k.L * k.P[1] / 100 + k.P[0];
         AddDelta(k.Delta().ActionPoints.Value, v);
         AddDelta(k.Delta().ActionPoints.Base, v);
         k.AddEffect();
         return true;
     }},
    {csBloodFury, [](TCombatCast& k) {
         AddDelta(k.Delta().Attack.Value, k.P[0]);
         AddDelta(k.Delta().CounterAttack.Value, k.P[1]);
         AddDelta(k.Delta().ActionPoints.Value, k.P[4]);
         k.SetTo(k.Delta().HitPoints.Value, k.U.HitPoints.Value, k.U.HitPoints.Value * k.P[2] / 100);
         k.SetTo(k.Delta().Morale, k.U.Morale, k.U.Morale * k.P[3] / 100);
         k.AddEffect();
         return true;
     }},
    {csMagicBlade, [](TCombatCast& k) {
         int16_t x = k.Strike();
         if (x > 0) k.Damage(x);
         return true;
     }},
    {csArmourBreak, [](TCombatCast& k) {
         int16_t x = k.Strike();
         // A blow that fails to get through leaves no after-effect either, but the cast still
         // earns its experience.
         if (x > 0) {
             k.Damage(x);
             AddDelta(k.Delta().Defence.Value, -(k.L * k.P[2] / 100));
             k.AddEffect();
         }
         return true;
     }},
    {csCripplingStrike, [](TCombatCast& k) {
         int16_t x = k.Strike();
         if (x > 0) {
             k.Damage(x);
             // Keeps nine tenths, less one for each whole step of the level: level 20 with P[2] at
             // 10 gives 9 - 2 = 7, so an attack of 40 becomes 28.
             k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.U.Attack.Value * (9 - k.L * k.P[2] / 100) / 10);
             k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value,
                     k.U.CounterAttack.Value * (9 - k.L * k.P[3] / 100) / 10);
             k.AddEffect();
         }
         return true;
     }},
    {csPetrify, [](TCombatCast& k) {
         // Defence works against the target here: the more it has, the greater the damage. Its own
         // reduction counts only once AddEffect has run.
         k.Damage(k.U.Defence.Value * k.P[0] / 100);
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.U.Attack.Value * k.P[1] / 100);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, k.U.CounterAttack.Value * k.P[2] / 100);
         k.SetTo(k.Delta().Defence.Value, k.U.Defence.Value, k.P[3]);
         k.AddEffect();
         return true;
     }},
    {csTimeStop, TimeStop},
    {csIronGuard, [](TCombatCast& k) {
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.U.Attack.Value * k.P[0] / 100);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, k.U.CounterAttack.Value * k.P[1] / 100);
         AddDelta(k.Delta().Defence.Value, k.P[2]);
         k.AddEffect();
         return true;
     }},
    {csHeroism, [](TCombatCast& k) {
         k.T.ChangeMorale(k.P[0]);
         AddDelta(k.Delta().Attack.Value, k.P[1]);
         AddDelta(k.Delta().CounterAttack.Value, k.P[2]);
         k.AddEffect();
         return true;
     }},
    {csDarkPact, [](TCombatCast& k) {
         k.T.ChangeMorale(-k.P[0]);
         k.Damage(k.P[4]);
         AddDelta(k.Delta().Attack.Value, k.P[1]);
         AddDelta(k.Delta().CounterAttack.Value, k.P[2]);
         AddDelta(k.Delta().Defence.Value, k.P[3]);
         k.AddEffect();
         return true;
     }},
    {csShatter, [](TCombatCast& k) {
         k.Damage(k.U.Defence.Value * k.P[0] / 100);
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.U.Attack.Value * k.P[1] / 100);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value, k.U.CounterAttack.Value * k.P[2] / 100);
         k.AddEffect();
         return true;
     }},
    {csScatteringShield, Marker},
    {csRestoration, [](TCombatCast& k) {
         // The base block is worked out afresh first, and the recalculation then brings the
         // effective block into line. The caster pays with all his mana.
         k.T.BaseStats.CalcLevelValues();
         k.T.RecalcStats(true);
         k.C.ChangeMana(-k.C.Stats.Mana.Value);
         return true;
     }},
    {csSunder, [](TCombatCast& k) {
         AddDelta(k.Delta().Attack.Value, -k.P[2]);
         AddDelta(k.Delta().CounterAttack.Value, -k.P[3]);
         AddDelta(k.Delta().Defence.Value, -k.P[4]);
         k.AddEffect();
         return true;
     }},
    {csSlowness, [](TCombatCast& k) {
         int32_t divisor = k.L * k.P[2] / 100;
         // Returns before anything has changed. Otherwise the divisor shrinks the action points:
         // level 20 with P[2] at 10 gives 2, so 9 points become 4.
         if (divisor == 0) return false;  // spell data that divides by nothing
         int32_t ap = k.U.ActionPoints.Value;
         k.T.ChangeActionPoints(ap / divisor - ap);
         AddDelta(k.Delta().Defence.Value, -k.P[3]);
         k.AddEffect();
         return true;
     }},
    {csBurden, [](TCombatCast& k) {
         int32_t ap = k.U.ActionPoints.Value;
         k.T.ChangeActionPoints(ap * k.P[2] / 100 - ap);
         k.Damage(k.L * k.P[4] / 100 + k.P[3]);
         return true;
     }},
    {csDarkPower, [](TCombatCast& k) {
         k.T.ChangeHitPoints(k.L * k.P[0] / 100);
         return true;
     }},
    {csFireWall, [](TCombatCast& k) {
         k.SetTo(k.Delta().Attack.Value, k.U.Attack.Value, k.U.Attack.Value * (9 - k.L * k.P[2] / 100) / 10);
         k.SetTo(k.Delta().CounterAttack.Value, k.U.CounterAttack.Value,
                 k.U.CounterAttack.Value * (9 - k.L * k.P[3] / 100) / 10);
         k.AddEffect();
         // Damage is again what falls outside the kept tenths: 50 hit points, level 20 and P[4] at
         // 5 keep 8 tenths, 40, so 10 are taken.
         k.Damage(k.U.HitPoints.Value - k.U.HitPoints.Value * (9 - k.L * k.P[4] / 100) / 10);
         return true;
     }},
    {csMirrorImage, [](TCombatCast& k) {
         k.Fight.AddCasterCopies(k.Slot, k.Target);
         return true;
     }},
    {csWindStrike, [](TCombatCast& k) {
         k.Damage(k.Rand(k.L * k.P[4] / 100) + k.L * k.P[3] / 100 + k.P[2]);
         AddDelta(k.Delta().Attack.Value, -(k.L * k.P[5] / 100));
         AddDelta(k.Delta().CounterAttack.Value, -(k.L * k.P[6] / 100));
         k.AddEffect();
         return true;
     }},
    {csTreachery, [](TCombatCast& k) {
         // P[2] and P[3] weigh the two morales: 60 * 3 = 180 against 50 * 4 = 200 leaves the
         // target loyal. The cast counts as done in either case.
         if (k.C.Stats.Morale * k.P[2] > k.U.Morale * k.P[3]) k.Fight.TurnOnOwnSide(k.Target);
         return true;
     }},
    {csAnnihilation, [](TCombatCast& k) {
         k.C.ChangeMana(-k.C.Stats.Mana.Value);
         // The hit points go without Damage, so there is no damage experience; the kill is still
         // found by the scan in ApplyCombatSpell.
         k.T.ChangeHitPoints(-k.U.HitPoints.Value);
         return true;
     }},
    {csFireball, BoltDamage},
    {csSacrifice, [](TCombatCast& k) {
         k.T.ChangeHitPoints(k.MaxOf(k.T, k.U.HitPoints) - k.U.HitPoints.Value);
         // Leaves the caster exactly 1 mana: from 30 the change is -29.
         k.C.ChangeMana(1 - k.C.Stats.Mana.Value);
         return true;
     }},
};

// The effects by spell ID; none for a number without one.
constexpr auto kEffectByID = [] {
    std::array<TCombatEffect, kLastCombatSpell - kFirstCombatSpell + 1> table{};
    // Numbers without an entry stay null. The table is built at compile time, so a Kind outside
    // the combat range fails to compile instead of writing past the array.
    for (const TCombatEffectEntry& e : kCombatEffects) table[size_t(e.Kind - kFirstCombatSpell)] = e.Effect;
    return table;
}();

}  // namespace

void TFightState::ApplyCombatSpell(int slot, const TSpellPrototype* spell) {
    TUnit* casterUnit = GetUnit(slot);
    if (!casterUnit) return;
    const int32_t id = Orders[slot].SpellID;
    const int target = Orders[slot].Target;
    if (!IsUnitAlive(target) || id < 0) return;
    spell = OrderedSpell(slot, spell);
    if (!spell || spell->Category != scCombat) return;

    // Remembers who was alive before the effect, so that only deaths it causes are rewarded and
    // units already dead are passed over.
    TUnit* victims[kFightSlots];
    GetUnits(victims);
    for (TUnit*& unit : victims)
        if (unit && unit->IsDead()) unit = nullptr;

    TUnit& c = *casterUnit;
    TUnit& t = *GetUnit(target);
    TCombatCast cast{*this, slot, target, id, c, t, t.Stats, spell->Params, c.Stats.Level, 0, nullptr};
    // Only an effect that returns false ends the cast here. A spell ID without an entry goes on
    // and still earns the cast experience.
    if (id >= kFirstCombatSpell && id <= kLastCombatSpell)
        if (TCombatEffect effect = kEffectByID[size_t(id - kFirstCombatSpell)]; effect && !effect(cast)) return;

    c.GainExperience(spell->CastExperience, spell->Level);
    // A gain of nothing writes nothing and recalculates: right after a recalculation that took
    // no excess off, that recalculation and the level check find what the first gain left.
    const int32_t damageExperience = cast.DamageDone * RuleConstant(Data2::rcDamageExperience);
    if (damageExperience != 0 || !c.RecalcSettled) c.GainExperience(damageExperience, spell->Level);
    TUnit* now[kFightSlots];
    GetUnits(now);
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* victim = victims[s];
        // The slots are read again because an effect may have changed the groups. Only a unit
        // still in its old slot and newly dead counts, so copies added by csMirrorImage are
        // ignored.
        if (!victim || now[s] != victim || !victim->IsDead()) continue;
        // Reserved1 is the amount at level 1 and Reserved2 the step for each further level: 20 and
        // 5 at level 4 give 20 + 3 * 5 = 35.
        const TUnitStats& v = victim->Stats;
        // The kill experience that the victim's own block names (the reserved pair).
        c.GainExperience(v.Reserved1 + (v.Level - 1) * v.Reserved2, v.Level);
        c.GainKillMorale(*victim);
        victim->DemoralizeGroupMates();
    }
}

}  // namespace GameData
