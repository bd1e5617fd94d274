// The computer turn: a few passes in which the handler brings its units, tasks and multitasks up
// to date and carries them out, then the end of the turn.
#include <algorithm>

#include "ai/ai_handler.h"
#include "definitions/rule_ids.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

constexpr int kPasses = 4;
constexpr int kMergeRadius = 16;  // path cost below which two attack targets are one fight
constexpr int kFarCost = 30;      // a task whose units stand further away is never merged
// Merging stops once this many units are reached but does not split a task: five units may still
// take in a task with three, which makes eight.
constexpr int kMergeUnits = 6;

// 100 / (DEFENCE + 1); a DEFENCE below 0 cannot come from the game's data but can from a script,
// and would divide by zero.
int32_t PriorityForDefence(int32_t defence) { return 100 / std::max<int32_t>(1, defence + 1); }

// Clears the turn's flag and frees what was kept for it, however the turn ends.
class TTurnScope {
public:
    explicit TTurnScope(TAIHandler& handler) : handler_(handler) { handler_.TurnRunning = true; }
    // The lists are emptied before the retired objects are freed, so that neither is left pointing
    // at them.
    ~TTurnScope() {
        handler_.TurnRunning = false;
        handler_.MultiTasks.Clear();
        handler_.UsableUnits.Clear();
        handler_.FreeRetired();
    }

private:
    TAIHandler& handler_;
};

}  // namespace

// Plays one whole turn: forgets what was noted in the last one, announces the start, runs the
// passes and announces the end.
void TAIHandler::PlayTurn() {
    ExecutedKinds.clear();
    ForgetFills();
    PostTurnStart();
    {
        // Declared before the hold and therefore destroyed after it. Both are gone when the block
        // closes, so the end of the turn is posted with the flag down and the lists empty.
        TTurnScope turn(*this);
        TWorldHold hold(*this);
        RunPasses();
    }
    PostEndTurn();
}

// Each pass runs the script orders, brings units, targets and tasks up to date, finds units for
// the tasks and carries out the multitasks built from them. The turn ends early when no usable
// unit, no task or no multitask is left. Script orders in the last pass add another one, so that
// their effect is still played.
void TAIHandler::RunPasses() {
    int passes = IsNeutral() ? 1 : kPasses;
    for (int i = 0; i < passes; ++i) {
        // With four passes, orders run at i = 3 raise the number to five.
        if (ExecuteScriptCommands() && i == passes - 1) ++passes;
        RefreshUnits();
        if (UsableUnits.Count() == 0) {
            // Nothing will be done with the notifications this turn, so they are dropped rather
            // than kept for the next.
            Player->ClearNotifications();
            break;
        }
        PassFlag = 1;
        RefreshTargets();
        if (!UpdateTasks()) {
            Player->ClearNotifications();
            break;
        }
        ConsumeNotifications();
        // Second time in this pass: UpdateTasks may have created tasks, and the notifications may
        // have moved targets or woken tasks.
        RefreshTargets();
        RecruitForTasks();
        if (!BuildMultiTasks()) break;
        // The multitasks are looked at by ID: script orders run between them may delete tasks.
        const int count = MultiTasks.Count();
        // Both bounds are needed: the list may become shorter while it is worked through.
        for (int m = 0; m < count && m < MultiTasks.Count(); ++m) {
            TAIMultiTask* multi = MultiTasks[m];
            if (multi->Members.Count() == 0) continue;
            const int32_t kind = multi->Members[0]->Kind();
            // Escorts wait until the others have moved: passes 0 and 1 run everything else, 2 and
            // 3 only escorts, and any added pass from 4 on runs both.
            const bool run = kind == tkEscortUnit ? i >= 2 : (i < 2 || i >= 4);
            if (!run) continue;
            ExecutedKinds.emplace_back(i, kind);
            ExecuteMultiTask(multi);
            // Orders may have changed the tasks from which the list was built, so the rest of it
            // is left and the next pass builds a new one.
            if (ExecuteScriptCommands()) {
                if (i == passes - 1) ++passes;
                break;
            }
        }
    }
}

// Rebuilds the list of usable units and takes the unusable ones out of tasks and armies. The inner
// loops run backwards because each removal shortens the list they walk.
void TAIHandler::RefreshUnits() {
    UsableUnits.Clear();
    for (TAIUnit* u : Units)
        if (u->IsUsable()) UsableUnits.Add(u);
    for (int t = Tasks.Count() - 1; t >= 0; --t) {
        TAITask* task = Tasks[t];
        TAITarget& target = task->Target();
        // Tasks with a valid unit as target keep their units, even those that are not usable at
        // the moment.
        if (target.Valid && target.TargetKind == kTargetUnit) continue;
        for (int i = task->Units.Count() - 1; i >= 0; --i) {
            TAIUnit* u = task->Units[i];
            if (!u->IsUsable()) task->ReleaseUnit(u);
        }
    }
    for (TAIArmy* army : Armies)
        for (int i = army->Units.Count() - 1; i >= 0; --i) {
            TAIUnit* u = army->Units[i];
            if (!u->IsUsable()) army->RemoveUnit(u);
        }
}

