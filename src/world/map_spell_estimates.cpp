// The computer players' view of a map spell: whether casting it at a cell would change anything,
// and what its damage would do to copies of the caster and of the target group. Contests are
// decided without chance; the simulation's random terms come from the computer players' own
// generator, so the game's sequence, which every machine must repeat, stays untouched.
#include "world/map_spell_kinds.h"
#include "world/rule_helpers.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Two public methods share these helpers. SpellWouldAffect builds a TMapCast from the current
// player's active group and answers at once, by an area scan, by a group total or by walking the
// target's units. SimulateSpell writes its results straight into the caster and the units of the
// group it is given, so the caller must pass copies. Both settle contests through ContestValues
// and Estimate, so a spell judged useful is simulated under the same terms. Estimates draw no
// numbers here; simulated damage draws from Base::AIRandom.
int32_t Rnd2(int32_t m) { return RandomBelow(Base::AIRandom, m); }

// The estimate of 40 to 42 (not the real roll): the caster's attack, raised by h for 41 and 42.
int32_t AttackEstimate(const TMapCast& cast, const TUnit& u) {
    const TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t a = c.Stats.Attack.Value + (cast.ID() == msMagicBlade ? 0 : cast.L * P[3] / 100);
    return (P[0] * a * c.Stats.Morale / 100) / 50 + (P[1] * a / 2) / 100 - P[2] * u.Stats.Defence.Value / 100;
}

// The contest values of the single-group spells, caster's first; false for spells without one.
bool ContestValues(const TMapCast& cast, const TUnit& u, int32_t& a, int32_t& b) {
    const TUnitStats& c = cast.Caster.Stats;
    const TUnitStats& s = u.Stats;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    switch (cast.ID()) {
        case msCryOfTerror: a = c.Morale * P[0] / 100, b = s.Defence.Value * P[1] / 100; return true;
        case msWeakness: case msFog: a = L * P[0] / 100, b = s.Defence.Value * P[1] / 100; return true;
        case msBanishUndead: case msBlindness: a = L * P[0] / 100, b = s.Level * P[1] / 100; return true;
        case msIceBolt: case msConfusion: case msSlowness: case msBurden: case msWindStrike:
            a = c.Attack.Value * P[0] / 100, b = s.Defence.Value * P[1] / 100;
            return true;
        // Neither side is divided by 100, so no fraction is lost. Dividing only one of them would
        // tilt the comparison a hundredfold.
        case msShackles: a = c.Attack.Value * P[0], b = s.Defence.Value * P[1]; return true;
        case msEncouragement: a = P[0] * c.Attack.Value, b = P[1] * s.Morale; return true;
        case msMeteorShower: a = c.Morale * P[0] / 100, b = s.Morale * P[1] / 100; return true;
        case msManaDrain: a = c.Attack.Value * P[0] / 100, b = s.Morale * P[1] / 100; return true;
        default: return false;
    }
}

// False means either a lost contest or a spell without one, so call it only for IDs that
// ContestValues lists. The short circuit keeps the two zeros from being compared.
bool Estimate(const TMapCast& cast, const TUnit& u) {
    int32_t a = 0, b = 0;
    return ContestValues(cast, u, a, b) && CasterEstimate(cast.Caster, a, u, b);
}

// Whether the unit is of the class the spell asks for (true for spells that ask none).
bool OfClass(int32_t id, const TUnit& u) {
    switch (id) {
        case msLightning: case msCrushingBlow: return !IsUndeadUnit(u);
        case msLifeDrain: case msWeakness: return IsLivingUnit(u);
        case msBanishUndead: return IsUndeadUnit(u);
        // A bit test, unlike the equality in IsUndeadUnit, so a definition that combines undead
        // with another class passes too. ApplyRestorationSpell uses the same test for this spell.
        case msDarkPower: return (DefinitionType(u) & utUndead) != 0;
        default: return true;
    }
}

