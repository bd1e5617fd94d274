// The city's lists of units and how units move between them: the garrison, the defender rows,
// the units for hire, the standing group and the fight group; and a city's new turn.
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

// The computer player that owns the unit hears of it (every player keeps a computer player).
void TCity::NotifyAdded(TUnit* unit) {
    // GetUnitOwner also resolves units that merely follow the city, so these are reported to the
    // city's owner. If nobody owns the unit, nobody is told.
    if (TPlayer* owner = GetUnitOwner(unit))
        if (owner->AI) owner->AI->AddUnit(unit);
}

// Has to run while OwnerIndex still names the side that loses the unit, as that is how the
// listener is found.
void TCity::NotifyRemoved(TUnit* unit, bool deleteTasks) {
    if (TPlayer* owner = GetUnitOwner(unit))
        if (owner->AI) owner->AI->RemoveUnit(unit, deleteTasks);
}

// registerUnit is for units new to the scenario. A move between lists passes false: the unit is
// registered already, and only its Owner pointer changes.
void TCity::Take(TUnit* unit, bool registerUnit, bool newID) {
    if (registerUnit) Scenario->RegisterUnit(unit, newID);
    unit->Owner = this;
}

// The counterpart of Take. The owner is reset first, because with registerUnit set the unit goes
// to DeleteUnit and callers should not touch it afterwards.
void TCity::LetGo(TUnit* unit, bool registerUnit) {
    unit->Owner = nullptr;
    if (registerUnit) Scenario->DeleteUnit(unit);
}

// The common way into the garrison and the hire list. The notice comes last, when the unit already
// has its owner and its place.
void TCity::Admit(Data::TObjectList<TUnit>& list, TUnit* unit, bool registerUnit, bool newID, bool notify) {
    Take(unit, registerUnit, newID);
    list.Add(unit);
    if (notify) NotifyAdded(unit);
}

// The reverse order of Admit: the notice goes out while the unit is still listed, and the pointer
// is fetched before its entry disappears. The index is not checked here.
void TCity::Dismiss(Data::TObjectList<TUnit>& list, int index, bool registerUnit, bool notify) {
    TUnit* unit = list[index];
    if (notify) NotifyRemoved(unit, true);
    list.Delete(index);
    LetGo(unit, registerUnit);
}

void TCity::AddUnit(TUnit* unit, bool registerUnit, bool newID, bool notify) {
    Admit(UnitsInside, unit, registerUnit, newID, notify);
}

void TCity::AddUnitForHire(TUnit* unit, bool registerUnit, bool newID, bool notify) {
    Admit(UnitsForHire, unit, registerUnit, newID, notify);
}

void TCity::RemoveUnitInsideAt(int index, bool registerUnit, bool notify) {
    Dismiss(UnitsInside, index, registerUnit, notify);
}

// A unit that is not in the list is ignored, whereas the variant by index expects a valid one.
void TCity::RemoveUnitInside(TUnit* unit, bool registerUnit, bool notify) {
    int i = UnitsInside.IndexOf(unit);
    if (i >= 0) RemoveUnitInsideAt(i, registerUnit, notify);
}

void TCity::RemoveUnitForHireAt(int index, bool registerUnit, bool notify) {
    Dismiss(UnitsForHire, index, registerUnit, notify);
}

void TCity::RemoveUnitForHire(TUnit* unit, bool registerUnit, bool notify) {
    int i = UnitsForHire.IndexOf(unit);
    if (i >= 0) RemoveUnitForHireAt(i, registerUnit, notify);
}

// A wrong slot is refused before Take, so the unit is then neither registered nor given an owner.
// The slot should be empty, as AddDefender makes sure, since a previous occupant is not let go
// here.
void TCity::SetDefenderSlot(int slot, TUnit* unit, bool registerUnit, bool newID, bool notify) {
    if (slot < 0 || slot >= DefenderSlots.Count()) return;
    Take(unit, registerUnit, newID);
    DefenderSlots[slot] = unit;
    if (notify) NotifyAdded(unit);
}

