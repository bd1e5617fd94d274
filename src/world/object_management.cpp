// The scenario's lists of map objects, units and reserve units kept consistent: adding, moving,
// finding and removing objects in draw order, registering and placing units, repairing who
// holds whom after a load, and the fog refreshes and spell notices that follow such changes.
#include "world/spell.h"
#include "platform/exceptions.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// The spell that is castable anywhere, whatever the range.
constexpr int32_t kSpellCastAnywhere = 33;

// Orders a unit against a bare ID for the search in RegisterUnit. Comparing instead of subtracting
// keeps the sign right for IDs far apart, where a difference could overflow.
int CompareUnitID(const TUnit* unit, int32_t id) { return unit->ID < id ? -1 : unit->ID > id ? 1 : 0; }

// An unfolding or standing camp covers the 3 x 3 cells around its own: a camp at (10, 10) covers
// (9, 9) to (11, 11). In other states a group covers just the cell it stands in.
bool CoversCell(const TGroup* group, int32_t column, int32_t row) {
    int32_t dc = group->X / kCellSize - column, dr = group->Y / kCellSize - row;
    if (group->DeploymentState == kDeploymentUnfolding || group->DeploymentState == kDeploymentCamp)
        return dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1;
    return dc == 0 && dr == 0;
}

}  // namespace

// Gives the object a fresh ID even if it already had one, so IDs noted before the call no longer
// find it.
void TScenario::AddObject(TMapObject* object) {
    object->ID = NewID();
    object->Scenario = this;
    Objects.AddSorted(object, CompareDrawOrder);
    // The range fills and path searches read Occupancy and not Objects, so it has to be rebuilt
    // after the list changes or they would see groups where none stand.
    RebuildOccupancy();
}

// Only queues the object: it gets no ID, scenario or place in Objects here, so the finders do not
// return it yet.
void TScenario::AddObjectDeferred(TMapObject* object) { PendingObjects.Add(object); }

// Frees the object, so the caller's pointer and any index at or after this one are stale
// afterwards. The units go first, while their holder still exists and is still in the list.
void TScenario::RemoveObject(int index, bool notify) {
    TMapObject* object = Objects[index];
    // Noted now because the object is already deleted when the fog is refreshed. It stays -1 for
    // kinds other than groups and cities, and then no fog is touched.
    int32_t fogPlayer = -1;
    if (object->Kind == kMapObjectGroup) {
        TGroup* group = static_cast<TGroup*>(object);
        group->RemoveAllUnits(notify);
        fogPlayer = group->PlayerIndex;
    } else if (object->Kind == kMapObjectCity) {
        TCity* city = static_cast<TCity*>(object);
        city->RemoveAllUnits(notify);
        fogPlayer = city->Owner;
    }
    // Nothing may point at the object once it is gone: selections and the targets of walks.
    for (TPlayer* player : Players)
        if (player->SelectedObject == object) player->SelectedObject = nullptr;
    for (TMapObject* other : Objects)
        if (other->Kind == kMapObjectGroup) {
            TGroup* group = static_cast<TGroup*>(other);
            if (group->TargetGroup == object) group->TargetGroup = nullptr;
            if (group->TargetLocation == object) group->TargetLocation = nullptr;
        }
    // Off the list before the fog is refreshed, so that a removed group gives no sight.
    Objects.Extract(index);
    delete object;
    LastDrawFlags = 0;
    RebuildOccupancy();
    if (fogPlayer >= 0) UpdatePlayerFogAt(fogPlayer);
}

// An object that is not in the list is neither removed nor freed.
void TScenario::DeleteObject(TMapObject* object, bool notify) {
    int index = Objects.IndexOf(object);
    if (index >= 0) RemoveObject(index, notify);
}

// Changes the place and restores draw order by swapping the object past its neighbours. The rest
// of the list is already in order, so at most one of the two loops moves anything. The object may
// end at another index, so the caller must not go on using the one it passed.
void TScenario::MoveObject(int index, int32_t x, int32_t y) {
    TMapObject* object = Objects[index];
    object->X = static_cast<int16_t>(x);
    object->Y = static_cast<int16_t>(y);
    while (index > 0 && CompareDrawOrder(Objects[index], Objects[index - 1]) < 0) {
        Objects.Exchange(index, index - 1);
        --index;
    }
    while (index < Objects.Count() - 1 && CompareDrawOrder(Objects[index], Objects[index + 1]) > 0) {
        Objects.Exchange(index, index + 1);
        ++index;
    }
    RebuildOccupancy();
}