void TAITask::RefreshTarget() {
    TAITarget& t = Target();
    // An unseen target keeps its last known cell, which is where the units go on searching for it.
    if (!t.Validate() || !t.IsVisible()) return;
    t.UpdateCell();
    if (Kind() != tkAttackUnit) return;
    TUnit* unit = t.GetUnit();
    // Wakes an attack task that UpdateTasks had put to sleep, now that its target is in sight and
    // still hostile.
    if (unit && Handler->Player->GetRelation(unit->GetPlayer()) == kRelationEnemy) Active = 1;
}

void TAIHandler::RefreshTargets() {
    for (TAITask* task : Tasks) task->RefreshTarget();
}

// Tells whether a task has served its purpose, judged by its kind. UpdateTasks asks this only of
// active tasks and deletes those that answer true.
bool TAITask::IsFinished() {
    TAITarget& t = Target();
    TPlayer* player = Handler->Player;
    switch (Kind()) {
        case tkAttackUnit: {
            if (!t.Validate()) return true;
            TUnit* unit = t.GetUnit();
            // An attack is also over when the target has come to belong to this player.
            return player->GetRelation(unit->GetPlayer()) == kRelationSelf;
        }
        case tkAttackGroup:
            return !t.Validate() || player->GetRelationToGroup(t.GetGroup()) == kRelationSelf;
        case tkEscortUnit:
        case tkFollowUnit: {
            if (!t.Validate()) return true;
            TUnit* unit = t.GetUnit();
            // Outside a city the task goes on. Inside one it ends when the unit's owner is neither
            // this player nor a friend.
            if (!unit || !unit->GetCity()) return false;
            int32_t relation = player->GetRelation(unit->GetPlayer());
            return relation != kRelationSelf && relation != kRelationFriend;
        }
        case tkGoToArea: {
            // Neutral units never finish such a task, which keeps them tied to their area.
            if (Handler->IsNeutral()) return false;
            for (TAIUnit* u : Units) {
                if (!u->IsValid()) continue;
                int32_t c, r;
                u->GetCell(c, r);
                // One unit inside the square is enough; the others need not arrive.
                if (WithinSquare(c, r, t.Column, t.Row, t.Radius)) return true;
            }
            return false;
        }
        default: return false;
    }
}

// Deletes finished tasks, gives up attacks whose target is lost from sight and creates attacks on
// new enemies. Neutral players only get tasks for their animals. False means that there is no task
// at all, which ends the turn.
bool TAIHandler::UpdateTasks() {
    if (IsNeutral()) {
        CreateNeutralTasks();
        return Tasks.Count() > 0;
    }
    // Backwards, because DeleteTask takes entries out of the list.
    for (int t = Tasks.Count() - 1; t >= 0; --t) {
        TAITask* task = Tasks[t];
        if (!task->Active) continue;
        if (task->IsFinished()) {
            DeleteTask(task);
            continue;
        }
        if (task->Kind() != tkAttackUnit || task->Target().IsVisible()) continue;
        TUnit* unit = task->Target().GetUnit();
        if (unit && unit->GetGroup()) {
            const TAITarget& target = task->Target();
            // A unit within 3 of the last known cell while the target is still unseen means that
            // it has gone. The task is then put to sleep, not deleted, until the target is seen
            // again.
            bool reached = false;
            for (TAIUnit* u : task->Units) {
                if (!u->IsValid()) continue;
                int32_t c, r;
                u->GetCell(c, r);
                reached = reached || WithinSquare(c, r, target.Column, target.Row, 3);
            }
            if (reached) {
                task->Active = 0;
                task->ReleaseAll();
            }
        } else if (unit && unit->GetCity()) {
            // An unseen target in a city is given up at once, without first going there.
            task->ReleaseAll();
            task->Active = 0;
        }
    }
    CreateAttackTasks();
    return Tasks.Count() > 0;
}