// Leaves a gap where the unit stood; RemoveDefenderAt closes it. An empty slot is turned away
// because the steps below need a unit.
void TCity::ClearDefenderSlot(int slot, bool registerUnit, bool notify) {
    if (slot < 0 || slot >= DefenderSlots.Count() || !DefenderSlots[slot]) return;
    TUnit* unit = DefenderSlots[slot];
    if (notify) NotifyRemoved(unit, true);
    DefenderSlots[slot] = nullptr;
    LetGo(unit, registerUnit);
}

// Takes the first empty slot from the left. If the row is full or does not exist, nothing happens
// and the caller is not told, so room has to be checked beforehand or the unit ends up in no list.
void TCity::AddDefender(int row, TUnit* unit, bool registerUnit, bool newID, bool notify) {
    for (int i = 0; i < kGroupSlots; ++i) {
        int slot = row * kGroupSlots + i;
        if (slot >= 0 && slot < DefenderSlots.Count() && !DefenderSlots[slot]) {
            SetDefenderSlot(slot, unit, registerUnit, newID, notify);
            return;
        }
    }
}

void TCity::RemoveDefenderAt(int slot, bool registerUnit, bool notify) {
    if (slot < 0 || slot >= DefenderSlots.Count()) return;
    ClearDefenderSlot(slot, registerUnit, notify);
    // Keep the row packed to the left.
    int last = (slot / kGroupSlots + 1) * kGroupSlots - 1;
    // Only the slots of the same row shift. Removing slot 3 gives last = 5: slot 4 moves to 3, 5
    // moves to 4, and 5 is emptied below.
    for (int s = slot; s < last; ++s) DefenderSlots[s] = DefenderSlots[s + 1];
    DefenderSlots[last] = nullptr;
}

void TCity::RemoveDefender(TUnit* unit, bool registerUnit, bool notify) {
    // Null must not reach the search, where it would match an empty slot.
    int slot = unit ? DefenderSlots.IndexOf(unit) : -1;
    if (slot >= 0) RemoveDefenderAt(slot, registerUnit, notify);
}

// Finds the list by itself, for callers that know only the unit. A unit in none of the three
// lists, such as one in the standing group, is left alone.
void TCity::RemoveUnit(TUnit* unit, bool registerUnit, bool notify) {
    if (IsDefender(unit))
        RemoveDefender(unit, registerUnit, notify);
    else if (IsUnitInside(unit))
        RemoveUnitInside(unit, registerUnit, notify);
    else if (IsUnitForHire(unit))
        RemoveUnitForHire(unit, registerUnit, notify);
}

// Walks backwards so that a deletion does not shift entries still to come. The units leave the
// scenario too, and slots are cleared without packing because the whole row is going.
void TCity::RemoveAllUnits(bool notify) {
    for (int i = UnitsInside.Count() - 1; i >= 0; --i) RemoveUnitInsideAt(i, true, notify);
    for (int i = DefenderSlots.Count() - 1; i >= 0; --i) ClearDefenderSlot(i, true, notify);
    for (int i = UnitsForHire.Count() - 1; i >= 0; --i) RemoveUnitForHireAt(i, true, notify);
}

// Keeps the slot count at three per row, which loading insists on. Units in rows that are cut off
// are not let go here, so they must be moved out first.
void TCity::SetDefenderRowCount(int32_t rows) {
    DefenderRows = rows < 0 ? 0 : rows;
    DefenderSlots.SetLength(DefenderRows * kGroupSlots);
}

// The unit leaves the group before AddUnit, so its Owner ends up as this city. It stays registered
// with the scenario throughout, and no computer player is told.
void TCity::DisbandGroup() {
    for (int slot = kGroupSlots - 1; slot >= 0; --slot) {
        TUnit* unit = StandingGroup->Units[slot];
        if (!unit) continue;
        StandingGroup->RemoveUnit(slot, false, false);
        AddUnit(unit, false, false, false);
    }
}