// Walks the whole list because it is sorted by draw order and not by ID.
TMapObject* TScenario::FindObjectByID(int32_t id) const {
    for (TMapObject* object : Objects)
        if (object->ID == id) return object;
    return nullptr;
}

namespace {

// The test of the kind is what makes the casts in the three callers valid: an ID that belongs to
// an object of another kind gives null.
TMapObject* FindKindByID(const Data::TObjectList<TMapObject>& objects, int16_t kind, int32_t id) {
    for (TMapObject* object : objects)
        if (object->Kind == kind && object->ID == id) return object;
    return nullptr;
}

}  // namespace

TGroup* TScenario::FindGroupByID(int32_t id) const {
    return static_cast<TGroup*>(FindKindByID(Objects, kMapObjectGroup, id));
}

TCity* TScenario::FindCityByID(int32_t id) const {
    return static_cast<TCity*>(FindKindByID(Objects, kMapObjectCity, id));
}

TBuilding* TScenario::FindBuildingByID(int32_t id) const {
    return static_cast<TBuilding*>(FindKindByID(Objects, kMapObjectBuilding, id));
}

namespace {

// Groups first, then buildings and cities, then anything; each pass from the top of the list.
template <typename Visible>
int HitObject(const Data::TObjectList<TMapObject>& objects, int32_t x, int32_t y, Visible visible) {
    // One pass over the list from its end, so that of several objects under the point the one
    // latest in draw order wins. It returns an index into the list, or -1.
    auto pass = [&](auto accept) {
        for (int i = objects.Count() - 1; i >= 0; --i) {
            const TMapObject* object = objects[i];
            if (accept(object) && visible(object) && object->HitTest(x, y)) return i;
        }
        return -1;
    };
    int index = pass([](const TMapObject* o) { return o->Kind == kMapObjectGroup; });
    if (index < 0)
        index = pass([](const TMapObject* o) { return o->Kind == kMapObjectBuilding || o->Kind == kMapObjectCity; });
    // Groups, buildings and cities have already missed by now, so only the remaining kinds can be
    // hit here.
    if (index < 0) index = pass([](const TMapObject*) { return true; });
    return index;
}

}  // namespace

int TScenario::ObjectAtPixel(int32_t x, int32_t y) const {
    return HitObject(Objects, x, y, [](const TMapObject*) { return true; });
}

int TScenario::ObjectAtCellCentre(int32_t column, int32_t row) const {
    return ObjectAtPixel(column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize / 2);
}

// Objects the viewing player cannot see are passed over instead of ending the search, so a visible
// object beneath a hidden one is still picked. Without a viewing player everything counts as
// visible.
int TScenario::PickObjectAt(int32_t x, int32_t y) const {
    const TPlayer* viewer = ViewingPlayer;
    return HitObject(Objects, x, y, [viewer](const TMapObject* o) { return !viewer || viewer->CanSee(o); });
}

// Looks only at the cell a group stands in. A camp at (10, 10) is found at (10, 10) but not at (9,
// 10), where FindGroupAt would return it.
TGroup* TScenario::GroupAtCell(int32_t column, int32_t row, const TGroup* excluded) const {
    for (int i = Objects.Count() - 1; i >= 0; --i) {
        TMapObject* object = Objects[i];
        if (object->Kind != kMapObjectGroup || object == excluded) continue;
        if (object->X / kCellSize == column && object->Y / kCellSize == row) return static_cast<TGroup*>(object);
    }
    return nullptr;
}

TGroup* TScenario::FindGroupAt(int32_t column, int32_t row, const TMapObject* excluded) const {
    for (int i = Objects.Count() - 1; i >= 0; --i) {
        TMapObject* object = Objects[i];
        if (object->Kind != kMapObjectGroup || object == excluded) continue;
        TGroup* group = static_cast<TGroup*>(object);
        if (CoversCell(group, column, row)) return group;
    }
    return nullptr;
}

// Free means on the map, passable, covered by no group or camp, and without a city or building at
// its centre. The map test comes first because CellIndex is used to read Costs.
bool TScenario::IsCellFree(int32_t column, int32_t row) const {
    if (!IsOnMap(column, row)) return false;
    if (Costs[CellIndex(column, row)] == kImpassableCost || FindGroupAt(column, row, nullptr)) return false;
    // A city or building can reach over cells other than its own, so it is looked for by hit test
    // and not by its coordinates. Other kinds of object leave the cell free.
    int index = ObjectAtCellCentre(column, row);
    if (index < 0) return true;
    int16_t kind = Objects[index]->Kind;
    return kind != kMapObjectCity && kind != kMapObjectBuilding;
}

