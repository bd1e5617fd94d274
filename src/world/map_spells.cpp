// The frame of every map spell: who casts it on what, the effect of its number, and what follows
// whatever the effect did: the caster's experience and kill rewards, the failure sound, the
// players that saw it, the dead and the mover's range.
#include "world/map_spells.h"

#include <algorithm>

#include "world/map_spell_kinds.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "world/rule_helpers.h"
#include "world/unit_globals.h"
#include "world/world_constants.h"

namespace GameData {

namespace {

// The interface sound that answers a spell without effect.
constexpr int kSpellFailedSound = 3;

// How far around the target other players must see to be told of the cast; -1: nobody is told.
int32_t NotifyRadius(int32_t id) {
    switch (id) {
        case msBlindness: case msFog: case msTeleport: case msClairvoyance: case msDomination: case msShadowCloak:
            return -1;
        case msWaveOfCourage: case msEarthquake: case msStorm: case msHail: case msTremors: case msFireWall:
            return 2;
        case msHolyGround: case msFarsight: case msBattleSong:
            return 1;
        default:
            return 0;
    }
}

void GrantRewards(TMapCast& cast) {
    TUnit& c = cast.Caster;
    c.GainExperience(cast.Spell.CastExperience, cast.Spell.Level);
    c.GainExperience(RuleConstant(Data2::rcDamageExperience) * cast.DamageTotal, cast.Spell.Level);
    TPlayer* own = c.GetPlayer();
    if (!own) return;
    for (TMapObject* object : cast.Scenario.Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        auto* group = static_cast<TGroup*>(object);
        if (own->GetRelationToGroup(group) != kRelationEnemy) continue;
        for (TUnit* victim : TGroupUnits(group)) {
            if (!victim->IsDead()) continue;
            const TUnitStats& v = victim->Stats;
            // The kill experience that the victim's own block names (the reserved pair).
            c.GainExperience(v.Reserved2 * (v.Level - 1) + v.Reserved1, v.Level);
            c.GainKillMorale(*victim);
            victim->DemoralizeGroupMates();
        }
    }
}

void PlayFailure(TScenario& scenario, const TGroup* casterGroup) {
    if (!scenario.ViewingPlayer || !casterGroup || !scenario.ViewingPlayer->CanSee(casterGroup)) return;
    Data2::TGlobalData* g = Data2::GlobalData;
    PlaySound(g ? g->Sounds[kSpellFailedSound] : nullptr, Main::GameSettings.SFXVolume);
}

}  // namespace

int64_t DefinitionType(const TUnit& unit) { return unit.Prototype ? unit.Prototype->UnitType : unit.UnitType; }

int32_t RandomBelow(Base::TRandomState& state, int32_t m) { return m < 1 ? 0 : Base::NextRandom(state) % m; }

bool CasterContest(const TUnit& caster, int32_t a, const TUnit& unit, int32_t b) {
    return RandomContest(ScaleByDifficulty(caster.GetPlayer(), a), ScaleByDifficulty(unit.GetPlayer(), b));
}

bool CasterEstimate(const TUnit& caster, int32_t a, const TUnit& unit, int32_t b) {
    return IsRatioAboveOne(ScaleByDifficulty(caster.GetPlayer(), a), ScaleByDifficulty(unit.GetPlayer(), b));
}

std::unique_ptr<TAfterEffect> NewSpellEffect(int32_t spellID, int32_t turns) {
    auto effect = std::make_unique<TAfterEffect>();
    effect->EffectID = spellID;
    effect->TurnsLeft = turns;
    return effect;
}

TGroupUnits::TGroupUnits(const TGroup* group) {
    if (!group) return;
    for (TUnit* unit : group->Units)
        if (unit) Units[Count++] = unit;
}

int ValidateMapSpellCast(const TScenario& scenario, int32_t casterID, int32_t spellID, int32_t column, int32_t row) {
    if (spellID < kFirstMapSpell || spellID > kLastMapSpell || !scenario.IsOnMap(column, row)) return -1;
    if (scenario.CastingSpell) return -1;
    TPlayer* current = scenario.GetCurrentPlayer();
    TGroup* group = current ? current->GetActiveGroup() : nullptr;
    if (!group || group->Spell || group->PreparationThread || group->Command == kGroupCommandCast) return -1;
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    if (!spell || spell->Category != scMap) return -1;
    TUnit* caster = group->FindUnitByID(casterID);
    int slot = caster ? scenario.UnitSlotByID(group, caster) : -1;
    if (slot < 0 || !scenario.CanCastMapSpell(slot, spellID, column, row)) return -1;
    return slot;
}

void TScenario::ApplySpell(int32_t casterSlot, int32_t spellID, int32_t column, int32_t row) {
    TPlayer* current = GetCurrentPlayer();
    TGroup* group = current ? current->GetActiveGroup() : nullptr;
    if (!group || casterSlot < 0 || casterSlot >= kGroupSlots || !group->Units[casterSlot]) return;
    TUnit& caster = *group->Units[casterSlot];
    // The caster's own group: the standing group of a city has no cell of its own on the map.
    TGroup* casterGroup = caster.GetGroup();

    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    bool tookEffect = false;
    if (spell) {
        TMapCast cast{*this, caster, casterGroup, GroupAtCell(column, row, nullptr), *spell,
                      column, row, caster.Stats.Level, spell->Params};
        ApplyDamageSpell(cast) || ApplyRestorationSpell(cast) || ApplyTimedSpell(cast) || ApplyAreaSpell(cast) ||
            ApplySummonSpell(cast) || ApplyMapChangingSpell(cast);
        tookEffect = cast.TookEffect;
        if (tookEffect) GrantRewards(cast);
    }
    if (!tookEffect) PlayFailure(*this, casterGroup);

    if (int32_t radius = NotifyRadius(spellID); radius >= 0) {
        const TGroup* from = casterGroup ? casterGroup : group;
        NotifyNearbyPlayers(radius, spellID, caster.ID, from->X / kCellSize, from->Y / kCellSize, column, row);
    }
    CheckDeadUnits();
    if (TGroup* selected = current->GetSelectedGroup())
        ComputeRange(selected->X / kCellSize, selected->Y / kCellSize, selected);
}

}  // namespace GameData
