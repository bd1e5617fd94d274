// City operations: units are brought out of cities before they move, go-to-city tasks lead groups
// into a city to garrison or take it, and an own city's defender rows get its strongest units.
// All through the city's lists as the city screen changes them; no screen is shown.
#include <algorithm>

#include "ai/ai_handler.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

// The units inside in the order of the city's own sort (by owner byte, then strength ascending),
// sorted as a copy: the worker only reads the world, and a list reordered on this machine alone
// would set the machines of a network game apart.
std::vector<int32_t> StrengthOrder(const TCity& city) {
    auto score = CityStrengthScore;
    std::vector<const TUnit*> units(city.UnitsInside.begin(), city.UnitsInside.end());
    // Units of one owner stay together, and equals in strength keep the order they have in
    // UnitsInside, so the result depends on the list alone.
    std::stable_sort(units.begin(), units.end(), [&](const TUnit* a, const TUnit* b) {
        if (a->OwnerIndex != b->OwnerIndex) return a->OwnerIndex < b->OwnerIndex;
        return score(a) < score(b);
    });
    // IDs are handed back because ArrangeDefenders looks each unit up again after the moves made
    // before it.
    std::vector<int32_t> ids;
    for (const TUnit* u : units) ids.push_back(u->ID);
    return ids;
}

}  // namespace

// Works through the units city by city: the first one not yet done picks the city, and later ones
// in the same city join it until kGroupSlots have been moved. Those beyond that stay undone and
// open another round for the same city when the outer loop reaches them. Units in `kept` stay
// inside; nullptr brings out units from every city.
void TAIHandler::LeaveCities(const std::vector<TAIUnit*>& units, const TCity* kept, int32_t column, int32_t row) {
    SelectObject(nullptr);
    std::vector<bool> done(units.size(), false);
    for (size_t i = 0; i < units.size(); ++i) {
        TAIUnit* u = units[i];
        if (done[i] || !u->IsValid()) continue;
        TCity* city = u->GetCity();
        if (!city || city == kept) continue;
        const int32_t cityID = city->ID;
        EnterCity(city);
        int moved = 0;
        auto bringOut = [&](TAIUnit* v) {
            TCity* now = Scenario->FindCityByID(cityID);
            TUnit* unit = v->GetUnit();
            // Moves made earlier in the round can change the world, so the unit must still be in
            // this very city; units for hire are passed over.
            if (!now || !unit || unit->GetCity() != now || unit->IsForHire()) return;
            // The move has to name the list the unit is really in, so this is worked out afresh
            // for each unit.
            const int32_t from = now->IsDefender(unit) ? kCityListDefenders : kCityListInside;
            if (MoveCityUnit(from, unit->ID, kCityListStandingGroup, 0) == arDone) ++moved;
        };
        bringOut(u);
        // Marked done even when the move was refused, so that a unit which cannot leave is not
        // tried again by a later round.
        done[i] = true;
        for (size_t j = i + 1; j < units.size() && moved < kGroupSlots; ++j) {
            TAIUnit* v = units[j];
            if (done[j] || !v->IsValid() || v->GetCity() != Scenario->FindCityByID(cityID)) continue;
            bringOut(v);
            done[j] = true;
        }
        LeaveCity();
    }
    // If a group is still active with its city selected, it walks on to an exit. The exit is
    // chosen nearest to the given cell, which callers set to the task's target, so the group comes
    // out on the side it will go on from.
    if (Player->GetActiveGroup()) {
        if (TCity* city = Player->GetSelectedCity()) {
            TField exit = city->FindNearestExitCell(column, row);
            int32_t c = exit.Column, r = exit.Row;
            // A negative column is taken as no exit found, and then the group is just deselected.
            if (c >= 0 && Scenario->FindNearestReachableCell(c, r)) {
                // A walk that a discovery stops goes on; the group's action points bound the rounds.
                for (int round = 0; round < 64; ++round)
                    if (MoveTo(c, r, true, 0, true) != arDiscovered || !Player->GetActiveGroup()) break;
            }
        }
        SelectObject(nullptr);
    }
}

