// How the AI's records find what they stand for in the world: the game unit behind an AI unit,
// the object behind a target, their cells and what the player may see of them.
#include "ai/ai_handler.h"
#include "ai/ai_model.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/rule_helpers.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

// Resolves the IDs kept by AI units and targets into live game objects through the handler's
// scenario, and works out their cells, visibility and hostility for the handler's player. No
// object pointer is stored here: the getters look the ID up again, and a missing handler, scenario
// or object comes back as null. A target's kind decides how its ID is read, so the kind has to be
// set before the ID is resolved or validated. Valid and the stored cell are snapshots, refreshed
// by Validate and UpdateCell.
int32_t GroupColumn(const TGroup* group) { return group ? group->X / kCellSize : 0; }
int32_t GroupRow(const TGroup* group) { return group ? group->Y / kCellSize : 0; }

// The first entry cell stands for the city where it has one; otherwise its position is divided
// down to a cell. A null city yields 0,0, which looks like a real cell, so a caller that must tell
// the two apart has to test the city first.
void CityCell(const TCity* city, int32_t& column, int32_t& row) {
    column = row = 0;
    if (!city) return;
    if (city->EntryCells && city->EntryCells->Cells.Count() > 0) {
        column = city->EntryCells->Cells[0].Column;
        row = city->EntryCells->Cells[0].Row;
        return;
    }
    column = city->X / kCellSize;
    row = city->Y / kCellSize;
}

namespace {

// A group takes precedence over a city. A unit with neither, or no unit, yields 0,0 just as
// CityCell does for no city.
void CellOfUnit(const TUnit* unit, int32_t& column, int32_t& row) {
    column = row = 0;
    if (!unit) return;
    if (TGroup* group = unit->GetGroup()) {
        column = GroupColumn(group);
        row = GroupRow(group);
    } else if (TCity* city = unit->GetCity()) {
        CityCell(city, column, row);
    }
}

}  // namespace

// AI unit.

TUnit* TAIUnit::GetUnit() const {
    // A retired unit resolves to null even if its ID could still be found, so the queries built on
    // GetUnit treat it as gone.
    if (Retired || !Handler || !Handler->Scenario) return nullptr;
    return Handler->Scenario->Units.FindByID(UnitID());
}

// Valid is a latch: once a check has failed, later calls return false without another lookup.
bool TAIUnit::IsValid() {
    if (!Valid) return false;
    TUnit* unit = GetUnit();
    Valid = unit && !unit->IsDead();
    return Valid;
}

bool TAIUnit::IsPlaced() const {
    TUnit* unit = GetUnit();
    return unit && (unit->GetGroup() || unit->GetCity());
}

TGroup* TAIUnit::GetGroup() const {
    TUnit* unit = GetUnit();
    return unit ? unit->GetGroup() : nullptr;
}

TCity* TAIUnit::GetCity() const {
    TUnit* unit = GetUnit();
    return unit ? unit->GetCity() : nullptr;
}

void TAIUnit::GetCell(int32_t& column, int32_t& row) const { CellOfUnit(GetUnit(), column, row); }

int32_t TAIUnit::PathCostTo(int32_t column, int32_t row) const {
    int32_t c, r;
    GetCell(c, r);
    return Handler->PathCost(c, r, column, row);
}

int32_t TAIUnit::PathCostTo(const TAIUnit* other) const {
    // An unplaced unit's cell would read 0,0 and the cost would be measured to the map's corner,
    // so a flat 1000 is returned instead.
    if (!other || !other->IsPlaced()) return 1000;
    int32_t c, r;
    other->GetCell(c, r);
    return PathCostTo(c, r);
}

bool TAIUnit::IsForHire() const {
    TUnit* unit = GetUnit();
    TCity* city = unit ? unit->GetCity() : nullptr;
    return city && city->IsUnitForHire(unit);
}

bool TAIUnit::IsInCityWithoutScreen() const {
    TUnit* unit = GetUnit();
    return unit && unit->IsInCityWithoutScreen();
}

// IsValid runs first and may clear Valid as a side effect, which is why this method isn't const.
bool TAIUnit::IsUsable() { return IsValid() && IsPlaced() && !IsForHire() && !IsInCityWithoutScreen(); }

// Target.

TMapObject* TAITarget::GetObject() const {
    TScenario* s = Handler ? Handler->Scenario : nullptr;
    if (!s) return nullptr;
    switch (TargetKind) {
        case kTargetUnit: return nullptr;  // a unit is no map object; see GetUnit
        case kTargetGroup: return s->FindGroupByID(ObjectID);
        case kTargetCity: return s->FindObjectByID(ObjectID);
        default: return nullptr;
    }
}

TUnit* TAITarget::GetUnit() const {
    // The kind is tested before the lookup, because an ID belonging to a group or city must not be
    // searched for among the units.
    if (TargetKind != kTargetUnit || !Handler || !Handler->Scenario) return nullptr;
    return Handler->Scenario->Units.FindByID(ObjectID);
}

// For a unit target this is the group the unit stands in now, null while it is in none; for a
// group target it is the group itself.
TGroup* TAITarget::GetGroup() const {
    if (TargetKind == kTargetUnit) {
        TUnit* unit = GetUnit();
        return unit ? unit->GetGroup() : nullptr;
    }
    if (TargetKind == kTargetGroup && Handler && Handler->Scenario) return Handler->Scenario->FindGroupByID(ObjectID);
    return nullptr;
}

