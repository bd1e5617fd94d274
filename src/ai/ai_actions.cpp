// The computer player's hands: every change it makes is one player action posted to its mailbox,
// byte for byte as the user interface would post it, followed by the wait for its result; and the
// movement orders built on those actions.
#include "ai/ai_handler.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

// The first entry cell wins; without one, the map position is divided down to a cell. A null
// location gives 0, 0.
void LocationCell(const TLocation* location, int32_t& column, int32_t& row) {
    column = row = 0;
    if (!location) return;
    if (location->EntryCells && location->EntryCells->Cells.Count() > 0) {
        column = location->EntryCells->Cells[0].Column;
        row = location->EntryCells->Cells[0].Row;
    } else {
        column = location->X / kCellSize;
        row = location->Y / kCellSize;
    }
}

}  // namespace

int32_t TAIHandler::Act(const TPlayerAction& action) {
    // The main thread changes the world while it carries the action out: the worker lets go of
    // it meanwhile, and holds it again to read the outcome.
    const bool held = reader_.has_value();
    reader_.reset();
    ForgetFills();
    Player->PostAction(true, action);
    const int32_t result = Player->WaitResult();
    // Taken again only if it was held on entry, so Act leaves the worker in the state it found it
    // in.
    if (held) reader_.emplace(*Player);
    return result;
}

int32_t TAIHandler::PostTurnStart() { return Act(MakeAction(paResult, {arDone})); }

// Posts directly and not through Act, which would take the reader again after the answer; here it
// stays released on return.
int32_t TAIHandler::PostEndTurn() {
    // The main thread joins this worker once the end is answered: nothing may hold it then.
    reader_.reset();
    Player->PostAction(true, MakeAction(paEndTurn));
    return Player->WaitResult();
}

// A null object is sent as ID 0; the action is still posted and its result awaited.
int32_t TAIHandler::SelectObject(const TMapObject* object) {
    return Act(MakeAction(paSelectObject, {object ? object->ID : 0}));
}

int32_t TAIHandler::SetMarks(uint8_t mark0, uint8_t mark1, uint8_t mark2) {
    return Act(MakeMarkUnitsAction(mark0, mark1, mark2));
}

int32_t TAIHandler::PostMove(int32_t column, int32_t row, bool refresh, int32_t reserve, const TMapObject* target,
                             bool cityFlag, int32_t mode, bool join) {
    // A join goes to the target's own cell, whatever cell the caller gave. The arrival test below
    // then compares with that cell too.
    if (join && target) {
        column = target->X / kCellSize;
        row = target->Y / kCellSize;
    }
    const int32_t result = Act(MakeMoveGroupAction(column, row, mode, join ? 1 : 0, cityFlag ? 1 : 0, reserve,
                                                   target ? target->ID : 0, refresh ? 1 : 0));
    // An interrupted march still counts as done if the group stands on the ordered cell or no
    // group is selected any more. Ordered to 12, 7 and stopped there by arEvent, it gives arDone;
    // stopped at 10, 7 it gives arDiscovered.
    if (result == arDiscovered || result == arEvent) {
        TGroup* group = SelectedGroup();
        if (!group) return arDone;
        if (GroupColumn(group) == column && GroupRow(group) == row) return arDone;
    }
    // Both interruptions leave here as arDiscovered, so callers have a single value to test for a
    // march cut short.
    return result == arEvent ? arDiscovered : result;
}

int32_t TAIHandler::CastSpell(int slot, int32_t spellID, int32_t column, int32_t row) {
    TGroup* group = Player->GetActiveGroup();
    // A slot out of range or empty gives caster ID 0, and the action is posted all the same.
    TUnit* caster = group && slot >= 0 && slot < kGroupSlots ? group->Units[slot] : nullptr;
    return Act(MakeAction(paCastSpell, {caster ? caster->ID : 0, spellID, column, row}));
}

int32_t TAIHandler::UnfoldGroup(const TGroup* group) { return Act(MakeAction(paUnfoldGroup, {group ? group->ID : 0})); }
int32_t TAIHandler::FoldGroup(const TGroup* group) { return Act(MakeAction(paFoldGroup, {group ? group->ID : 0})); }
int32_t TAIHandler::EnterCity(const TCity* city) { return Act(MakeAction(paEnterCity, {city ? city->ID : 0})); }
int32_t TAIHandler::LeaveCity() { return Act(MakeAction(paLeaveCity)); }

int32_t TAIHandler::MoveCityUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t row) {
    return Act(MakeAction(paMoveCityUnit, {sourceList, unitID, targetList, row}));
}

TGroup* TAIHandler::SelectedGroup() const { return Player ? Player->GetSelectedGroup() : nullptr; }

// Marking.

int32_t TAIHandler::MarkOnly(const TAIUnit* unit) {
    TGroup* group = SelectedGroup();
    TUnit* u = unit ? unit->GetUnit() : nullptr;
    // Mark 0 picks a unit and 1 leaves it out: a unit in slot 1 gives 1, 0, 1. If it is null or
    // not in the group, all three stay 1.
    uint8_t marks[kGroupSlots] = {1, 1, 1};
    for (int i = 0; group && i < kGroupSlots; ++i)
        if (u && group->Units[i] == u) marks[i] = 0;
    return SetMarks(marks[0], marks[1], marks[2]);
}