int32_t TAIHandler::ExecuteGoToCity(TAITask* task) {
    if (task->Units.Count() == 0) return 0;
    TCity* q = task->Target().GetCity();
    if (!q) return 0;
    const int32_t qID = q->ID;
    int32_t qc, qr;
    CityCell(q, qc, qr);
    const std::vector<TAIUnit*> units(task->Units.begin(), task->Units.end());
    // The target city is passed as the kept one, so units that already stand in it are not taken
    // out only to walk in again.
    LeaveCities(units, q, qc, qr);
    std::vector<TAIUnit*> candidates;
    for (TAIUnit* u : units)
        if (u->IsValid() && u->GetGroup()) candidates.push_back(u);
    std::vector<TAIUnit*> triple;
    while (PickTriple(candidates, triple)) {
        TGroup* g = Regroup(triple);
        // Pending notifications are used up here because GoIntoCity reads those it finds as
        // discoveries of its own walk.
        ConsumeNotifications();
        if (!g) continue;
        if (IsAggressive(task)) FightWeakEnemiesNear(units, task);
        // The fights before this can cost the group or the city, so both are looked up again.
        if (SelectedGroup())
            if (TCity* city = Scenario->FindCityByID(qID)) GoIntoCity(city, task);
    }
    q = Scenario->FindCityByID(qID);
    // Runs even when no group was formed, as when all the units already stood in the city, so an
    // own garrison is still set in rows.
    if (q && Player->GetRelationToCity(q) == kRelationSelf) {
        SelectObject(nullptr);
        EnterCity(q);
        if ((q = Scenario->FindCityByID(qID))) ArrangeDefenders(q);
        LeaveCity();
    }
    return 0;
}

// Walks the selected group towards the city until it is inside, is stopped for good or is lost.
// Arrival is read from the open city screen, not from the walk's result code. The city is looked
// up by ID in every round, since a fight may change the world in between.
void TAIHandler::GoIntoCity(TCity* city, TAITask* task) {
    const int32_t qID = city->ID;
    TGroup* g = SelectedGroup();
    if (!g) return;
    if (g->DeploymentState == kDeploymentCamp) FoldGroup(g);
    // Each round is a walk that a discovery stopped or a fight that cleared the way.
    for (int round = 0; round < 64; ++round) {
        TCity* q = Scenario->FindCityByID(qID);
        if (!q) return;
        const int32_t result = EnterLocation(q, 10, true);
        if (Scenario->CityScreenOpen) {
            if ((q = Scenario->FindCityByID(qID))) {
                // The standing group goes inside first, because ArrangeDefenders takes its
                // candidates only from the units inside and would otherwise miss the newcomers.
                EmptyStandingGroup(q);
                if (Player->GetRelationToCity(q) == kRelationSelf) ArrangeDefenders(q);
            }
            LeaveCity();
            return;
        }
        g = SelectedGroup();
        if (!g) return;
        if (result == arCannotGo) {
            // With the way blocked, the weakest visible enemy within 4 cells is fought. Only if
            // FightGroup reports success is the walk tried again; otherwise the group stays where
            // it is.
            TUnit* d = FindWeakestEnemyNear(GroupColumn(g), GroupRow(g), 4);
            if (d && d->GetGroup() && FightGroup(std::vector<TAIUnit*>(task->Units.begin(), task->Units.end()),
                                                 d->GetGroup(), task))
                continue;
            return;
        }
        if (result != arDiscovered) return;
        bool first = true;
        for (int i = 0; i < Player->GetNotificationCount(); ++i) {
            const TNotification* seen = Player->GetNotification(i);
            if (!seen || seen->Kind != nkUnitDiscovered) continue;
            const TNotification n = *seen;
            TUnit* unit = Scenario->Units.FindByID(n.UnitID);
            TGroup* d = unit ? unit->GetGroup() : nullptr;
            if (!d || RelationTo(d) != kRelationEnemy) continue;
            g = SelectedGroup();
            // The reverse of IsAggressive, drawn anew for each enemy discovered: priority 60 may
            // fight, 80 may not, and 75 does so half the time.
            const bool notAggressive = task->Priority > 75 || (task->Priority == 75 && Draw() >= 0.5);
            // Even odds are not enough, the group's damage must be the greater. Without a fight,
            // L14 is tried only for the first enemy handled and with fewer than 4 notifications
            // left: with 5 pending, index 2 leaves 3 and casts, index 1 leaves 4 and does not.
            if (!notAggressive && g->EstimateReadyAttackDamage(d) > d->EstimateReadyCounterDamage(g))
                FightGroup(std::vector<TAIUnit*>(task->Units.begin(), task->Units.end()), d, task);
            else if (Player->GetNotificationCount() - i < 4 && first)
                TryCastList(L14, g, d);
            if (!SelectedGroup()) return;
            if (first) {
                first = false;
                // Checked once for each stopped walk, after its first enemy: a group below 15
                // action points tries L4 so that it can go on.
                if (SelectedGroup()->GetActionPoints() < 15) {
                    TryCastList(L4, SelectedGroup(), SelectedGroup());
                    if (!SelectedGroup()) return;
                }
            }
        }
        ConsumeNotifications();
        if (!SelectedGroup()) return;
    }
}