// Units stays sorted by ID: the search yields either a match or the index at which to insert. A
// duplicate ID throws before the insertion, so the list is unchanged. With newID the unit's former
// ID is overwritten first.
void TScenario::RegisterUnit(TUnit* unit, bool newID) {
    if (newID) unit->ID = NewID();
    int index;
    if (Units.List().Find(unit->ID, CompareUnitID, index))
        throw Platform::Exception("Object with given ID is already in list (" + std::to_string(unit->ID) + ").");
    Units.List().Insert(unit, index);
}

// Leaves the reserve list first, so that no entry for the unit stays behind there once it is
// deleted from Units.
void TScenario::DeleteUnitAt(int index) {
    TUnit* unit = Units[index];
    int reserve = ReserveUnits.IndexOf(unit);
    if (reserve >= 0) ReserveUnits.Extract(reserve);
    Units.List().Delete(index);
}

void TScenario::DeleteUnit(TUnit* unit) {
    int index = Units.List().IndexOf(unit);
    if (index >= 0) DeleteUnitAt(index);
}

// Takes the unit off the list without freeing it, which leaves it to the caller. The reserve list
// is not touched; DetachReserveUnit clears both lists but leaves Owner as it is.
void TScenario::DetachUnit(TUnit* unit) {
    int index = Units.List().IndexOf(unit);
    if (index >= 0) Units.List().Extract(index);
    unit->Owner = nullptr;
}

void TScenario::DetachReserveUnit(TUnit* unit) {
    int reserve = ReserveUnits.IndexOf(unit);
    if (reserve >= 0) ReserveUnits.Extract(reserve);
    int index = Units.List().IndexOf(unit);
    if (index >= 0) Units.List().Extract(index);
}

// The unit joins a group under the point, enters a city there, or gets a new group of its own.
// playerIndex is used only for the new group: a unit that joins a group comes under that group's
// player. Room in the group is not tested here, so callers ask CanPlaceUnitAt beforehand.
void TScenario::PlaceUnit(TUnit* unit, int32_t x, int32_t y, int32_t playerIndex, bool registerUnit, bool newID,
                          bool notify) {
    int index = ObjectAtPixel(x, y);
    TMapObject* object = index >= 0 ? Objects[index] : nullptr;
    if (object && object->Kind == kMapObjectGroup) {
        TGroup* group = static_cast<TGroup*>(object);
        group->AddUnit(unit, registerUnit, newID, notify);
        group->RandomizeFrame();
        return;
    }
    if (object && object->Kind == kMapObjectCity) {
        unit->OwnerIndex = kNoPlayer;
        static_cast<TCity*>(object)->AddUnit(unit, registerUnit, newID, notify);
        return;
    }
    auto* group = new TGroup(this);
    // Snapped only after the hit test, which uses the exact point given.
    SnapToCellCentre(x, y);
    group->X = static_cast<int16_t>(x);
    group->Y = static_cast<int16_t>(y);
    group->PlayerIndex = static_cast<uint8_t>(playerIndex);
    try {
        AddObject(group);
    } catch (...) {
        // AddObject may fail before or after the group entered the list, so the list is searched.
        // The group must come off it before it is freed.
        int at = Objects.IndexOf(group);
        if (at >= 0) Objects.Extract(at);
        delete group;
        throw Platform::Exception("Error placing unit!");
    }
    try {
        group->AddUnit(unit, registerUnit, newID, notify);
        group->RandomizeFrame();
    } catch (...) {
        // The group is in the list by now, so it goes through DeleteObject, which also clears
        // references to it and rebuilds the occupancy.
        DeleteObject(group, false);
        throw Platform::Exception("Error placing unit!");
    }
}

// Removes a unit wherever it is held, going by its Owner, which therefore has to be right. A unit
// without a group or city as owner is treated as a reserve unit; unless deleteUnit is set it then
// stays in Units.
void TScenario::RemoveUnit(TUnit* unit, bool deleteUnit, bool notify) {
    TMapObject* owner = unit->Owner;
    if (owner && owner->Kind == kMapObjectGroup) {
        TGroup* group = static_cast<TGroup*>(owner);
        // Asked before the removal, because the test reads the unit's Owner and the unit may be
        // gone afterwards.
        bool standing = IsCityGroupUnit(unit);
        group->RemoveUnitByPointer(unit, deleteUnit, notify);
        // An emptied group is deleted with its last unit, except a city's standing group, which
        // the city itself owns and keeps even when empty.
        if (group->GetUnitCount() > 0 || standing) return;
        DeleteObject(group, false);
        return;
    }
    if (owner && owner->Kind == kMapObjectCity) {
        static_cast<TCity*>(owner)->RemoveUnit(unit, deleteUnit, notify);
        return;
    }
    int reserve = ReserveUnits.IndexOf(unit);
    if (reserve >= 0) ReserveUnits.Extract(reserve);
    if (deleteUnit) DeleteUnit(unit);
}

