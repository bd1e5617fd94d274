// The scenario's two rhythms: the tick, 100 times a second, and the new day; with the dead units
// that become corpses and the two cell layers rebuilt after changes.
#include <algorithm>
#include <vector>

#include "world/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/rule_constants.h"
#include "definitions/spell_prototype.h"
#include "engine/sprite.h"
#include "platform/random.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "services/game_clock.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

constexpr int32_t kBackgroundSoundPeriod = 2000;  // milliseconds of game time
constexpr int32_t kBackgroundSoundChance = 5;      // one in five at each period

// A natural corpse for a unit that died in a group, at the group's position.
TNaturalCorpse* MakeCorpse(TScenario& scenario, const TUnit& unit, const TGroup& group) {
    const int facing = group.Facing < kDirectionCount ? group.Facing : 0;
    const int32_t spriteID = unit.Prototype ? unit.Prototype->Sprites[ussMapDying][facing] : 0;
    int32_t days = -1;
    if (!unit.KilledByScript)
        days = std::max<int32_t>(0, Platform::RandomNext() % 4 + RuleConstant(Data2::rcCorpseLifetime) - 2);
    auto* corpse = new TNaturalCorpse(&scenario);
    try {
        corpse->Setup(spriteID, 0, days, kCorpseDrawLayer, group.Y, group.X);
        // The last frame of the dying animation: the unit as it lies.
        if (corpse->Sprite) corpse->Frame = std::max(0, corpse->Sprite->DrawableFrames() - 1);
    } catch (...) {
        delete corpse;
        throw;
    }
    return corpse;
}

}  // namespace

void TScenario::Tick() {
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    ++TickCounter;
    // The count is read again before each step: objects may join or leave the list meanwhile.
    for (int i = 0; i < Objects.Count(); ++i) Objects[i]->Tick();

    NoAnimationRunning = true;
    for (int i = Objects.Count() - 1; i >= 0; --i) {
        if (Objects[i]->Kind != kMapObjectAnimation) continue;
        if (static_cast<TAnimation*>(Objects[i])->Finished)
            RemoveObject(i, false);
        else
            NoAnimationRunning = false;
    }

    if (CastingSpell) {
        CastingSpell->Step();
        if (CastingSpell->Hit) {
            // The caster's slot in the active group; -1 when the caster is no longer there.
            TPlayer* current = GetCurrentPlayer();
            TGroup* group = current ? current->GetActiveGroup() : nullptr;
            const TUnit* caster = Units.FindByID(CastingSpell->CasterID);
            const int slot = group && caster ? UnitSlotByID(group, caster) : -1;
            ApplySpell(slot, CastingSpell->Prototype ? CastingSpell->Prototype->ID : 0, CastingSpell->TargetColumn,
                       CastingSpell->TargetRow);
        }
    }

    if (DeadUnitsPending) {
        bool dying = false;
        for (TMapObject* object : Objects) {
            if (object->Kind != kMapObjectGroup) continue;
            const TGroup* group = static_cast<const TGroup*>(object);
            if (group->Command == kGroupCommandDie || group->State == kGroupDying) dying = true;
        }
        if (!dying) {
            RemoveDeadUnits();
            DeadUnitsPending = false;
        }
    }

    if (CastingSpell && CastingSpell->Finished && !DeadUnitsPending) {
        delete CastingSpell;
        CastingSpell = nullptr;
        if (TPlayer* current = GetCurrentPlayer()) current->PostResult(arDone);
    }

    for (TMapObject* object : PendingObjects) AddObject(object);
    PendingObjects.Clear();

    StepRain();
    StepSnow();
    StepSand();

    // Now and then one of the map's background sounds, at a random volume below the setting.
    if (Main::GameTime() % kBackgroundSoundPeriod == 0 && Platform::RandomNext() % kBackgroundSoundChance == 0 &&
        !FightRunning && !CityScreenOpen && BackgroundSounds.Count() > 0) {
        const int32_t sfx = Main::GameSettings.SFXVolume;
        const int32_t volume = sfx > 0 ? Platform::RandomNext() % sfx : 0;
        const int32_t soundID = BackgroundSounds[Platform::RandomNext() % BackgroundSounds.Count()];
        PlayEffectSound(soundID, volume);
    }

    UpdateWeatherSound();
    StepScroll();
}