// The 5 x 5 or 3 x 3 rules: true at the first unit that decides for the spell.
bool AreaWouldAffect(const TMapCast& cast) {
    const int32_t id = cast.ID();
    const int reach = id == msHolyGround || id == msBattleSong || id == msBanner ? 1 : 2;
    const TUnit& c = cast.Caster;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int32_t column = cast.Column + dx, row = cast.Row + dy;
            if (!cast.Scenario.IsOnMap(column, row)) continue;
            for (TUnit* u : TGroupUnits(cast.Scenario.GroupAtCell(column, row, nullptr))) {
                // This comes before the resistance test, so even an immune unit that already
                // carries the effect vetoes the cast. Units met later are not looked at.
                if ((id == msHolyGround || id == msBattleSong) && u->IsAffectedBy(id)) return false;
                if (u->ResistsSpell(id)) continue;
                const TUnitStats& s = u->Stats;
                switch (id) {
                    case msWaveOfCourage:
                        // The extra 1 tips equal morale towards the caster: 50 against 50 is
                        // compared as 51 against 50, before difficulty scaling.
                        if (CasterEstimate(c, c.Stats.Morale + 1, *u, s.Morale)) return true;
                        break;
                    case msHail:
                        // Distance from the centre matters: at level 4 the power is 32 in the
                        // centre, 20 in the first ring and 8 in the outer one, each against the
                        // unit's full defence.
                        if (CasterEstimate(c, StormPowerWeight(dx, dy) * cast.L, *u, s.Defence.Value)) return true;
                        break;
                    case msFireWall:
                        if (!IsUndeadUnit(*u) &&
                            CasterEstimate(c, CrushPowerWeight(dx, dy) * c.Stats.Attack.Value, *u,
                                           CrushResistanceWeight(dx, dy) * s.Defence.Value))
                            return true;
                        break;
                    default:
                        // For the remaining area spells one unit that does not resist is reason
                        // enough; no contest is held.
                        return true;
                }
            }
        }
    return false;
}

}  // namespace

