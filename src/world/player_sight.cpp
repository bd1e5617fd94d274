// A player's selection on the map, its picture, whether it is present in a city, which cells it
// sees, and the kinds of units it has met (the bestiary).
#include "engine/sprite_list.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

void TPlayer::SelectObject(TMapObject* object) {
    if (object != SelectedObject) {
        if (SelectedObject) SelectedObject->Deselect();
        SelectedObject = object;
        if (object) object->Select();
    }
    // Also when nothing changed: the map window shows where the selected group may go.
    if (TGroup* group = GetSelectedGroup()) Scenario->ComputeRange(group->Column(), group->Row(), group);
}

void TPlayer::UpdateFog() { Scenario->UpdatePlayerFog(this); }

Gfx::TSprite* TPlayer::GetPictureSprite() const {
    // Drawn from paint code, where an unknown key must not raise: no picture instead.
    return Scenario && Scenario->PlayerSprites ? Scenario->PlayerSprites->TryGetLoaded(uint32_t(PictureKey))
                                               : nullptr;
}

bool TPlayer::IsPresentInCity(const TCity* city) const {
    if (!city) return false;
    int32_t relation = GetRelationToCity(city);
    if (relation == kRelationSelf || relation == kRelationFriend) return true;
    for (const TUnit* unit : city->StandingGroup->Units)
        if (unit && city->GetUnitOwner(unit) == this) return true;
    for (const TUnit* unit : city->UnitsInside)
        if (city->GetUnitOwner(unit) == this) return true;
    return false;
}

bool TPlayer::IsCellVisible(int32_t column, int32_t row) const {
    return Fog && Fog->GetCell(column, row, kFogUnexplored) == kFogVisible;
}

void TPlayer::AddSeenPrototype(const TUnit* unit) {
    if (!unit || !unit->Prototype) return;
    int32_t id = unit->Prototype->ID;
    if (SeenPrototypes.IndexOf(id) < 0) SeenPrototypes.Add(id);
}

void TPlayer::RecordSeenPrototypes() {
    if (Controller != kControllerHuman) return;
    for (const TUnit* unit : Scenario->Units) {
        const TMapObject* owner = unit->Owner;
        if (!owner) continue;  // off the map
        if (owner->Kind == kMapObjectGroup || owner->Kind == kMapObjectCity)
            if (CanSee(owner)) AddSeenPrototype(unit);
    }
}

}  // namespace GameData
