// Map spells that hurt the group on the target cell. Per unit, in slot order: the immunity test
// and the unit test first (a skipped unit draws nothing), then the contest, then the damage, so
// that every machine draws the same numbers in the same order.
#include "world/map_spell_kinds.h"
#include "world/rule_helpers.h"

namespace GameData {

// A random attack less a fixed defence. The result is both the test and the damage: zero or less
// is a miss. The state is a parameter, so the caller chooses which random sequence is advanced.
int16_t SpellStrikeRoll(const TMapCast& cast, const TUnit& unit, Base::TRandomState& state) {
    const TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    // P0 / 100 and P1 / 100 first: only whole hundreds count.
    int32_t a = RandomGauss(state, ScaleByDifficulty(cast.Scenario.GetCurrentPlayer(),
                                                     (P[0] / 100) * c.Stats.Attack.Value + (c.Stats.Morale + 5) / 10 - 5));
    // P1 250 counts as 2, so defence 30 with a bonus of 50 gives 2 * 30 * 150 / 100 = 90 before
    // the difficulty scaling.
    int32_t d = ScaleByDifficulty(unit.GetPlayer(),
                                  (P[1] / 100) * unit.Stats.Defence.Value * (unit.DefenceBonus + 100) / 100);
    // Both sides are narrowed to 16 bits before the subtraction, and the difference again after
    // it.
    return int16_t(int16_t(a) - int16_t(d));
}

// Returns false, having changed nothing, for spells it does not handle. For its own it strikes
// each unit of the target group in turn; a continue anywhere in the loop means the unit was spared
// and leaves TookEffect alone.
bool ApplyDamageSpell(TMapCast& cast) {
    const int32_t id = cast.ID();
    switch (id) {
        case msCryOfTerror:
        case msBanishUndead:
        case msLightning:
        case msIceBolt:
        case msLifeDrain:
        case msCrushingBlow:
        case msShackles:
        case msMeteorShower:
        case msMagicBlade: case msArmourBreak: case msCripplingStrike: case msTreason: case msBurden: case msFireball:
            break;
        default:
            return false;
    }
    TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    TGroupUnits units(cast.Target);
    const int32_t n = units.Count;
    int32_t mates = 0;  // 43: the group's attack, taken once
    // Summed before the first strike, so damage to earlier units cannot change what later ones
    // face.
    for (TUnit* u : units) mates += u->Stats.Attack.Value;

    for (TUnit* unit : units) {
        TUnit& u = *unit;
        if (u.ResistsSpell(id)) continue;
        if (id == msLifeDrain && !IsLivingUnit(u)) continue;
        if ((id == msLightning || id == msCrushingBlow) && IsUndeadUnit(u)) continue;
        if (id == msBanishUndead && !IsUndeadUnit(u)) continue;
        const TUnitStats& s = u.Stats;
        // Adds what TakeDamage returns, which need not be the amount asked for.
        auto damage = [&](int32_t x) { cast.DamageTotal += u.TakeDamage(x); };
        auto contest = [&](int32_t a, int32_t b) { return CasterContest(c, a, u, b); };
        switch (id) {
            case msCryOfTerror:
                if (!contest(c.Stats.Morale * P[0] / 100, s.Defence.Value * P[1] / 100)) continue;
                // Large groups share the terror: with L 5 and P3 100, two units take 10 each on
                // top of P2, while in a group of four just P2 is left.
                damage(P[3] * L * (4 - n) / 100 + P[2]);
                break;
            case msBanishUndead:
                if (!contest(L * P[0] / 100, s.Level * P[1] / 100)) continue;
                // Takes the unit to P2 hit points; below that it raises them, lowering the total.
                damage(s.HitPoints.Value - P[2]);
                // Passed as a difference that brings the caster to P3: mana 12 and P3 5 give -7.
                // Being a target and not a cost, it does not add up over several banished units.
                c.ChangeMana(P[3] - c.Stats.Mana.Value);
                break;
            case msLightning:
                damage(P[0]);
                // P1 is the share taken here, not the share kept as in the area spells: 30 points
                // at 50 lose 15.
                u.ChangeActionPoints(-(u.Stats.ActionPoints.Value * P[1] / 100));
                break;
            case msIceBolt: {
                if (!contest(c.Stats.Attack.Value * P[0] / 100, s.Defence.Value * P[1] / 100)) continue;
                damage(Rnd(L * P[4] / 100) + P[3] * L / 100 + P[2]);
                // Whole division: L 3 gives 1, L 4 to 7 give 2.
                auto effect = NewSpellEffect(id, L / 4 + 1);
                AddDelta(effect->Delta.Defence.Value, -(L * P[5] / 100));
                u.AddEffect(effect.release());
                break;
            }
            case msLifeDrain: {
                int32_t taken = u.TakeDamage(L * P[0] / 100);
                cast.DamageTotal += taken;
                u.ChangeMorale(-(L * P[3] / 100));
                // The caster gains what the unit really lost as TakeDamage reports it, not the
                // amount asked for.
                c.ChangeHitPoints(taken);
                auto effect = NewSpellEffect(id, L * P[4] / 100 + 1);
                AddDelta(effect->Delta.Attack.Value, -(P[1] * L / 100));
                AddDelta(effect->Delta.CounterAttack.Value, -(P[2] * L / 100));
                u.AddEffect(effect.release());
                break;
            }
            case msCrushingBlow: {
                // Falls with the group's size: P0 50 and defence 20 give a lone unit 30, and a
                // unit in a group of four nothing.
                damage(P[0] * s.Defence.Value * (4 - n) / 100);
                auto effect = NewSpellEffect(id, L / 4 + 1);
                AddDelta(effect->Delta.Attack.Value, PercentDelta(u.Stats.Attack.Value, P[1]));
                // P1 is the percentage that remains: counter-attack 40 at 75 gives 30 - 40 = -10.
                AddDelta(effect->Delta.CounterAttack.Value,
                         P[1] * u.Stats.CounterAttack.Value / 100 - u.Stats.CounterAttack.Value);
                u.AddEffect(effect.release());
                break;
            }
            case msShackles:
                // P0 and P1 are plain factors here, without the division by 100 found in the other
                // contests.
                if (!contest(c.Stats.Attack.Value * P[0], s.Defence.Value * P[1])) continue;
                u.ChangeActionPoints(-(L * P[2] / 100));
                damage(L * P[3] / 100);
                break;
            case msMeteorShower:
                // Morale stands against morale. In the damage, caster morale of 50 is the neutral
                // point: with L 5 and P3 20, morale 60 adds 10 and morale 40 takes 10 off.
                if (!contest(c.Stats.Morale * P[0] / 100, s.Morale * P[1] / 100)) continue;
                // Not part of the damage total: it gives no damage experience.
                u.TakeDamage(L * P[2] / 100 + L * (c.Stats.Morale - 50) * P[3] / 100);
                break;
            case msMagicBlade: case msArmourBreak: case msCripplingStrike: {
                // The roll replaces the contest, and the effects below follow just when it hits.
                // The Magic Blade adds none.
                int16_t x = SpellStrikeRoll(cast, u, Base::GameRandom);
                if (x <= 0) continue;
                damage(x);
                if (id == msArmourBreak) {
                    auto effect = NewSpellEffect(id, L * P[4] / 100 + P[3]);
                    AddDelta(effect->Delta.Defence.Value, -(P[2] * L / 100));
                    u.AddEffect(effect.release());
                } else if (id == msCripplingStrike) {
                    auto effect = NewSpellEffect(id, L * P[5] / 100 + P[4]);
                    AddDelta(effect->Delta.Attack.Value, -(P[2] * L / 100));
                    AddDelta(effect->Delta.CounterAttack.Value, -(P[3] * L / 100));
                    u.AddEffect(effect.release());
                }
                break;
            }
            case msTreason: {
                // The attack of the unit's mates without its own: in a group of 10, 20 and 30, the
                // second unit faces 40.
                int32_t o = mates - s.Attack.Value;
                // Drawn before the result is tested, so a unit that escapes damage has still used
                // up its random number.
                int32_t r = Rnd(o * P[1]);
                // Dividing by 5000 makes P0 a percentage at caster morale 50: P0 100 and o 40 then
                // give 40.
                int32_t x = r / 100 + P[0] * o * c.Stats.Morale / 5000 - P[2] * s.Defence.Value / 100;
                if (x <= 0) continue;
                damage(x);
                break;
            }
            case msBurden:
                if (!contest(P[0] * c.Stats.Attack.Value / 100, P[1] * s.Defence.Value / 100)) continue;
                // P2 is a plain factor here.
                u.ChangeActionPoints(s.ActionPoints.Value * P[2] - s.ActionPoints.Value);
                damage((4 - n) * (L + P[3]));
                break;
            case msFireball:
                // No contest: each unit that does not resist is hit.
                damage(Rnd(L * P[2] / 100) + P[1] * L / 100 + P[0]);
                break;
        }
        cast.TookEffect = true;
    }
    // The caster pays its courage whatever happened.
    if (id == msCryOfTerror) c.ChangeMorale(-P[4]);
    // True means the spell was handled here, even if each unit was spared.
    return true;
}

}  // namespace GameData