bool TScenario::SpellWouldAffect(int32_t casterSlot, int32_t spellID, int32_t column, int32_t row) const {
    TPlayer* current = GetCurrentPlayer();
    TGroup* group = current ? current->GetActiveGroup() : nullptr;
    if (!group || casterSlot < 0 || casterSlot >= kGroupSlots || !group->Units[casterSlot]) return false;
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    if (!spell) return false;
    TGroup* g = GroupAtCell(column, row, nullptr);
    TUnit& c = *group->Units[casterSlot];
    // TMapCast holds a mutable scenario because real casts change it. This method is const, so
    // nothing called with this cast may alter the scenario or its units.
    TMapCast cast{const_cast<TScenario&>(*this), c, c.GetGroup(), g, *spell, column, row, c.Stats.Level, spell->Params};
    TGroupUnits units(g);

    // A group whose units all carry the effect already is refused, and this runs before the
    // switch, so it also covers spells that would otherwise answer true at once. A group without
    // units is refused too, since nothing clears the flag. msIceBolt is exempt and may be aimed at
    // the same group again.
    if (g && spellID != msIceBolt) {
        bool all = true;
        for (TUnit* u : units) all = all && u->IsAffectedBy(spellID);
        if (all) return false;
    }
    switch (spellID) {
        case msStorm:
        case msTeleport:
        case msSummonWolf:
        case msDouble:
        case msClairvoyance:
        case msSummonPack:
        case msWhirlwind:
        case msRaiseSkeleton:
        case msMirrorCompany:
        case msSummonSpirit:
            // Nothing about the target is tested for these. Teleport, for one, checks for a free
            // cell itself when it is cast.
            return true;
        case msWaveOfCourage:
        case msEarthquake:
        case msHail:
        case msHolyGround:
        case msBanner:
        case msTremors:
        case msBattleSong:
        case msFireWall:
            return AreaWouldAffect(cast);
        // One unit under the effect is enough to refuse, and resistance is not consulted.
        case msInaccessibility: case msScatteringShield:
            if (!g) return false;
            for (TUnit* u : units)
                if (u->IsAffectedBy(spellID)) return false;
            return true;
        case msDomination: {
            if (!g) return false;
            int32_t resistance = 0;
            // This repeats the sum in Convert, including its order: morale 40, a hero, then morale
            // 60 gives 40, 10000, 10060. Keep the two in step.
            for (TUnit* u : units) resistance = u->ResistsSpell(spellID) || u->Hero ? 10000 : resistance + u->Stats.Morale;
            // Convert draws a random contest on these values; here the larger side simply wins.
            // Caster morale 80 against three units of morale 20, with both parameters at 100,
            // compares 80 with 60 before difficulty scaling.
            return IsRatioAboveOne(ScaleByDifficulty(c.GetPlayer(), c.Stats.Morale * spell->Params[0] / 100),
                                   ScaleByDifficulty(g->GetPlayer(), resistance * spell->Params[1] / 100));
        }
        case msTreason:
            // The damage comes from the attack of the victim's companions, so a lone unit has
            // nobody to strike it.
            if (units.Count == 1) return false;
            break;
        default:
            break;
    }
    for (TUnit* unit : units) {
        const TUnit& u = *unit;
        const bool immune = u.ResistsSpell(spellID);
        switch (spellID) {
            case msHealing: case msFireball: case msLightning: case msLifeDrain: case msTreason:
                // No contest and no check for a running effect: one unit that is open to the spell
                // and of the right class decides.
                if (!immune && OfClass(spellID, u)) return true;
                break;
            case msProtectiveCircle:
            case msCourage:
            case msSpeed:
            case msFury:
            case msFullHealth:
            case msStoneShield:
            case msMeditation:
            case msEagleEye:
            case msBattleMadness:
            case msRenewal:
            case msInertia:
            case msFarsight:
            case msBloodFury: case msLastBastion: case msShadowCloak: case msCrushingBlow: case msDarkPower:
                // The first unit decides, unless it is immune (or not of the class).
                if (u.IsAffectedBy(spellID)) return false;
                if (!immune && OfClass(spellID, u)) return true;
                break;
            case msCryOfTerror:
            case msWeakness:
            case msBanishUndead:
            case msIceBolt:
            case msShackles:
            case msMeteorShower:
            case msManaDrain:
            case msSlowness:
            case msBurden:
            case msWindStrike:
                // Here a unit already under the effect does not end the search; only the earlier
                // test for a wholly affected group stops a repeat.
                if (!immune && OfClass(spellID, u) && Estimate(cast, u)) return true;
                break;
            case msBlindness: case msFog: case msEncouragement: case msConfusion:
                // Unlike the contest spells above, these are refused as soon as an affected unit
                // is reached, even if a later one could still be won.
                if (u.IsAffectedBy(spellID)) return false;
                if (!immune && Estimate(cast, u)) return true;
                break;
            case msMagicBlade: case msArmourBreak: case msCripplingStrike:
                if (!immune && AttackEstimate(cast, u) > 0) return true;
                break;
            default:
                return false;  // 0, 59 and the numbers past the map spells
        }
    }
    return false;
}