bool TScenario::IsCityGroupUnit(const TUnit* unit) const {
    if (!unit->Owner || unit->Owner->Kind != kMapObjectGroup) return false;
    for (const TMapObject* object : Objects)
        if (object->Kind == kMapObjectCity && static_cast<const TCity*>(object)->StandingGroup.get() == unit->Owner)
            return true;
    return false;
}

// Leaves each unit with one holder. For every unit the objects are walked from the end of the
// list, and the first place found keeps it; entries found later are removed without deleting the
// unit. A unit in a city and in a group later in the list stays in the group. The reserve list
// comes last, so it keeps only units held nowhere else. Returns whether anything was changed.
bool TScenario::RepairOwnership() {
    bool changed = false;
    for (int u = 0; u < Units.Count(); ++u) {
        TUnit* unit = Units[u];
        TMapObject* holder = nullptr;
        bool found = false;
        // True for the first place that holds the unit, false for each further one, whose entry
        // the caller then removes.
        auto claim = [&](TMapObject* place) {
            if (found) return false;
            found = true;
            holder = place;
            return true;
        };
        for (int i = Objects.Count() - 1; i >= 0; --i) {
            // The loop's body can remove objects, so the index is checked against the present
            // count before it is used.
            if (i >= Objects.Count()) continue;
            TMapObject* object = Objects[i];
            if (object->Kind == kMapObjectGroup) {
                TGroup* group = static_cast<TGroup*>(object);
                // Counted down, so that removing an entry does not shift those still to be
                // visited.
                for (int slot = group->GetUnitCount() - 1; slot >= 0; --slot)
                    if (group->Units[slot] == unit && !claim(group)) {
                        group->RemoveUnit(slot, false, false);
                        changed = true;
                    }
                // Empty groups are dropped along the way, whichever unit is being looked at. The
                // holder cannot be among them, since it still has the unit it claimed.
                if (group->GetUnitCount() == 0) {
                    RemoveObject(i, true);
                    changed = true;
                }
            } else if (object->Kind == kMapObjectCity) {
                TCity* city = static_cast<TCity*>(object);
                for (int k = city->UnitsInside.Count() - 1; k >= 0; --k)
                    if (city->UnitsInside[k] == unit && !claim(city)) {
                        city->RemoveUnitInsideAt(k, false, false);
                        changed = true;
                    }
                for (int k = city->DefenderSlots.Count() - 1; k >= 0; --k)
                    if (city->DefenderSlots[k] == unit && !claim(city)) {
                        city->ClearDefenderSlot(k, false, false);
                        changed = true;
                    }
                for (int k = city->UnitsForHire.Count() - 1; k >= 0; --k)
                    if (city->UnitsForHire[k] == unit && !claim(city)) {
                        city->RemoveUnitForHireAt(k, false, false);
                        changed = true;
                    }
            }
        }
        for (int k = ReserveUnits.Count() - 1; k >= 0; --k)
            if (ReserveUnits[k] == unit && !claim(nullptr)) {
                ReserveUnits.Extract(k);
                changed = true;
            }
        // Null for a reserve unit and for one that no place holds.
        unit->Owner = holder;
    }
    // Of several units with one ID only the one FindByID returns survives. This must follow the
    // first loop, because RemoveUnit finds the place to clear through Owner.
    for (int u = Units.Count() - 1; u >= 0; --u) {
        if (u >= Units.Count()) continue;
        TUnit* unit = Units[u];
        if (Units.FindByID(unit->ID) != unit) {
            RemoveUnit(unit, true, true);
            changed = true;
        }
    }
    return changed;
}

namespace {

// Sight sources are gathered just for this refresh and dropped at its end, so Recompute works from
// where things stand now. Discoveries are updated only for the player whose turn it is.
void RefreshFog(TScenario& scenario, TPlayer& player) {
    player.Fog->GatherSightSources();
    player.Fog->Recompute();
    if (&player == scenario.GetCurrentPlayer()) player.UpdateDiscoveries(true);
    player.RecordSeenPrototypes();
    player.Fog->DrawMinimap();
    player.Fog->DropSightSources();
}

}  // namespace

