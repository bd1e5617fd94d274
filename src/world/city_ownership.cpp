// Who owns a city and whom its units follow: changes of owner in every mode, hostile units
// leaving, and groups entering and leaving.
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

// The lists a change of owner walks, each from its last entry to its first.
enum class TCityList { Inside, Defenders, ForHire };

}  // namespace

void TCity::SetOwner(int32_t owner, int32_t mode) {
    const int32_t o = Owner, n = owner;
    if (n == o) return;
    TPlayer* q = n >= 0 && n < Scenario->Players.Count() ? Scenario->Players[n] : nullptr;

    if (mode == kCityOwnerKeepSides) {
        for (Data::TObjectList<TUnit>* list : {&UnitsInside, &UnitsForHire})
            for (int i = list->Count() - 1; i >= 0; --i) {
                TUnit* u = (*list)[i];
                if (u->OwnerIndex == kNoPlayer) u->OwnerIndex = uint8_t(o);
                if (u->OwnerIndex == n) u->OwnerIndex = kNoPlayer;
            }
        // Defenders are judged by the side they had: the new owner's stay and now follow the city,
        // those that followed the old owner leave the rows with him.
        for (int slot = DefenderSlots.Count() - 1; slot >= 0; --slot) {
            TUnit* u = DefenderSlots[slot];
            if (!u) continue;
            uint8_t k = u->OwnerIndex;
            if (k == n) {
                u->OwnerIndex = kNoPlayer;
            } else if (k == kNoPlayer || k == o) {
                u->OwnerIndex = uint8_t(o);
                ApplyMove(kCityListDefenders, u, kCityListInside, -1);
            }
        }
    } else {
        auto change = [&](TUnit* u) {
            uint8_t k = u->OwnerIndex;
            if (k == o || k == kNoPlayer || (mode == kCityOwnerGiveArmy && k != n)) {
                if (mode == kCityOwnerCapture && u->Hero) {
                    RemoveUnit(u, true, false);  // the old side's heroes are lost
                    return;
                }
                // The player the unit followed until now lets it go, whichever list holds it.
                if (TPlayer* had = GetUnitOwner(u))
                    if (had->AI) had->AI->RemoveUnit(u, false);
                u->OwnerIndex = kNoPlayer;
                if (q && q->AI) q->AI->AddUnit(u);
            } else if (k == n) {
                u->OwnerIndex = kNoPlayer;
            }
        };
        for (int i = UnitsInside.Count() - 1; i >= 0; --i) change(UnitsInside[i]);
        for (int slot = DefenderSlots.Count() - 1; slot >= 0; --slot)
            if (DefenderSlots[slot]) change(DefenderSlots[slot]);
        for (int i = UnitsForHire.Count() - 1; i >= 0; --i) change(UnitsForHire[i]);
    }
    Owner = uint8_t(n);
    ExpelHostileUnits();
}

void TCity::ExpelHostileUnits() {
    TPlayer* owner = GetOwner();
    if (!owner) return;
    auto hostile = [&](const TUnit* u) { return owner->GetRelation(GetUnitOwner(u)) == kRelationEnemy; };
    for (int i = UnitsInside.Count() - 1; i >= 0; --i)
        if (hostile(UnitsInside[i])) RemoveUnitInsideAt(i, true, false);
    for (int slot = DefenderSlots.Count() - 1; slot >= 0; --slot)
        if (DefenderSlots[slot] && hostile(DefenderSlots[slot])) RemoveDefenderAt(slot, true, false);
    for (int i = UnitsForHire.Count() - 1; i >= 0; --i)
        if (hostile(UnitsForHire[i])) RemoveUnitForHireAt(i, true, false);
}

void TCity::GroupEnters(TGroup* group) {
    Scenario->CityScreenOpen = true;
    if (!group) {
        // Nobody walks in: the current player gathers units from inside in the standing group.
        StandingGroup->PlayerIndex = uint8_t(Scenario->CurrentPlayerIndex);
        if (TPlayer* current = Scenario->GetCurrentPlayer()) current->SelectObject(StandingGroup.get());
        return;
    }
    StandingGroup->PlayerIndex = group->PlayerIndex;
    TPlayer* entrant = group->PlayerIndex < Scenario->Players.Count() ? Scenario->Players[group->PlayerIndex] : nullptr;
    if (entrant && entrant->GetRelationToCity(this) == kRelationEnemy) {
        SetOwner(group->PlayerIndex, kCityOwnerCapture);
        group->UpdatePlayerFog();
    }
    group->PayEnterCost(this);
    if (TPlayer* current = Scenario->GetCurrentPlayer()) current->SelectObject(StandingGroup.get());
    for (int slot = kGroupSlots - 1; slot >= 0; --slot) {
        TUnit* u = group->Units[slot];
        if (!u) continue;
        u->OwnerIndex = group->PlayerIndex;
        group->RemoveUnit(slot, false, false);
        StandingGroup->AddUnit(u, false, false, false);
    }
    Scenario->DeleteObject(group, false);
}

void TCity::GroupLeaves() {
    StandingGroup->PlayerIndex = uint8_t(Scenario->CurrentPlayerIndex);
    if (TPlayer* current = Scenario->GetCurrentPlayer()) current->SelectObject(this);
    Scenario->ComputeRangeFromArea(*EntryCells, this, StandingGroup.get());
    Scenario->CityScreenOpen = false;
}

}  // namespace GameData