void TAIHandler::EmptyStandingGroup(TCity* city) {
    const int32_t qID = city->ID;
    // Goes from the last slot down, so that units closing up after a move could not make the loop
    // skip one.
    for (int i = kGroupSlots - 1; i >= 0; --i) {
        TCity* q = Scenario->FindCityByID(qID);
        if (!q) return;
        if (TUnit* unit = q->StandingGroup->Units[i]) MoveCityUnit(kCityListStandingGroup, unit->ID, kCityListInside, 0);
    }
}

// Empties the defender rows into the city and fills them again from the strongest unit down. Both
// callers have entered the city before, which the list moves rely on.
void TAIHandler::ArrangeDefenders(TCity* city) {
    const int32_t qID = city->ID;
    auto Q = [&] { return Scenario->FindCityByID(qID); };
    for (int i = city->DefenderSlots.Count() - 1; i >= 0; --i) {
        TCity* q = Q();
        if (!q) return;
        // The count is tested again because each move can shorten the list the loop started from.
        if (i < q->DefenderSlots.Count())
            if (TUnit* unit = q->DefenderSlots[i]) MoveCityUnit(kCityListDefenders, unit->ID, kCityListInside, 0);
    }
    TCity* q = Q();
    if (!q) return;
    // Taken only after the rows are empty, so that former defenders compete with everyone else.
    const std::vector<int32_t> inside = StrengthOrder(*q);
    for (int32_t row = 0; row < q->DefenderRows; ++row) {
        int placed = 0;
        // Read from the back, strongest first: strengths 3, 5, 9 of one owner are tried as 9, 5,
        // 3. Each row starts from the back again, and units already placed in an earlier row drop
        // out at the inside test.
        for (int k = int(inside.size()) - 1; k >= 0 && placed < kGroupSlots; --k) {
            q = Q();
            if (!q) return;
            TUnit* unit = Scenario->Units.FindByID(inside[size_t(k)]);
            if (!unit || !q->IsUnitInside(unit) || q->GetUnitOwner(unit) != Player) continue;
            // Anything but 0 is a refusal for this row; the unit is tried again for the next one.
            if (q->CanAddDefender(row, unit) != 0) continue;
            if (MoveCityUnit(kCityListInside, unit->ID, kCityListDefenders, row) == arDone) ++placed;
        }
    }
}

}  // namespace AIHandler