TCity* TAITarget::GetCity() const {
    TMapObject* object = TargetKind == kTargetCity ? GetObject() : nullptr;
    // FindObjectByID can return other map objects, so the kind is checked before the cast.
    return object && object->Kind == kMapObjectCity ? static_cast<TCity*>(object) : nullptr;
}

// TargetKind must already be set, since GetObject reads the new ID by that kind. Without an object
// only a cell target counts as valid.
void TAITarget::SetObject(const TMapObject* object) {
    if (object) {
        ObjectID = object->ID;
        Valid = GetObject() != nullptr;
    } else {
        ObjectID = 0;
        Valid = TargetKind == kTargetCell;
    }
}

// Cell and no-object targets need nothing in the world. A unit must exist, stand in a group or
// city and not be for hire; groups and cities need only be found.
bool TAITarget::Validate() {
    if (TargetKind == kTargetCell || TargetKind == kTargetNoObject) {
        Valid = 1;
    } else if (TargetKind == kTargetUnit) {
        TUnit* unit = GetUnit();
        Valid = unit && (unit->GetGroup() || unit->GetCity()) && !unit->IsForHire();
    } else if (TargetKind == kTargetGroup) {
        Valid = GetGroup() != nullptr;
    } else if (TargetKind == kTargetCity) {
        Valid = GetObject() != nullptr;
    } else {
        Valid = 0;
    }
    return Valid;
}

bool TAITarget::IsVisible() const {
    TPlayer* player = Handler ? Handler->Player : nullptr;
    if (!player) return false;
    switch (TargetKind) {
        case kTargetCell: return player->IsCellVisible(Column, Row);
        case kTargetUnit: {
            TUnit* unit = GetUnit();
            TGroup* group = unit ? unit->GetGroup() : nullptr;
            // Sight goes through the group, so a unit that is in a city but no group counts as not
            // visible.
            return group && player->CanSee(group);
        }
        case kTargetGroup: {
            TGroup* group = GetGroup();
            return group && player->CanSee(group);
        }
        case kTargetCity: {
            TCity* city = GetCity();
            if (!city) return false;
            // One visible entry cell is enough to see the city.
            for (const TField& cell : city->EntryCells->Cells)
                if (player->IsCellVisible(cell.Column, cell.Row)) return true;
            return false;
        }
        default: return false;
    }
}

bool TAITarget::IsHostile() const {
    TPlayer* player = Handler ? Handler->Player : nullptr;
    if (!player) return false;
    switch (TargetKind) {
        case kTargetUnit: {
            TUnit* unit = GetUnit();
            TGroup* group = unit ? unit->GetGroup() : nullptr;
            // Hostility is also judged by the group, so a unit without one is not hostile.
            return group && player->GetRelationToGroup(group) == kRelationEnemy;
        }
        case kTargetGroup: return player->GetRelationToGroup(GetGroup()) == kRelationEnemy;
        case kTargetCity: return player->GetRelationToCity(GetCity()) == kRelationEnemy;
        default: return false;
    }
}

void TAITarget::UpdateCell() {
    // A target that fails validation keeps its last cell. Passing it guarantees that the unit or
    // group looked up below is not null.
    if (!Validate()) return;
    if (TargetKind == kTargetUnit) {
        TUnit* unit = GetUnit();
        if (TGroup* group = unit->GetGroup()) {
            Column = GroupColumn(group);
            Row = GroupRow(group);
        } else if (TCity* city = unit->GetCity()) {
            CityCell(city, Column, Row);
        } else {
            Column = Row = -1;
        }
    } else if (TargetKind == kTargetGroup) {
        // Only units and groups have their cell refreshed; a city target keeps the one it was
        // given, for instance by SetGoToCity.
        TGroup* group = GetGroup();
        Column = GroupColumn(group);
        Row = GroupRow(group);
    }
}

void TAITarget::SetCellFrom(const TNotification& notification) {
    Column = notification.Column;
    Row = notification.Row;
}

// The chased object has its own kind and ID, apart from TargetKind and ObjectID. A chased group is
// represented by its first unit.
TUnit* TAITarget::GetChasedObject() const {
    TScenario* s = Handler ? Handler->Scenario : nullptr;
    if (!s) return nullptr;
    if (ChasedKind == kTargetUnit) return s->Units.FindByID(ChasedID);
    if (ChasedKind == kTargetGroup) {
        TGroup* group = s->FindGroupByID(ChasedID);
        return group ? group->Units[0] : nullptr;
    }
    return nullptr;
}

// Only the ID changes; ChasedKind has to be set separately for GetChasedObject to find the unit.
// Null stores 0.
void TAITarget::SetChasedUnit(const TUnit* unit) { ChasedID = unit ? unit->ID : 0; }

int32_t TAITarget::PathCostTo(int32_t column, int32_t row) const {
    // Measured from the stored cell, so for a target that has moved the cost is right only after
    // UpdateCell.
    return Handler->PathCost(Column, Row, column, row);
}

// Task.

void TAITask::SetGoToCity(const TCity* city) {
    Header->Clear();
    Header->Kind = tkGoToCity;
    TAITarget& t = *Header->Target;
    // The kind goes in before SetObject, which resolves the city by it to set Valid. A null city
    // leaves an invalid target at 0,0.
    t.TargetKind = kTargetCity;
    t.SetObject(city);
    CityCell(city, t.Column, t.Row);
}

// Compares IDs rather than resolving the AI units, so a retired one still counts as held. A null
// unit is never held.
bool TAITask::HoldsGameUnit(const TUnit* unit) const {
    for (const TAIUnit* u : Units)
        if (unit && u->UnitID() == unit->ID) return true;
    return false;
}

}  // namespace AIHandler
