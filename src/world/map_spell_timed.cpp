// Map spells that give the units of the target group a timed change of their statistics: an
// after-effect with the spell's number, so that a later cast of the same spell supersedes it.
// Per unit: the immunity test, the contest, the unit test, then the changes.
#include "world/map_spell_kinds.h"

namespace GameData {

// Carries out the map spells that work through an after-effect on each unit of the target group. A
// first switch on the spell number turns away foreign numbers with false, so that ApplySpell tries
// the next family. The loop then tests each unit, builds one effect holding differences to its
// present statistics, and hands it over. True means only that the number belongs here: whether
// anything happened is told by TookEffect, which decides between rewards and the failure sound.
bool ApplyTimedSpell(TMapCast& cast) {
    const int32_t id = cast.ID();
    bool fog = false;
    // Both switches must list the same spells: a number accepted here without a case below would
    // reach AddEffect with no effect made.
    switch (id) {
        case msBlindness: case msFog: case msEagleEye: case msFarsight: case msShadowCloak:
            fog = true;
            break;
        case msProtectiveCircle:
        case msSpeed:
        case msFury:
        case msWeakness:
        case msInaccessibility:
        case msStoneShield:
        case msBattleMadness:
        case msInertia:
        case msBloodFury:
        case msLastBastion:
        case msScatteringShield:
        case msConfusion:
        case msSlowness:
            break;
        default:
            return false;
    }
    TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    // Paid once, before the loop and whatever the group holds. ChangeMana is given a difference:
    // with 12 mana and P[0] = 2 it gets -10.
    if (id == msLastBastion) c.ChangeMana(P[0] - c.Stats.Mana.Value);
    TGroupUnits units(cast.Target);
    // Counts the units before the immunity test, so those that resist are included.
    const int32_t n = units.Count;
    for (TUnit* unit : units) {
        TUnit& u = *unit;
        const bool marker = id == msInaccessibility || id == msScatteringShield;
        if (!marker && u.ResistsSpell(id)) continue;
        // A reference, not a copy: a read after a call that changes the unit sees the changed
        // values.
        const TUnitStats& s = u.Stats;
        auto contest = [&](int32_t a, int32_t b) { return CasterContest(c, a, u, b); };
        std::unique_ptr<TAfterEffect> effect;
        // Called only once the tests are passed. The effect stays owned by the loop's pointer
        // until the hand-over, and the returned reference points into it.
        auto fresh = [&](int32_t turns) -> TUnitStats& {
            effect = NewSpellEffect(id, turns);
            return effect->Delta;
        };
        switch (id) {
            case msProtectiveCircle: {
                TUnitStats& d = fresh(1);
                // Multiplied before dividing, as whole numbers: L = 5, P[1] = 50, P[0] = 2 give
                // 250 / 100 + 2 = 4.
                AddDelta(d.Defence.Value, L * P[1] / 100 + P[0]);
                AddDelta(d.CounterAttack.Value, P[3] * L / 100 + P[2]);
                break;
            }
            case msSpeed: {
                TUnitStats& d = fresh(1);
                AddDelta(d.ActionPoints.Base, L * P[1] / 100 + P[0]);
                AddDelta(d.ActionPoints.Value, P[1] * L / 100 + P[0]);
                break;
            }
            case msFury: {
                TUnitStats& d = fresh(L * P[3] / 100);
                AddDelta(d.Attack.Value, P[1] * L / 100 + P[0]);
                AddDelta(d.Defence.Value, PercentDelta(s.Defence.Value, P[2]));
                break;
            }
            case msWeakness: {
                // A lost contest skips this unit alone; the others still get their own roll.
                if (!contest(L * P[0] / 100, s.Defence.Value * P[1] / 100)) continue;
                if (!IsLivingUnit(u)) continue;
                // The added 1 keeps a short effect from rounding to no turns: L = 3, P[4] = 20
                // give 0 + 1.
                TUnitStats& d = fresh(L * P[4] / 100 + 1);
                // The difference that brings the attack to P[2]: from 9 to 2 it is -7.
                AddDelta(d.Attack.Value, P[2] - s.Attack.Value);
                AddDelta(d.CounterAttack.Value, P[3] - s.CounterAttack.Value);
                break;
            }
            case msInaccessibility: case msScatteringShield:
                fresh(1);  // a marker that the immunity rules read
                break;
            case msBlindness: {
                if (!contest(L * P[0] / 100, s.Level * P[1] / 100)) continue;
                TUnitStats& d = fresh(1);
                AddDelta(d.Sight.Value, PercentDelta(s.Sight.Value, P[2]));
                AddDelta(d.Attack.Value, PercentDelta(s.Attack.Value, P[3]));
                AddDelta(d.CounterAttack.Value, PercentDelta(s.CounterAttack.Value, P[4]));
                break;
            }
            case msStoneShield:
                AddDelta(fresh(1).Defence.Value, L * P[0] / 100 + P[1]);
                break;
            case msFog:
                if (!contest(L * P[0] / 100, s.Defence.Value * P[1] / 100)) continue;
                AddDelta(fresh(L).Sight.Value, P[2] - s.Sight.Value);
                break;
            case msEagleEye:
                AddDelta(fresh(L).Sight.Value, L * P[0] / 100);
                break;
            case msBattleMadness: {
                // Morale is changed at once and is not among the differences the effect carries.
                u.ChangeMorale(-(L * P[0] / 100));
                TUnitStats& d = fresh(1);
                AddDelta(d.Attack.Value, -(L * P[2] / 100) - P[1]);
                AddDelta(d.CounterAttack.Value, -(P[4] * L / 100) - P[3]);
                AddDelta(d.ActionPoints.Value, P[5] * L / 100);
                break;
            }
            case msInertia:
                // Cuts the present points to P[2] percent at once: 12 points at 50 percent give 6
                // - 12 = -6. Only the defence bonus belongs to the effect.
                u.ChangeActionPoints(s.ActionPoints.Value * P[2] / 100 - s.ActionPoints.Value);
                AddDelta(fresh(L / 4 + 1).Defence.Value, L * P[1] / 100 + P[0]);
                break;
            case msFarsight:
                AddDelta(fresh(P[2]).Sight.Value, P[1] * L / 100 + P[0]);
                break;
            case msBloodFury: {
                TUnitStats& d = fresh(L * P[4] / 100);
                AddDelta(d.CounterAttack.Value, 3);
                AddDelta(d.Attack.Value, 3);
                AddDelta(d.ActionPoints.Value, P[0]);
                AddDelta(d.Sight.Value, P[1] - s.Sight.Value);
                AddDelta(d.HitPoints.Value, PercentDelta(s.HitPoints.Value, P[2]));
                AddDelta(d.Morale, PercentDelta(s.Morale, P[3]));
                break;
            }
            case msLastBastion: {
                TUnitStats& d = fresh(1);
                // Measured from the maximum, not from the points left this turn.
                AddDelta(d.ActionPoints.Value, P[1] - s.GetMax(s.ActionPoints));
                AddDelta(d.Defence.Value, P[2] - s.Defence.Value);
                break;
            }
            case msConfusion: {
                if (!contest(P[0] * c.Stats.Attack.Value / 100, P[1] * s.Defence.Value / 100)) continue;
                TUnitStats& d = fresh(L * P[0] / 100 + 1);
                for (TUnitStat* stat : {&d.Attack, &d.CounterAttack, &d.Defence}) AddDelta(stat->Value, n - 3);
                break;
            }
            case msSlowness:
                if (!contest(P[0] * c.Stats.Attack.Value / 100, P[1] * s.Defence.Value / 100)) continue;
                // Sets the present points to P[2] first; the timed percentage below is then taken
                // from s as it stands after this call.
                u.ChangeActionPoints(P[2] - s.ActionPoints.Value);
                AddDelta(fresh(L * P[4] / 100 + 1).ActionPoints.Value, PercentDelta(s.ActionPoints.Value, P[3]));
                break;
            case msShadowCloak: {
                TUnitStats& d = fresh(L * P[2] / 100 + 1);
                AddDelta(d.Sight.Value, P[0] - s.Sight.Value);
                AddDelta(d.Defence.Value, P[1]);
                break;
            }
        }
        // Ownership passes to the unit here. A unit skipped by continue never gets this far and
        // leaves TookEffect as it was.
        u.AddEffect(effect.release());
        cast.TookEffect = true;
    }
    // Once, after the loop, so that the fog is worked out with every unit's new sight.
    if (fog && cast.Target) cast.Target->UpdatePlayerFog();
    return true;
}

}  // namespace GameData