// Moves.

TUnit* TCity::FindInList(int32_t list, int32_t unitID) const {
    // Group and defender slots may be null, hence the test. Only the named list is searched, so a
    // request that arrives after the unit has gone elsewhere finds nothing and is refused.
    auto byID = [unitID](TUnit* u) { return u && u->ID == unitID; };
    switch (list) {
        case kCityListStandingGroup:
            for (TUnit* u : StandingGroup->Units)
                if (byID(u)) return u;
            return nullptr;
        case kCityListDefenders:
            for (TUnit* u : DefenderSlots)
                if (byID(u)) return u;
            return nullptr;
        case kCityListInside:
            for (TUnit* u : UnitsInside)
                if (byID(u)) return u;
            return nullptr;
        case kCityListForHire:
            for (TUnit* u : UnitsForHire)
                if (byID(u)) return u;
            return nullptr;
        default:
            return nullptr;
    }
}

int TCity::FirstRowWithRoom() const {
    for (int row = 0; row < DefenderSlots.Count() / kGroupSlots; ++row)
        if (GetRowUnitCount(row) < kGroupSlots) return row;
    // No row has room, or there are no rows. CanAddDefender refuses -1 as a row, so this answer
    // can be passed straight on.
    return -1;
}

// The rule of the city screen and of the computer players, checked again where the move is made,
// because the move may come from another machine or a computer player's thread.
bool TCity::CanMoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) const {
    TUnit* unit = FindInList(sourceList, unitID);
    if (!unit || targetList < kCityListStandingGroup || targetList > kCityListForHire) return false;
    // Defenders are excepted because they can still change rows. For the other lists ApplyMove
    // returns before it touches anything.
    if (sourceList == targetList && sourceList != kCityListDefenders) return true;  // nothing to do
    // Units for hire come and go only by being hired.
    if (sourceList == kCityListForHire || targetList == kCityListForHire) return false;

    const int32_t player = Scenario->CurrentPlayerIndex;
    switch (sourceList) {
        case kCityListStandingGroup:
            if (StandingGroup->PlayerIndex != player) return false;
            break;
        case kCityListDefenders:
            if (Owner != player) return false;
            break;
        case kCityListInside:
            // Units inside obey their own side, not the city's owner. The null test keeps an
            // ownerless unit from matching a missing current player.
            if (!GetUnitOwner(unit) || GetUnitOwner(unit) != Scenario->GetCurrentPlayer()) return false;
            break;
    }
    switch (targetList) {
        case kCityListStandingGroup:
            return StandingGroup->CanAddUnit(unit) == 0;
        case kCityListDefenders: {
            if (Owner != player) return false;
            // For a defender, -1 is kept and means staying put; for the others it means the first
            // row with room.
            int row = targetRow == -1 && sourceList != kCityListDefenders ? FirstRowWithRoom() : targetRow;
            // Must precede CanAddDefender, which would count the unit against itself: a hero would
            // be refused for the hero in its row, and a full row would seem to have no room.
            if (sourceList == kCityListDefenders && (row == -1 || row == GetDefenderRow(unit))) return true;
            return CanAddDefender(row, unit) == 0;
        }
        default:
            return true;
    }
}

// The second lookup cannot fail, because CanMoveUnit has just found the unit in the same list.
bool TCity::MoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) {
    if (!CanMoveUnit(sourceList, unitID, targetList, targetRow)) return false;
    ApplyMove(sourceList, FindInList(sourceList, unitID), targetList, targetRow);
    return true;
}