void TScenario::NewDay() {
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    ++Day;
    for (int i = Objects.Count() - 1; i >= 0; --i) {
        if (Objects[i]->Kind != kMapObjectNaturalCorpse) continue;
        TNaturalCorpse* corpse = static_cast<TNaturalCorpse*>(Objects[i]);
        // A corpse made with no days left goes at the next day; one of -1 stays for good.
        if (corpse->DaysLeft > 0) --corpse->DaysLeft;
        if (corpse->DaysLeft == 0) RemoveObject(i, false);
    }
    LastDrawFlags = 0;
}

void TScenario::CheckDeadUnits() {
    bool any = false;
    for (TMapObject* object : Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        TGroup* group = static_cast<TGroup*>(object);
        for (TUnit* unit : group->Units)
            if (unit && unit->IsDead()) {
                group->Command = kGroupCommandDie;
                any = true;
                break;
            }
    }
    if (any) DeadUnitsPending = true;
}

void TScenario::RemoveDeadUnits() {
    std::vector<TNaturalCorpse*> corpses;
    try {
        for (int i = Objects.Count() - 1; i >= 0; --i) {
            if (i >= Objects.Count()) continue;
            TMapObject* object = Objects[i];
            if (object->Kind == kMapObjectGroup) {
                TGroup* group = static_cast<TGroup*>(object);
                if (group->IsDead()) {
                    for (TUnit* unit : group->Units)
                        if (unit) corpses.push_back(MakeCorpse(*this, *unit, *group));
                    for (TPlayer* player : Players)
                        if (player->SelectedObject == group) player->SelectObject(nullptr);
                    // The group is gone after its removal: its player is read first.
                    const int32_t playerIndex = group->PlayerIndex;
                    RemoveObject(i, false);
                    UpdatePlayerFogAt(playerIndex);
                    continue;
                }
                bool removed = false;
                for (int slot = kGroupSlots - 1; slot >= 0; --slot) {
                    TUnit* unit = group->Units[slot];
                    if (!unit || !unit->IsDead()) continue;
                    corpses.push_back(MakeCorpse(*this, *unit, *group));
                    RemoveUnit(unit, true, false);
                    removed = true;
                }
                if (removed) group->UpdatePlayerFog();
            } else if (object->Kind == kMapObjectCity) {
                // Units that die in a city leave no corpse.
                TCity* city = static_cast<TCity*>(object);
                std::vector<TUnit*> dead;
                for (int slot = city->DefenderSlots.Count() - 1; slot >= 0; --slot)
                    if (TUnit* unit = city->DefenderSlots[slot]; unit && unit->IsDead()) dead.push_back(unit);
                for (int k = city->UnitsInside.Count() - 1; k >= 0; --k)
                    if (city->UnitsInside[k]->IsDead()) dead.push_back(city->UnitsInside[k]);
                for (TUnit* unit : dead) RemoveUnit(unit, true, false);
            }
        }
        // Whatever dead units are left (in a city's standing group, among units for hire, in
        // the reserve) leave the lists that hold them before they are destroyed.
        for (int i = Units.Count() - 1; i >= 0; --i)
            if (i < Units.Count() && Units[i]->IsDead()) RemoveUnit(Units[i], true, false);
    } catch (...) {
        for (TNaturalCorpse* corpse : corpses) delete corpse;
        throw;
    }
    for (size_t i = 0; i < corpses.size(); ++i) {
        try {
            AddObject(corpses[i]);
        } catch (...) {
            for (size_t k = i; k < corpses.size(); ++k) delete corpses[k];
            throw;
        }
    }
}

void TScenario::RebuildTerrain() {
    Heights = SavedHeights;
    Costs = SavedCosts;
    for (TMapObject* object : Objects) object->ApplyToMap();
}

void TScenario::RebuildOccupancy() {
    TPlayer* current = GetCurrentPlayer();
    if (!current) return;
    std::fill(Occupancy.begin(), Occupancy.end(), nullptr);
    for (TMapObject* object : Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        TGroup* group = static_cast<TGroup*>(object);
        if (current->GetRelationToGroup(group) == kRelationSelf || group->SeenMark) group->StampOccupancy();
    }
}

int TScenario::UnitSlotByID(const TGroup* group, const TUnit* unit) const {
    if (!group || !unit) return -1;
    for (int slot = 0; slot < kGroupSlots; ++slot)
        if (group->Units[slot] && group->Units[slot]->ID == unit->ID) return slot;
    return -1;
}

}  // namespace GameData
