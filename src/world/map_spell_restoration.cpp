// Map spells that restore hit points, mana and action points, change morale or move mana from
// the units of the target group to the caster. Every change goes through the unit's own rules,
// which keep current values within their maxima and morale within 0 .. 100.
#include "world/map_spell_kinds.h"

namespace GameData {

namespace {

int32_t MaxOf(const TUnit& u, const TUnitStat& s) { return u.Stats.GetMax(s); }

// Kind 1: one point at a time, round the wounded units, until the pool is spent or nobody is hurt.
void HealingPool(TMapCast& cast) {
    TGroupUnits units(cast.Target);
    int32_t pool = cast.P[1] * cast.L / 100 + cast.P[0];
    while (pool > 0) {
        bool healed = false;
        for (TUnit* u : units) {
            if (pool <= 0) break;
            if (u->ResistsSpell(cast.ID()) || u->Stats.HitPoints.Value >= MaxOf(*u, u->Stats.HitPoints)) continue;
            u->ChangeHitPoints(1);
            --pool;
            healed = true;
            cast.TookEffect = true;
        }
        if (!healed) break;
    }
}

}  // namespace

bool ApplyRestorationSpell(TMapCast& cast) {
    const int32_t id = cast.ID();
    switch (id) {
        case msHealing:
            HealingPool(cast);
            return true;
        case msCourage:
        case msFullHealth:
        case msMeditation:
        case msEncouragement:
        case msRenewal:
        case msManaDrain:
        case msDarkPower:
            break;
        default:
            return false;
    }
    TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    TGroupUnits units(cast.Target);
    const int32_t n = units.Count;
    for (TUnit* unit : units) {
        TUnit& u = *unit;
        if (u.ResistsSpell(id)) continue;
        const TUnitStats& s = u.Stats;
        switch (id) {
            case msCourage:
                // The unit's own class, not its definition's.
                if (u.UnitType != utUndead)
                    u.ChangeMorale(L * P[1] / 100 + P[0]);
                else
                    u.TakeDamage(P[1] * L / 100);
                break;
            case msFullHealth:
                u.ChangeHitPoints(MaxOf(u, s.HitPoints) - s.HitPoints.Value);
                break;
            case msMeditation:
                u.ChangeMana(MaxOf(u, s.Mana) - s.Mana.Value);
                u.ChangeActionPoints(-s.ActionPoints.Value);
                break;
            case msEncouragement:
                if (!CasterContest(c, c.Stats.Attack.Value * P[0], u, s.Morale * P[1])) continue;
                u.BaseStats.ActionPoints.Value = int16_t(s.ActionPoints.Value * P[2] / 100);
                u.RecalcStats(true);
                u.ChangeMana(MaxOf(u, s.Mana) * P[3] / 100);
                u.ChangeHitPoints(L * P[4] / 100);
                u.ChangeMorale(s.Level * P[5] / 100);
                break;
            case msRenewal:
                u.ChangeActionPoints(s.Level * P[0] / 100);
                u.ChangeMana(MaxOf(u, s.Mana) * P[1] / 100);
                u.ChangeHitPoints(L * P[2] / 100);
                u.ChangeMorale(P[3] * (50 - s.Morale) / 100);
                break;
            case msManaDrain: {
                if (!CasterContest(c, P[0] * c.Stats.Attack.Value / 100, u, P[1] * s.Morale / 100)) continue;
                int32_t x = s.Mana.Value * L * P[2] / 100;
                u.ChangeMana(-x);
                c.ChangeMana(x);
                break;
            }
            case msDarkPower:
                if (!(DefinitionType(u) & utUndead)) continue;
                u.ChangeHitPoints(L * P[0] * (4 - n) / 100);
                break;
        }
        cast.TookEffect = true;
    }
    return true;
}

}  // namespace GameData