// Checks no rights, since SetOwner also uses it to send defenders inside. The unit is taken out of
// one list and then put into the other, without registration or notices.
void TCity::ApplyMove(int32_t sourceList, TUnit* unit, int32_t targetList, int32_t targetRow) {
    // Chosen before anything is removed, so it is the same row that CanMoveUnit judged.
    if (targetList == kCityListDefenders && targetRow == -1 && sourceList != kCityListDefenders)
        targetRow = FirstRowWithRoom();
    switch (sourceList) {
        case kCityListStandingGroup:
            if (targetList == kCityListStandingGroup) return;
            StandingGroup->RemoveUnitByPointer(unit, false, false);
            break;
        case kCityListDefenders:
            // Leaving now matters: once removed, the unit would find no place in row -1, and in
            // its own row it would move to the right end.
            if (targetList == kCityListDefenders && (targetRow == -1 || targetRow == GetDefenderRow(unit))) return;
            RemoveDefender(unit, false, false);
            break;
        case kCityListInside:
            if (targetList == kCityListInside) return;
            RemoveUnitInside(unit, false, false);
            break;
        case kCityListForHire:
            if (targetList == kCityListForHire) return;
            RemoveUnitForHire(unit, false, false);
            break;
        default:
            // An unknown source ends the move here; going on would put the unit into a second list
            // while it still stood in the first.
            return;
    }
    switch (targetList) {
        case kCityListStandingGroup:
            StandingGroup->AddUnit(unit, false, false, false);
            break;
        case kCityListDefenders:
            AddDefender(targetRow, unit, false, false, false);
            break;
        case kCityListInside:
            AddUnit(unit, false, false, false);
            break;
        case kCityListForHire:
            AddUnitForHire(unit, false, false, false);
            break;
    }
}

// Nothing moves yet: the request is posted as an action of the current player, with its arguments
// in the order MoveUnit takes them.
void TCity::PostMoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) {
    if (TPlayer* player = Scenario->GetCurrentPlayer())
        player->PostAction(true, MakeAction(paMoveCityUnit, {sourceList, unitID, targetList, targetRow}));
}

// Sieges: one defender row fights in the fight group, then goes back.

void TCity::FillFightGroup(int row) {
    FightGroup->PlayerIndex = Owner;
    // The pointers are simply dropped, so units left from an earlier filling are not altered. The
    // defenders added below keep their slots in the city as well; the fight group only borrows
    // them.
    for (TUnit*& u : FightGroup->Units) u = nullptr;
    for (int i = 0; i < kGroupSlots; ++i) {
        int slot = row * kGroupSlots + i;
        if (slot >= 0 && slot < DefenderSlots.Count() && DefenderSlots[slot])
            FightGroup->AddUnit(DefenderSlots[slot], false, false, false);
    }
}

void TCity::ReturnFightGroup() {
    for (TUnit*& u : FightGroup->Units) {
        // The units never left their defender slots, so handing them back means only pointing
        // Owner at the city again.
        if (u) u->Owner = this;
        u = nullptr;
    }
}

void TCity::NewTurn() {
    // Only the garrison and the defenders get their new turn here, not the units for hire or the
    // standing group.
    for (TUnit* u : UnitsInside) u->NewTurn();
    for (TUnit* u : DefenderSlots)
        if (u) u->NewTurn();
    // Defenders without the heart for it go back to the garrison.
    const int32_t minimum = RuleConstant(Data2::rcMinDefenderMorale);
    // Runs after each unit's own NewTurn, so the morale tested is that of the new turn. Going from
    // the last slot down matters because removal shifts the row left: going up, with slots 0 and 1
    // both failing, the second would slide into slot 0 and be missed.
    for (int slot = DefenderSlots.Count() - 1; slot >= 0; --slot) {
        TUnit* u = DefenderSlots[slot];
        if (!u || u->Stats.Morale >= minimum) continue;
        RemoveDefenderAt(slot, false, false);
        // The garrison has already had its turn above, so a unit that joins it now does not get a
        // second one.
        AddUnit(u, false, false, false);
    }
}

}  // namespace GameData