void TScenario::SimulateSpell(TUnit* caster, int32_t spellID, TGroup* target) {
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    if (!caster || !target || !spell) return;
    TUnit& c = *caster;
    const TGroup* own = c.GetGroup();
    TMapCast cast{*this, c, c.GetGroup(), target, *spell, target->Column(), target->Row(), c.Stats.Level,
                  spell->Params};
    const int16_t* P = spell->Params;
    const int32_t L = cast.L;
    TGroupUnits units(target);
    // Counted once, before any damage, so the factor 4 - n is the same for each unit: 3 for a lone
    // unit, 1 for a group of three.
    const int32_t n = units.Count;
    int32_t mates = 0;
    // Summed before the loop so that msTreason uses the attack values from before the spell,
    // whichever unit is struck first.
    for (TUnit* u : units) mates += u->Stats.Attack.Value;
    bool struck = false;
    for (TUnit* unit : units) {
        TUnit& u = *unit;
        const TUnitStats& s = u.Stats;
        // msWhirlwind ignores resistance here, just as Jump does when it deals its damage.
        if (spellID != msWhirlwind && u.ResistsSpell(spellID)) continue;
        std::unique_ptr<TAfterEffect> effect;
        // Call this at most once per unit and keep the returned reference: a second call would
        // replace the effect and lose the deltas already written.
        auto fresh = [&](int32_t turns) -> TUnitStats& {
            effect = NewSpellEffect(spellID, turns);
            return effect->Delta;
        };
        auto lose = [&](int32_t hp) { u.ChangeHitPoints(-hp); };
        switch (spellID) {
            case msCryOfTerror:
                if (!Estimate(cast, u)) continue;
                // Small groups suffer more. With L = 10, P[3] = 50 and P[2] = 5, a lone unit loses
                // 15 + 5 = 20, each of three units 5 + 5 = 10.
                lose(P[3] * L * (4 - n) / 100 + P[2]);
                break;
            case msBanishUndead:
                if (!IsUndeadUnit(u) || !Estimate(cast, u)) continue;
                // The difference sets hit points to P[2] rather than subtracting it: from 30 with
                // P[2] = 5 the change is -25. The caster's mana is set to P[3] in the same way, so
                // a second banished unit does not charge it again.
                u.ChangeHitPoints(P[2] - s.HitPoints.Value);
                c.ChangeMana(P[3] - c.Stats.Mana.Value);
                break;
            case msLightning:
                if (IsUndeadUnit(u)) continue;
                lose(P[0]);
                u.ChangeActionPoints(-(s.ActionPoints.Value * P[1] / 100));
                break;
            case msIceBolt:
                if (!Estimate(cast, u)) continue;
                // The draw runs from 0 to one below its bound. L = 10, P[4] = 50, P[3] = 100 and
                // P[2] = 5 give 0 to 4, plus 10, plus 5: a loss of 15 to 19.
                lose(Rnd2(L * P[4] / 100) + L * P[3] / 100 + P[2]);
                AddDelta(fresh(L / 4 + 1).Defence.Value, -(L * P[5] / 100));
                break;
            case msLifeDrain: {
                if (!IsLivingUnit(u)) continue;
                // Must be a copy, because s refers to the live statistics. The caster then gains
                // what the unit really lost, not the nominal damage.
                const int32_t before = s.HitPoints.Value;
                lose(L * P[0] / 100);
                u.ChangeMorale(-(P[3] * L / 100));
                c.ChangeHitPoints(before - s.HitPoints.Value);
                TUnitStats& d = fresh(L * P[4] / 100 + 1);
                AddDelta(d.Attack.Value, -(L * P[1] / 100));
                AddDelta(d.CounterAttack.Value, -(L * P[2] / 100));
                break;
            }
            case msCrushingBlow: {
                if (IsUndeadUnit(u)) continue;
                lose(P[0] * s.Defence.Value * (4 - n) / 100);
                TUnitStats& d = fresh(L / 4 + 1);
                // P[1] is the share that remains: attack 20 with P[1] = 70 gives a delta of 14 -
                // 20 = -6.
                AddDelta(d.Attack.Value, PercentDelta(s.Attack.Value, P[1]));
                AddDelta(d.CounterAttack.Value, PercentDelta(s.CounterAttack.Value, P[1]));
                break;
            }
            case msShackles:
                // The computer players' model: a group-size factor and a counter-attack loss.
                if (!Estimate(cast, u)) continue;
                u.ChangeActionPoints(-((4 - n) * L * P[2] / 100));
                lose((4 - n) * L * P[3] / 100);
                AddDelta(fresh(1).CounterAttack.Value, -((4 - n) * L * P[4] / 100));
                break;
            case msMeteorShower:
                if (!Estimate(cast, u)) continue;
                // Morale 50 cancels the first term. At morale 70, L = 10, P[3] = 10 and P[2] = 100
                // the loss is 20 + 10 = 30.
                lose((c.Stats.Morale - 50) * L * P[3] / 100 + L * P[2] / 100);
                break;
            case msMagicBlade: case msArmourBreak: case msCripplingStrike: {
                // Unlike AttackEstimate this is a real roll, so a strike judged worthwhile can
                // still miss; a miss also leaves no after-effect.
                int16_t x = SpellStrikeRoll(cast, u, Base::AIRandom);
                if (x <= 0) continue;
                lose(x);
                if (spellID == msArmourBreak) AddDelta(fresh(L * P[4] / 100 + P[3]).Defence.Value, -(L * P[2] / 100));
                if (spellID == msCripplingStrike) {
                    TUnitStats& d = fresh(L * P[5] / 100 + P[4]);
                    AddDelta(d.Attack.Value, -(L * P[2] / 100));
                    AddDelta(d.CounterAttack.Value, -(L * P[3] / 100));
                }
                break;
            }
            case msTreason: {
                int32_t o = mates - s.Attack.Value;
                // The draw is in hundredths and divided afterwards: companions with attack 50 and
                // P[1] = 100 draw 0 to 4999, which adds 0 to 49.
                int32_t r = o * P[1] > 0 ? Rnd2(o * P[1]) : 0;
                // With P[0] = 100 and morale 50 the middle term equals the companions' attack: 100
                // * 50 * 50 / 5000 = 50.
                int32_t x = r / 100 + P[0] * o * c.Stats.Morale / 5000 - P[2] * s.Defence.Value / 100;
                if (x <= 0) continue;
                lose(x);
                break;
            }
            case msWhirlwind:
                lose(s.Defence.Value * P[0] / 100);
                break;
            case msBurden:
                if (!Estimate(cast, u)) continue;
                u.ChangeActionPoints(s.ActionPoints.Value * (P[2] - 1));
                // n - 4 is negative for groups of up to three, so this is a loss: L = 10 and P[3]
                // = 5 cost a lone unit 45 and each of three units 15.
                u.ChangeHitPoints((L + P[3]) * (n - 4));
                break;
            case msWindStrike: {
                if (!Estimate(cast, u)) continue;
                lose(Rnd2(L * P[4] / 100) + L * P[3] / 100 + P[2]);
                TUnitStats& d = fresh(L / 4 + 1);
                AddDelta(d.Attack.Value, -(L * P[5] / 100));
                AddDelta(d.CounterAttack.Value, -(L * P[6] / 100));
                struck = true;
                break;
            }
            case msFireball:
                lose(Rnd2(L * P[2] / 100) + L * P[1] / 100 + P[0]);
                break;
            default:
                // Any other spell ends the whole simulation at the first unit that does not
                // resist, without touching it.
                return;
        }
        // The unit takes over the effect. Cases that use continue never get here, so a failed
        // contest adds nothing.
        if (effect) u.AddEffect(effect.release());
    }
    // Charged once per cast, even if no unit lost its contest.
    if (spellID == msCryOfTerror) c.ChangeMorale(-P[4]);
    if (spellID != msWindStrike || !struck) return;
    int32_t column, row;
    PushCell(own ? own->Column() : target->Column(), own ? own->Row() : target->Row(), target->Column(),
             target->Row(), column, row);
    // On a free cell the group would merely be pushed, so no more damage follows; the simulation
    // does not move it.
    if (IsOnMap(column, row) && IsCellFree(column, row)) return;
    // The group is blocked and crushed. Without chance the contest is simply evaluated again,
    // whereas PushBack draws a new one for each unit.
    for (TUnit* u : units)
        if (!u->ResistsSpell(spellID) && Estimate(cast, *u)) u->ChangeHitPoints(-(Rnd2(L * P[9] / 100) + L * P[8] / 100 + P[7]));
}

}  // namespace GameData