// Refreshes the player and then those it counts as friends. This goes one step only: friends of a
// friend are not refreshed through it.
void TScenario::UpdatePlayerFog(TPlayer* player) {
    if (!player) return;
    RefreshFog(*this, *player);
    for (TPlayer* other : Players)
        if (other != player && player->GetRelation(other) == kRelationFriend) RefreshFog(*this, *other);
}

void TScenario::UpdatePlayerFogAt(int32_t playerIndex) {
    if (playerIndex >= 0 && playerIndex < Players.Count()) UpdatePlayerFog(Players[playerIndex]);
}

void TScenario::UpdateAllFog() {
    for (TPlayer* player : Players) RefreshFog(*this, *player);
}

// Unlike UpdateAllFog this clears the cells first, so what was uncovered before is lost, and it
// updates neither discoveries nor seen prototypes.
void TScenario::ResetFog() {
    for (TPlayer* player : Players) {
        player->Fog->ResetCells();
        player->Fog->GatherSightSources();
        player->Fog->Recompute();
        player->Fog->DrawMinimap();
        player->Fog->DropSightSources();
    }
}

// Tells each player who sees at least one cell of a square around the centre. A radius of 2 around
// (10, 10) searches (8, 8) to (12, 12), less what lies off the map. The notice carries column and
// row, which may differ from the centre searched.
void TScenario::NotifyNearbyPlayers(int32_t radius, int32_t parameter, int32_t unitID, int32_t column, int32_t row,
                                    int32_t centreColumn, int32_t centreRow) {
    for (TPlayer* player : Players) {
        bool sees = false;
        for (int32_t r = centreRow - radius; r <= centreRow + radius && !sees; ++r)
            for (int32_t c = centreColumn - radius; c <= centreColumn + radius && !sees; ++c)
                sees = IsOnMap(c, r) && player->Fog->GetCell(c, r, 0) == 2;
        if (!sees) continue;
        player->AddNotification(new TNotification{nkSpellSeen, static_cast<int16_t>(column),
                                                  static_cast<int16_t>(row), unitID, parameter});
    }
}

// The caster is the unit in the given slot of the current player's active group. Caster, spell and
// range are settled first; after that one matching target flag is enough.
bool TScenario::CanCastMapSpell(int32_t slot, int32_t spellID, int32_t column, int32_t row) const {
    TPlayer* current = GetCurrentPlayer();
    TGroup* group = current ? current->GetActiveGroup() : nullptr;
    if (!group || slot < 0 || slot >= group->GetUnitCount()) return false;
    TUnit* caster = group->Units[slot];
    const TSpellPrototype* spell = FindSpellPrototype(spellID);
    if (!caster || !spell || !caster->CanCastSpell(*spell)) return false;
    if (spellID == kSpellCastAnywhere) return true;
    int32_t ownColumn = group->X / kCellSize, ownRow = group->Y / kCellSize;
    int32_t dc = column - ownColumn, dr = row - ownRow;
    // The straight-line distance against LEVEL + 2, compared in squares so that no rounding decides.
    int32_t reach = caster->Stats.Level + 2;
    // A negative reach is refused on its own, since squaring would turn it positive.
    if (reach < 0 || dc * dc + dr * dr > reach * reach) return false;
    // Only a group standing in this very cell is a target, so the outer cells of a camp do not
    // count as the camp. IsCellFree below does count them as taken.
    const TGroup* target = GroupAtCell(column, row, nullptr);
    const TPlayer* owner = group->GetPlayer();
    int32_t relation = target && owner ? owner->GetRelationToGroup(target) : kRelationNone;
    int32_t flags = spell->Targets;
    if ((flags & stgFriends) && target && (relation == kRelationSelf || relation == kRelationFriend)) return true;
    // Enemies and neutrals must also carry SeenMark; the player's own and friendly groups need
    // not.
    if ((flags & stgEnemies) && target && relation == kRelationEnemy && target->SeenMark) return true;
    if ((flags & stgNeutrals) && target && relation == kRelationNeutral && target->SeenMark) return true;
    if (flags & stgAnyCell) return true;
    if ((flags & stgCaster) && column == ownColumn && row == ownRow) return true;
    if ((flags & stgEmptyCell) && IsCellFree(column, row)) return true;
    return false;
}

}  // namespace GameData