// Sees to it that every enemy unit in a group or city has exactly one new or existing attack task;
// units for hire are left out.
void TAIHandler::CreateAttackTasks() {
    for (TUnit* unit : Scenario->Units) {
        if (!unit->GetGroup() && !unit->GetCity()) continue;
        if (Player->GetRelation(unit->GetPlayer()) != kRelationEnemy || unit->IsForHire()) continue;
        // Sleeping tasks count too, otherwise a lost target would get another task in each pass.
        bool aimed = false;
        for (TAITask* task : Tasks)
            aimed = aimed || (task->Kind() == tkAttackUnit && task->Target().ObjectID == unit->ID);
        if (aimed) continue;
        auto* task = new TAITask(this);
        task->Init(this, true);
        task->Header->Kind = tkAttackUnit;
        // A weaker defence gives a higher priority: 0 gives 100, 4 gives 20.
        task->Priority = PriorityForDefence(unit->BaseStats.Defence.Value);
        TAITarget& t = task->Target();
        t.TargetKind = kTargetUnit;
        t.ObjectID = unit->ID;
        t.Valid = 1;
        if (TGroup* group = unit->GetGroup()) {
            t.Column = GroupColumn(group);
            t.Row = GroupRow(group);
        } else {
            CityCell(unit->GetCity(), t.Column, t.Row);
        }
        // The task is created for unseen enemies as well but sleeps until they come into sight.
        task->Active = t.IsVisible();
        Tasks.Add(task);
    }
}

// Gives each free animal of a neutral player a task of its own, bound to a radius of 3 around the
// cell where it stands.
void TAIHandler::CreateNeutralTasks() {
    for (TAIUnit* u : UsableUnits) {
        if (!u->IsValid() || !u->GetGroup() || u->Taken) continue;
        TUnit* unit = u->GetUnit();
        // The unit's copy of its definition's type.
        if (unit->UnitType != utAnimal) continue;
        auto* task = new TAITask(this);
        task->Init(this, true);
        int32_t c, r;
        u->GetCell(c, r);
        task->SetGoToArea(c, r, 3);
        task->Priority = 50;
        task->Active = 1;
        task->AddUnit(u);
        Tasks.Add(task);
    }
}

// Takes over the reported cell if the message concerns this task's target. An attack also wakes up
// when the target is still hostile; the cell is taken in either case.
void TAITask::ApplyNotification(const TNotification& n) {
    TAITarget& t = Target();
    if (!t.Valid || t.ObjectID != n.UnitID) return;
    if (Kind() == tkAttackUnit) {
        TUnit* unit = t.GetUnit();
        if (unit && Handler->Player->GetRelation(unit->GetPlayer()) == kRelationEnemy) Active = 1;
    }
    t.SetCellFrom(n);
}

void TAIHandler::ConsumeNotifications() {
    while (TNotification* n = Player->PopNotification()) {
        // Only these three kinds reach the tasks. Every message popped belongs to this loop and is
        // deleted, whatever its kind.
        if (n->Kind == nkUnitSeen || n->Kind == nkSpellSeen || n->Kind == nkUnitDiscovered)
            for (TAITask* task : Tasks) task->ApplyNotification(*n);
        delete n;
    }
}

// Builds the multitasks of the pass from the active tasks. Attacks on targets close to each other
// are merged into one; tasks for areas, escorts, followers and cities each get their own. False
// when nothing came of it.
bool TAIHandler::BuildMultiTasks() {
    // A separate list, so that merged tasks can be struck out without being removed from Tasks.
    std::vector<TAITask*> work;
    for (TAITask* task : Tasks)
        if (task->Active) work.push_back(task);
    MultiTasks.Clear();

    auto targetDefence = [](TAITask* t) {
        TUnit* unit = t->Target().GetUnit();
        // A target that cannot be found counts as defence 0 and so gets priority 100.
        return unit ? int32_t(unit->Stats.Defence.Value) : 0;
    };
    // A single valid unit that is too far away is enough to keep the whole task out of a merge.
    auto isFar = [](TAITask* t) {
        for (TAIUnit* u : t->Units)
            if (u->IsValid() && u->PathCostTo(t->Target().Column, t->Target().Row) > kFarCost) return true;
        return false;
    };
    auto newMulti = [this](TAITask* first) {
        auto* multi = new TAIMultiTask(this);
        multi->CombinedTask = std::make_unique<TAITask>(this);
        multi->CombinedTask->Init(this, true);
        multi->Members.Add(first);
        return multi;
    };

    for (size_t i = 0; i < work.size(); ++i) {
        TAITask* t = work[i];
        TAIMultiTask* multi = nullptr;
        // An attack without units gets no multitask.
        if (t->Kind() == tkAttackUnit && t->Target().Valid && t->Units.Count() > 0) {
            // Follows the target's present defence, not the base value used at creation. A
            // priority of 100 or more is left as it stands.
            if (t->Priority < 100) t->Priority = PriorityForDefence(targetDefence(t));
            multi = newMulti(t);
            int count = t->Units.Count();
            if (!isFar(t) && count < kMergeUnits)
                for (size_t j = work.size() - 1; j > i && count < kMergeUnits; --j) {
                    TAITask* u = work[j];
                    if (u->Kind() != tkAttackUnit || !u->Target().Valid || u->Units.Count() == 0) continue;
                    if (PathCost(u->Target().Column, u->Target().Row, t->Target().Column, t->Target().Row) >=
                        kMergeRadius)
                        continue;
                    if (isFar(u)) continue;
                    if (u->Priority < 100) u->Priority = PriorityForDefence(targetDefence(u));
                    multi->Members.Add(u);
                    count += u->Units.Count();
                    // Struck out so that the outer loop does not also give it a multitask of its
                    // own.
                    work.erase(work.begin() + std::ptrdiff_t(j));
                }
        } else if (t->Kind() == tkGoToArea || t->Kind() == tkGuardArea || t->Kind() == tkEscortUnit ||
                   t->Kind() == tkFollowUnit) {
            multi = newMulti(t);
        } else if (t->Kind() == tkGoToCity) {
            TCity* city = t->Target().GetCity();
            if (city && !city->NoScreen) multi = newMulti(t);
        }
        if (multi) MultiTasks.Add(multi);
    }
    return MultiTasks.Count() > 0;
}

