// Map spells that create units on the target cell: creatures of a definition the spell names, a
// copy of the caster, or copies that fill the target group. All but the first kind are temporary:
// their hit points live in an after-effect, so they die when it runs out.
#include <algorithm>

#include "world/map_spell_kinds.h"
#include "platform/exceptions.h"
#include "world/rule_helpers.h"
#include "world/unit_globals.h"
#include "world/unit_stats_rules.h"

namespace GameData {

namespace {

// Hit points a temporary unit lacks without its after-effect.
constexpr int16_t kBorrowedLife = -1000;

// Puts a new unit on the target cell (into the group or city there, or a new group of the
// caster's player), registered with a new ID and told to its owner's computer player. A place
// that cannot take it leaves no half-made unit behind: it is deleted and the cast has no effect.
bool Place(TMapCast& cast, TUnit* unit) {
    TScenario& s = cast.Scenario;
    int32_t x, y;
    GetCellCentre(cast.Column, cast.Row, x, y);
    int at = s.ObjectAtPixel(x, y);
    if (at >= 0 && s.Objects[at]->Kind == kMapObjectGroup &&
        static_cast<TGroup*>(s.Objects[at])->GetUnitCount() >= kGroupSlots) {
        delete unit;
        return false;
    }
    const int32_t player = cast.CasterGroup ? cast.CasterGroup->PlayerIndex : cast.Caster.GetPlayer()
                                                                                   ? cast.Caster.GetPlayer()->Index()
                                                                                   : 0;
    try {
        s.PlaceUnit(unit, x, y, player, true, true, true);
    } catch (const Platform::Exception&) {
        if (unit->Owner) s.RemoveUnit(unit, false, false);
        if (s.Units.FindByID(unit->ID) == unit) s.DetachUnit(unit);
        delete unit;
        return false;
    }
    if (cast.CasterGroup) cast.CasterGroup->UpdatePlayerFog();
    cast.TookEffect = true;
    return true;
}

void SummonCreature(TMapCast& cast) {
    const int32_t id = cast.ID();
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    int32_t kind = P[1];
    if (id == msSummonWolf) kind = Base::NextRandom(Base::GameRandom) % 2 == 0 ? P[0] : P[1];
    const TUnitPrototype* prototype = FindUnitPrototype(kind);
    if (!prototype) return;  // spell data naming no creature: no effect
    int32_t level = id == msSummonWolf ? L / 2 : id == msSummonPack || id == msRaiseSkeleton ? L * P[0] / 100 : P[0];
    // The hit points at the definition's own level, before the level is changed.
    TUnitStats own = prototype->Stats;
    own.CalcLevelValues();
    const int32_t hp0 = own.HitPoints.Value + 1000;
    auto* unit = new TUnit;
    // At least level 1: the unit rules divide by the level.
    unit->InitAtLevel(*prototype, level);
    if (id != msSummonWolf) {
        unit->BaseStats.HitPoints.Value = unit->BaseStats.HitPoints.Base = kBorrowedLife;
        auto effect = NewSpellEffect(id, L - cast.Spell.Level + 1);
        AddDelta(effect->Delta.HitPoints.Value, hp0);
        AddDelta(effect->Delta.HitPoints.Base, hp0);
        unit->AddEffect(effect.release());
    }
    unit->RecalcStats(true);
    Place(cast, unit);
}

void CopyCaster(TMapCast& cast) {
    TUnit& c = cast.Caster;
    if (!c.Prototype) return;
    auto* unit = new TUnit;
    unit->InitFromPrototype(*c.Prototype);
    TUnitStats& b = unit->BaseStats;
    b = c.Stats;
    ResetMorale(b);
    b.LearnableSkills = b.Skills = b.LearnableSpells = b.KnownSpells = 0;
    b.Mana.Value = 0;
    b.HitPoints.Value = b.HitPoints.Base = kBorrowedLife;
    unit->Hero = 0;
    auto effect = NewSpellEffect(cast.ID(), cast.L - cast.Spell.Level + 1);
    AddDelta(effect->Delta.HitPoints.Value, c.Stats.HitPoints.Value + 1000);
    AddDelta(effect->Delta.HitPoints.Base, c.Stats.HitPoints.Base + 1000);
    unit->AddEffect(effect.release());
    unit->RecalcStats(true);
    Place(cast, unit);
}

void FillWithCopies(TMapCast& cast) {
    TUnit& c = cast.Caster;
    TGroup* group = cast.Target;
    if (!group || !c.Prototype) return;
    const TUnitStat& hp = c.Stats.HitPoints;
    while (group->GetUnitCount() < kGroupSlots) {
        auto* unit = new TUnit;
        unit->InitFromPrototype(*c.Prototype);
        TUnitStats& b = unit->BaseStats;
        b = c.Stats;
        for (TUnitStat* s : {&b.HitPoints, &b.HPRegenerate, &b.ManaRegenerate}) *s = TUnitStat{0, 0, 0, 1};
        b.LearnableSpells = b.KnownSpells = 0;
        b.Randomize();
        unit->RecalcStats(true);
        // The copy's hit-point rule is the caster's for four turns.
        auto effect = NewSpellEffect(cast.ID(), 4);
        effect->Delta.HitPoints = TUnitStat{hp.Value, hp.Base, hp.Delta, int16_t(hp.Every - 1)};
        unit->AddEffect(effect.release());
        unit->Hero = 0;
        // Into the target group itself, whatever else stands on its cell.
        group->AddUnit(unit, true, true, true);
        group->RandomizeFrame();
        cast.TookEffect = true;
    }
    if (cast.TookEffect && cast.CasterGroup) cast.CasterGroup->UpdatePlayerFog();
}

}  // namespace

bool ApplySummonSpell(TMapCast& cast) {
    switch (cast.ID()) {
        case msSummonWolf: case msSummonPack: case msRaiseSkeleton: case msSummonGuardian: case msSummonSpirit:
            SummonCreature(cast);
            return true;
        case msDouble:
            CopyCaster(cast);
            return true;
        case msMirrorCompany:
            FillWithCopies(cast);
            return true;
        default:
            return false;
    }
}

}  // namespace GameData
