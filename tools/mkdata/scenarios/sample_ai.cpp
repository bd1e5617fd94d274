/*
 * Gives computer players their AI units, tasks and queued orders while a sample map is built. The
 * functions read the scenario's units and objects, so cities and groups must be placed first.
 * Units are registered with a player's handler before tasks look them up through FindAIUnit.
 * Armies and tasks join the handler's lists, and the queued text orders refer to them by ID.
 */
#include "sample_ai.h"

#include <string>

#include "ai/ai_handler.h"
#include "platform/codepage.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace MkData::Scenarios {

using namespace GameData;
using namespace AIHandler;

namespace {

// The task is already in the handler's list when returned; callers fill in its target and units
// afterwards.
TAITask* NewTask(TAIHandler& ai, const char* name, int32_t kind, int32_t priority) {
    auto* task = new TAITask(&ai);
    task->Init(&ai, true);
    task->Name = Platform::Utf8ToCp1250(name);
    task->Header->Kind = kind;
    task->Priority = priority;
    ai.Tasks.Add(task);
    return task;
}

}  // namespace

void RegisterUnitsWithAI(TScenario& s) {
    // The FindAIUnit check skips units that GiveStandingOrders or SendAgainstCity registered
    // earlier, so only later ones, such as mercenaries, are added.
    for (TPlayer* p : s.Players)
        for (TUnit* u : s.Units)
            if (u->GetPlayer() == p && !AIHandler::HandlerOf(*p).FindAIUnit(u)) p->AI->AddUnit(u);
}

void GiveStandingOrders(TScenario& s, int player) {
    TPlayer& p = *s.Players[player];
    TAIHandler& ai = AIHandler::HandlerOf(p);
    TCity* home = nullptr;
    TCity* target = nullptr;
    for (TMapObject* o : s.Objects) {
        if (o->Kind != kMapObjectCity) continue;
        auto* city = static_cast<TCity*>(o);
        if (!home && city->Owner == player) home = city;
        if (!target && p.GetRelation(city->GetOwner()) == kRelationEnemy) target = city;
    }
    for (TUnit* u : s.Units)
        if (u->GetPlayer() == &p) ai.AddUnit(u);

    if (home) {
        auto* army = new TAIArmy(&ai);
        army->Init(&ai, true);
        army->Name = Platform::Utf8ToCp1250("Posádka");
        ai.Armies.Add(army);
        // Slots may be empty: the stand-alone map's castle fills 0, 1 and 3, so three defenders
        // join and slot 2 is skipped.
        for (TUnit* u : home->DefenderSlots)
            if (u) army->AddUnit(ai.FindAIUnit(u));
        TAITask* guard = NewTask(ai, "Stráž hradu", tkGuardArea, 50);
        guard->SetGoToArea(home->Column(), home->Row(), 3);
        // Set again so the task ends as a guard whatever kind SetGoToArea leaves.
        guard->Header->Kind = tkGuardArea;
        guard->AddArmy(army);
        for (TUnit* u : home->UnitsInside) guard->AddUnit(ai.FindAIUnit(u));
    }
    if (target) {
        TAITask* march = NewTask(ai, "Na nepriateľa", tkGoToCity, 75);
        TAITarget& t = *march->Header->Target;
        t.TargetKind = kTargetCity;
        t.ObjectID = target->ID;
        t.Valid = 1;
        t.Column = target->Column();
        t.Row = target->Row();
        march->Active = 0;  // until a script's order wakes it
        // Only units in the player's groups march; those inside cities are left out.
        for (TMapObject* o : s.Objects)
            if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == player)
                for (TUnit* u : static_cast<TGroup*>(o)->Units)
                    if (u) march->AddUnit(ai.FindAIUnit(u));
        ai.Orders.Push("ACTIVATE_TASK " + std::to_string(march->ID));
        // The garrison's army then leaves its post and marches too.
        if (ai.Armies.Count() > 0) {
            std::string army = std::to_string(ai.Armies[0]->ID);
            // The army already belongs to the guard task, so its release is queued before the new
            // assignment.
            ai.Orders.Push("UNASSIGN_ARMY_TASK " + army);
            ai.Orders.Push("ASSIGN_ARMY_TASK " + army + " " + std::to_string(march->ID));
        }
    }
}

void SendAgainstCity(TScenario& s, int player, const TCity& target) {
    TPlayer& p = *s.Players[player];
    for (TUnit* u : s.Units)
        if (u->GetPlayer() == &p && !AIHandler::HandlerOf(p).FindAIUnit(u)) p.AI->AddUnit(u);
    TAITask* march = NewTask(AIHandler::HandlerOf(p), "Na hranicu", tkGoToCity, 75);
    TAITarget& t = *march->Header->Target;
    t.TargetKind = kTargetCity;
    t.ObjectID = target.ID;
    t.Valid = 1;
    t.Column = target.Column();
    t.Row = target.Row();
    // Active from the start, so no queued order is needed.
    march->Active = 1;
}

}  // namespace MkData::Scenarios
