// The rules that change a unit in play. They read the effective block and write the base block,
// then recalculate; every random draw goes through the game generator in a fixed order, so all
// machines of a network game compute the same results.
#include <algorithm>
#include <bit>
#include <cmath>

#include "definitions/rule_ids.h"
#include "world/rule_helpers.h"
#include "world/services_unit_world.h"
#include "world/unit.h"
#include "world/unit_globals.h"
#include "world/unit_stats_rules.h"

namespace GameData {

namespace {

using namespace Data2;

int32_t Rule(int position) { return RuleConstant(position); }

// After-effects and scripts can drive LEVEL or the maximum hit points to 0 or below; the
// divisions by them then count as divisions by 1 instead of trapping.
int32_t Divisor(int32_t value) { return value > 0 ? value : 1; }

int32_t MoraleTerm(int16_t morale) { return (int32_t(morale) + 5) / 10 - 5; }

int32_t AttackValue(const TUnit& u) { return u.Stats.Attack.Value + MoraleTerm(u.Stats.Morale); }
int32_t CounterAttackValue(const TUnit& u) { return u.Stats.CounterAttack.Value + MoraleTerm(u.Stats.Morale); }
int32_t DefenceAgainstAttack(const TUnit& t) { return int32_t(t.Stats.Defence.Value) * (100 + t.DefenceBonus) / 100; }

int32_t Scaled(const TUnit& u, int32_t value) { return ScaleByDifficulty(u.GetPlayer(), value); }

int16_t Damage(int32_t attack, int32_t defence) {
    int16_t d = int16_t(attack - defence);
    return d < 0 ? int16_t(0) : d;
}

// Bit of a spell id in the spell sets: combat spells 65 .. 128 use the bit of id - 64.
uint64_t SpellBit(int32_t id) { return SetBit(id > 64 ? id - 64 : id); }

int16_t Saturate16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

int32_t ScaleByDifficultyValue(bool standAlone, int32_t controllerType, int32_t relationToPlayer1,
                               int32_t percent, int32_t value) {
    if (standAlone) return value;
    if (controllerType != kControllerComputer || relationToPlayer1 != kRelationEnemy) return value;
    int64_t product = int64_t(value) * percent;
    return int32_t(std::floor(double(product) * 0.01 + 0.5));
}

int32_t ScaleByDifficulty(TPlayer* player, int32_t value) {
    if (!player) return value;
    if (!IsScaledByDifficultyInWorld(*player)) return value;
    int32_t difficulty = std::clamp<int32_t>(UnitWorld().GetDifficulty(), 0, 2);
    return ScaleByDifficultyValue(false, kControllerComputer, kRelationEnemy, Rule(rcDifficultyPercent + difficulty), value);
}

bool TUnit::CanAttack() const { return !IsDead() && Stats.ActionPoints.Value >= Rule(rcAttackCost); }

bool TUnit::CanEnter(const TMapObject& location) const {
    return !IsDead() && Stats.ActionPoints.Value >= GetEnterCost(location);
}

int16_t TUnit::AttackDamage(const TUnit& target) const {
    int32_t hit = RandomGauss(Base::GameRandom, Scaled(*this, AttackValue(*this)));
    return Damage(hit, Scaled(target, DefenceAgainstAttack(target)));
}

int16_t TUnit::CounterAttackDamage(const TUnit& target) const {
    int32_t hit = RandomGauss(Base::GameRandom, Scaled(*this, CounterAttackValue(*this)));
    return Damage(hit, Scaled(target, target.Stats.Defence.Value));
}

int16_t TUnit::ExpectedAttackDamage(const TUnit& target) const {
    return Damage(Scaled(*this, AttackValue(*this)), Scaled(target, DefenceAgainstAttack(target)));
}

int16_t TUnit::ExpectedCounterAttackDamage(const TUnit& target) const {
    return Damage(Scaled(*this, CounterAttackValue(*this)), Scaled(target, target.Stats.Defence.Value));
}

void TUnit::Blow(TUnit& target, bool counter) {
    int16_t d = counter ? CounterAttackDamage(target) : AttackDamage(target);
    int32_t dealt = 0;
    if (HasEffect(kEffectSelfHit))
        TakeDamage(d);
    else
        dealt = target.TakeDamage(d);
    BaseStats.ActionPoints.Value = int16_t(BaseStats.ActionPoints.Value - Rule(rcAttackCost));
    RecalcStats(true);
    GainExperience(dealt * Rule(rcDamageExperience), target.Stats.Level);
    if (target.IsDead()) {
        GainExperience(Rule(rcKillExperience), target.Stats.Level);
        GainKillMorale(target);
        target.DemoralizeGroupMates();
    }
}

void TUnit::Attack(TUnit& target) { Blow(target, false); }
void TUnit::CounterAttack(TUnit& target) { Blow(target, true); }

void TUnit::SimulateBlow(TUnit& target, bool counter) {
    int16_t d = counter ? ExpectedCounterAttackDamage(target) : ExpectedAttackDamage(target);
    if (HasEffect(kEffectSelfHit))
        TakeDamage(d);
    else
        target.TakeDamage(d);
    Stats.ActionPoints.Value = int16_t(Stats.ActionPoints.Value - Rule(rcAttackCost));
}

void TUnit::SimulateAttack(TUnit& target) { SimulateBlow(target, false); }
void TUnit::SimulateCounterAttack(TUnit& target) { SimulateBlow(target, true); }

int32_t TUnit::TakeDamage(int32_t damage) {
    int32_t taken = std::min<int32_t>(Stats.HitPoints.Value, damage);
    if (taken > 0 && RecordWounds) Wounds.Add(TWoundInfo{taken, 0});
    GainExperience(taken * Rule(rcWoundExperience), 1);
    // Nothing to share out (no hit points taken, or no wound morale in the rules) divides nothing.
    const int32_t woundMorale = taken * Rule(rcWoundMoraleFactor);
    int32_t m = Stats.Level - (woundMorale == 0 ? 0 : woundMorale / Divisor(Stats.GetMax(Stats.HitPoints))) - 1;
    if (m < 0) ChangeMorale(m);
    // The full blow comes off the base, so a killing blow leaves it below zero by the excess.
    // The experience gain (or the morale change) recalculated last and nothing wrote since.
    BaseStats.HitPoints.Value = int16_t(BaseStats.HitPoints.Value - damage);
    RecalcAfterHitPointChange(-damage);
    return taken;
}

void TUnit::GainExperience(int32_t amount, int32_t level) {
    // Experience is an int16; a gain beyond its range stops at the top instead of wrapping to a
    // negative value that would take the unit's levels away.
    // In 32 bits when the product fits (the quotient is the same, the division much cheaper),
    // and none for nothing to gain, which is most of the planner's calls.
    const int64_t product = int64_t(amount) * level;
    const int32_t divisor = Divisor(Stats.Level);
    const int64_t gain = product == 0                                        ? 0
                         : product >= INT32_MIN && product <= INT32_MAX ? int64_t(int32_t(product) / divisor)
                                                                        : product / divisor;
    // The cap is never below the experience already had: only a gain can reach it.
    int32_t cap = 0;
    bool capped = false;
    if (gain > 0)
        if (TPlayer* player = GetPlayer()) {
            int32_t capLevel = UnitWorld().GetLevelCap(*player);
            if (capLevel != 0) {
                capped = true;
                cap = std::max<int32_t>(BaseStats.GetExperienceForLevel(capLevel), BaseStats.Experiences);
            }
        }
    // Nothing gained leaves the block unwritten: the recalculation then reads it without waiting
    // for a store of the same value.
    if (gain != 0) BaseStats.Experiences = Saturate16(int64_t(BaseStats.Experiences) + gain);
    if (capped) BaseStats.Experiences = int16_t(std::min<int32_t>(BaseStats.Experiences, cap));
    RecalcStats(true);
    if (CanLevelUp()) LevelUp();  // asked here first: most gains reach no level
}

bool TUnit::LevelUp() {
    if (!CanLevelUp()) return false;
    TUnitStats& b = BaseStats;
    int32_t oldHP = b.GetMax(b.HitPoints), oldMana = b.GetMax(b.Mana), oldAP = b.GetMax(b.ActionPoints);
    b.Level = b.GetLevelForExperience(b.Experiences);
    b.HitPoints.Value = int16_t(b.HitPoints.Value + (b.GetMax(b.HitPoints) - oldHP));
    b.ActionPoints.Value = int16_t(b.ActionPoints.Value + (b.GetMax(b.ActionPoints) - oldAP));
    b.Mana.Value = int16_t(b.Mana.Value + (b.GetMax(b.Mana) - oldMana));
    // MORALEREGENERATE keeps its value: only CalcLevelValues recomputes it.
    for (TUnitStat* s : {&b.Attack, &b.CounterAttack, &b.Defence, &b.Sight, &b.ManaRegenerate, &b.HPRegenerate})
        s->Value = b.GetMax(*s);
    RecalcStats(true);
    LevelledUp = 1;
    return true;
}

void TUnit::GainKillMorale(const TUnit& victim) {
    int32_t c = Rule(rcKillMoraleFactor) * (victim.Stats.Level - Stats.Level) + Rule(rcKillMoraleBase);
    ChangeMorale(std::max(c, 1));
}

void TUnit::DemoralizeGroupMates() {
    TGroup* group = GetGroup();
    if (!group) return;
    TUnit* units[3] = {};
    int n = std::clamp(UnitWorld().GetGroupUnits(*group, units), 0, 3);
    for (int i = 0; i < n; ++i) {
        TUnit* mate = units[i];
        if (!mate || mate == this || mate->IsDead()) continue;
        int32_t c = Rule(rcKillMoraleFactor) * (Stats.Level - mate->Stats.Level) + Rule(rcKillMoraleBase);
        mate->ChangeMorale(-2 * std::max(c, 1));
    }
}

void TUnit::NewTurn() {
    bool rested = Stats.GetMax(Stats.ActionPoints) == Stats.ActionPoints.Value;
    AgeEffects();
    // The values are remembered as the clamp leaves them: the clamped recalculation already takes
    // an expired bonus's excess off the base block (the effective value keeps it only until the
    // next recalculation), so only the refresh and the regeneration below may be carried over
    // to the base. Remembered with the excess, it would be taken twice (a unit whose hit-point
    // bonus expires could die of it).
    RecalcStats(false);
    RecalcStats(true);
    auto clamped = [this](const TUnitStat& s) { return std::min<int32_t>(s.Value, Stats.GetMax(s)); };
    int32_t ap = clamped(Stats.ActionPoints), hp = clamped(Stats.HitPoints), mana = clamped(Stats.Mana),
            morale = Stats.Morale;
    RefreshActionPointsAndMorale(Stats);

    bool resting = false;
    if (rested) {
        if (TGroup* group = GetGroup())
            resting = UnitWorld().GetDeploymentState(*group) == kDeploymentCamp;
        else
            resting = GetCity() != nullptr;
    }
    Stats.RegenerateMana(resting ? 1 : 2);
    Stats.RegenerateHitPoints(resting ? 1 : 3);

    BaseStats.ActionPoints.Value = int16_t(BaseStats.ActionPoints.Value + (Stats.ActionPoints.Value - ap));
    BaseStats.HitPoints.Value = int16_t(BaseStats.HitPoints.Value + (Stats.HitPoints.Value - hp));
    BaseStats.Mana.Value = int16_t(BaseStats.Mana.Value + (Stats.Mana.Value - mana));
    BaseStats.Morale = int16_t(BaseStats.Morale + (Stats.Morale - morale));
    RecalcStats(true);
}

void TUnit::ChangeCurrent(TUnitStat TUnitStats::*stat, int32_t delta) {
    const TUnitStat& effective = Stats.*stat;
    int32_t max = Stats.GetMax(effective);
    int32_t grow = effective.Value + delta > max ? max - effective.Value : delta;
    TUnitStat& base = BaseStats.*stat;
    base.Value = int16_t(base.Value + grow);
    RecalcStats(true);
}

void TUnit::ChangeHitPoints(int32_t delta) { ChangeCurrent(&TUnitStats::HitPoints, delta); }
void TUnit::ChangeMana(int32_t delta) { ChangeCurrent(&TUnitStats::Mana, delta); }
void TUnit::ChangeActionPoints(int32_t delta) { ChangeCurrent(&TUnitStats::ActionPoints, delta); }

void TUnit::ChangeMorale(int32_t delta) {
    int32_t m = Stats.Morale;
    if (m + delta > 100) delta = 100 - m;
    BaseStats.Morale = int16_t(BaseStats.Morale + (m + delta < 0 ? -m : delta));
    RecalcStats(true);
}

bool TUnit::KnowsSpell(int32_t spellID) const { return (Stats.KnownSpells & SpellBit(spellID)) != 0; }
bool TUnit::IsSpellLearnable(int32_t spellID) const { return (Stats.LearnableSpells & SpellBit(spellID)) != 0; }

bool TUnit::HasSpellLevel(int32_t spellID) const {
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    return spell && Stats.Level >= spell->Level;
}

void TUnit::LearnSpell(int32_t spellID) {
    BaseStats.KnownSpells |= SpellBit(spellID);
    RecalcStats(true);
}

int32_t TUnit::GetKnownSpellCount() const { return std::popcount(Stats.KnownSpells); }

bool TUnit::HasUsableSpell() const {
    for (int id = 1; id <= 64; ++id)
        if (InSet(Stats.KnownSpells, id) && HasSpellLevel(id)) return true;
    return false;
}

bool TUnit::CanCastSpell(const TSpellPrototype& spell) const {
    uint64_t bit = SpellBit(spell.ID);
    if (!(Stats.LearnableSpells & bit)) return false;
    return (Stats.KnownSpells & bit) && Stats.ActionPoints.Value >= spell.ActionPointCost &&
           Stats.Mana.Value >= spell.ManaCost && Stats.Level >= spell.Level;
}

void TUnit::ForgetSpellsAboveLevel() {
    for (int id = 1; id <= 64; ++id) {
        if (!InSet(Stats.KnownSpells, id)) continue;
        const TSpellPrototype* spell = FindSpellPrototype(id);
        if (spell && spell->Level > Stats.Level) BaseStats.KnownSpells &= ~SetBit(id);
    }
    RecalcStats(true);
}

bool TUnit::ResistsSpell(int32_t spellID) const {
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    return spell && ResistsSpell(*spell);
}

bool TUnit::ResistsSpell(const TSpellPrototype& spell) const {
    int32_t level = spell.Level;
    if ((HasSkill(kSkillSpellImmunity2) && level <= 2) || (HasSkill(kSkillSpellImmunity4) && level <= 4) ||
        (HasSkill(kSkillSpellImmunity6) && level <= 6) || HasSkill(kSkillSpellImmunity))
        return true;
    // One look at the after-effects for both kinds of immunity.
    bool offensiveOnly = false;
    for (const TAfterEffect* e : Effects) {
        const int32_t id = e->EffectID;
        if (id == kEffectInaccessibility || id == kEffectSpellWard || id == kEffectLastBastion) return true;
        if (id == kEffectScatteringShield || id == kEffectOffensiveWard) offensiveOnly = true;
    }
    return offensiveOnly && spell.Type == stOffensive;
}

bool TUnit::HasSkill(int32_t skillID) const { return InSet(Stats.Skills, skillID); }
bool TUnit::IsSkillLearnable(int32_t skillID) const { return InSet(Stats.LearnableSkills, skillID); }

bool TUnit::HasSkillLevel(int32_t skillID) const {
    const TSkillPrototype* skill = FindSkillPrototype(skillID);
    return skill && Stats.Level >= skill->MinimumLevel;
}

bool TUnit::LearnSkill(int32_t skillID) {
    const TSkillPrototype* skill = FindSkillPrototype(skillID);
    if (!skill) return false;
    BaseStats.Add(skill->PermanentChange);
    if (skill->Duration > 0) {
        auto* effect = new TAfterEffect;
        effect->Delta = skill->TemporaryChange;
        effect->TurnsLeft = skill->Duration;
        effect->EffectID = kEffectSkillBase + skillID;
        AddEffect(effect);
    }
    RecalcStats(true);
    return LevelUp();
}

}  // namespace GameData