// Adds to the present choice: the marks start from the group's own, so 0, 1, 1 with a listed unit
// in slot 2 becomes 0, 1, 0.
int32_t TAIHandler::MarkAlso(const std::vector<TAIUnit*>& units) {
    TGroup* group = SelectedGroup();
    uint8_t marks[kGroupSlots] = {1, 1, 1};
    for (int i = 0; group && i < kGroupSlots; ++i) {
        marks[i] = group->SplitMarks[i];
        // Without this, a listed entry whose GetUnit is null would match an empty slot and clear
        // its mark.
        if (!group->Units[i]) continue;
        for (const TAIUnit* ai : units)
            if (ai && ai->GetUnit() == group->Units[i]) marks[i] = 0;
    }
    return SetMarks(marks[0], marks[1], marks[2]);
}

// All three marks travel in one action, so the other slots are sent again with the values they
// have.
int32_t TAIHandler::SetMark(const TAIUnit* unit, uint8_t mark) {
    TGroup* group = SelectedGroup();
    TUnit* u = unit ? unit->GetUnit() : nullptr;
    uint8_t marks[kGroupSlots] = {1, 1, 1};
    for (int i = 0; group && i < kGroupSlots; ++i) {
        marks[i] = group->SplitMarks[i];
        if (u && group->Units[i] == u) marks[i] = mark;
    }
    return SetMarks(marks[0], marks[1], marks[2]);
}

int32_t TAIHandler::SelectAll(const TGroup* group) {
    int32_t result = SelectObject(group);
    // The marks go to whatever group is selected, so a failed selection must stop here or they
    // would land on another one.
    if (result != arDone) return result;
    TGroup* selected = SelectedGroup();
    uint8_t marks[kGroupSlots] = {1, 1, 1};
    for (int i = 0; selected && i < kGroupSlots; ++i) marks[i] = selected->Units[i] ? 0 : 1;
    return SetMarks(marks[0], marks[1], marks[2]);
}

// Movement.

int32_t TAIHandler::MoveTo(int32_t column, int32_t row, bool refresh, int32_t reserve, bool strict) {
    TGroup* mover = Player->GetActiveGroup();
    // Direct only when no other group stands on the cell and it is in range; otherwise the group
    // heads for a substitute cell.
    if (!Scenario->GroupAtCell(column, row, mover) && Scenario->IsInRange(column, row))
        return PostMove(column, row, refresh, reserve, nullptr, false, kMoveWalk, false);
    int32_t c = column, r = row;
    if (!FindReachableCellTowards(c, r)) return arCannotGo;
    int32_t result = PostMove(c, r, refresh, reserve, nullptr, false, kMoveWalk, false);
    // The walk ended on the substitute cell, so a strict caller is told arCannotGo in place of
    // arDone. Other results pass unchanged.
    return strict && result == arDone ? arCannotGo : result;
}

int32_t TAIHandler::JoinGroup(const TGroup* group, bool strict, bool refresh, int32_t reserve) {
    if (!group) return arCannotGo;
    if (Scenario->IsObjectInRange(group))
        return PostMove(GroupColumn(group), GroupRow(group), refresh, reserve, group, false, kMoveWalk, true);
    int32_t c = GroupColumn(group), r = GroupRow(group);
    if (!FindReachableCellTowards(c, r)) return arCannotGo;
    // Out of range, this is a plain walk with no target and no join. Unless strict is set, arDone
    // here means only that the walk was completed, not that the groups merged.
    int32_t result = PostMove(c, r, refresh, reserve, nullptr, false, kMoveWalk, false);
    return strict && result == arDone ? arCannotGo : result;
}

int32_t TAIHandler::ApproachGroup(const TGroup* group, int32_t mode, bool refresh, int32_t reserve) {
    if (!group) return arCannotGo;
    // The mode counts only for this direct move; the fallback walks with kMoveWalk. There is no
    // strict flag, so arDone alone does not tell which of the two was made.
    if (Scenario->CanApproachGroup(group, Player->GetActiveGroup()))
        return PostMove(GroupColumn(group), GroupRow(group), refresh, reserve, group, false, mode, false);
    int32_t c = GroupColumn(group), r = GroupRow(group);
    if (!FindReachableCellTowards(c, r)) return arCannotGo;
    return PostMove(c, r, refresh, reserve, nullptr, false, kMoveWalk, false);
}

int32_t TAIHandler::EnterLocation(const TLocation* location, int32_t reserve, bool refresh) {
    if (!location) return arCannotGo;
    TGroup* mover = Player->GetActiveGroup();
    if (Scenario->CanEnterLocation(location, mover)) {
        int32_t c, r;
        LocationCell(location, c, r);
        return PostMove(c, r, refresh, reserve, location, true, kMoveWalk, false);
    }
    // The entry cells are preferred, then the location's own cells; with neither there is nothing
    // to head for.
    const TArea* area = location->EntryCells.get();
    if (!area || area->Cells.Count() == 0) area = location->OwnCells.get();
    if (!area || area->Cells.Count() == 0) return arCannotGo;
    int i = area->FindNearestCell(GroupColumn(mover), GroupRow(mover));
    if (i < 0) return arCannotGo;
    int32_t c = area->Cells[i].Column, r = area->Cells[i].Row;
    // The nearest cell need not be reachable, so c and r are adjusted in place before the move.
    if (!FindReachableCellTowards(c, r)) return arCannotGo;
    // Sent without target or city flag: the group only walks closer, and a later call has to do
    // the entering.
    return PostMove(c, r, refresh, reserve, nullptr, false, kMoveWalk, false);
}

}  // namespace AIHandler