namespace {

// Fills the combined task with what the members ask for at this moment. False when no order can be
// made of them, which ends the execution.
bool MergeOrders(TAIHandler& handler, TAIMultiTask& multi) {
    if (multi.Members.Count() == 0) return false;
    TAITask* first = multi.Members[0];
    TAITask& combined = *multi.CombinedTask;
    const int32_t kind = first->Kind();
    if (kind == tkAttackUnit) {
        // The first member leads until a visible, hostile target with a higher priority turns up,
        // or any such target if the leader's own is lost or unseen. A tie keeps the earlier one:
        // priorities 20, 33, 33 choose the second.
        TAITask* best = first;
        for (int i = 1; i < multi.Members.Count(); ++i) {
            TAITask* r = multi.Members[i];
            TAITarget& rt = r->Target();
            if (!(rt.Validate() && rt.IsVisible() && rt.IsHostile())) continue;
            TAITarget& bt = best->Target();
            if (!bt.Validate() || !bt.IsVisible() || best->Priority < r->Priority) best = r;
        }
        TAITarget& bt = best->Target();
        // The first member entered the comparison untested, so the winner is checked here.
        if (!bt.Validate() || !bt.IsHostile()) return false;
        // The members each aim at a single unit, but the combined order goes against the whole
        // group in which the chosen target stands.
        combined.Header->Kind = tkAttackGroup;
        TAITarget& ct = combined.Target();
        ct.TargetKind = kTargetGroup;
        ct.SetObject(bt.GetGroup());
        ct.Column = bt.Column;
        ct.Row = bt.Row;
        combined.Priority = best->Priority;
        // This runs again in every round, so the units of the previous round are cleared before
        // those of all members are collected, not just the winner's.
        combined.Units.Clear();
        for (TAITask* member : multi.Members)
            for (TAIUnit* u : member->Units) {
                combined.Units.Add(u);
                u->Fitness->Header = combined.Header.get();
            }
        return true;
    }
    // Relies on the order of the task kinds: everything from tkGoToArea to tkFollowUnit is copied
    // from the only member.
    if (kind >= tkGoToArea && kind <= tkFollowUnit) {
        combined.Clear();
        combined.Assign(*first);
        return true;
    }
    (void)handler;
    return false;
}

}  // namespace

// Merges and executes in turn until an executor answers 0. False means that the members no longer
// yield an order.
bool TAIHandler::ExecuteMultiTask(TAIMultiTask* multi) {
    // An executor answers non-zero when its target is gone; the merge then picks the next one.
    // Each round needs a target that still stands, so the rounds are bounded by the targets.
    for (int round = 0; round < 64; ++round) {
        // Merged anew each round, since the last execution may have removed the target that was
        // chosen before.
        if (!MergeOrders(*this, *multi)) return false;
        TAITask* task = multi->CombinedTask.get();
        int32_t result = 0;
        switch (task->Kind()) {
            case tkAttackGroup: result = ExecuteAttackGroup(task, nullptr); break;
            case tkGoToArea: result = ExecuteGoToArea(task, nullptr); break;
            case tkGuardArea: result = ExecuteGuardArea(task); break;
            case tkEscortUnit: result = ExecuteEscort(task); break;
            case tkGoToCity: result = ExecuteGoToCity(task); break;
            case tkFollowUnit: result = ExecuteFollow(task); break;
            default: break;
        }
        if (!result) return true;
    }
    return true;
}

}  // namespace AIHandler
