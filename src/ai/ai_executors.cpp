// The executors: a task made into orders. The units come out of cities, are formed into groups of
// up to three, walk to the target and fight what they meet. Guard, escort and follow tasks run
// the attack or go-to-area executor on a temporary task, with themselves as the outer task.
#include <algorithm>
#include <cmath>

#include "ai/ai_handler.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

// A task made, run and destroyed within one executor call. The units it held measure against
// the task they came from again once it is gone.
class TTemporaryTask {
public:
    // The priority is taken over so that the executor run on this task fights or holds back as the
    // original task would.
    TTemporaryTask(TAIHandler& handler, TAITask& from) : from_(from), task_(&handler) {
        task_.Init(&handler, true);
        task_.Priority = from.Priority;
    }
    ~TTemporaryTask() {
        // This runs while task_ still exists. Without it the units' Fitness would point to a
        // header that is destroyed right after.
        for (TAIUnit* u : task_.Units) u->Fitness->Header = from_.Header.get();
    }
    TAITask* operator->() { return &task_; }
    TAITask* get() { return &task_; }
    // Besides listing the units, this points their Fitness at the temporary target, so that
    // distances are measured to it. Units no longer valid are left out.
    void CopyUnits() {
        for (TAIUnit* u : from_.Units)
            if (u->IsValid()) {
                task_.Units.Add(u);
                u->Fitness->Header = task_.Header.get();
            }
    }
    // The cell is filled in along with the object, because ExecuteAttackGroup uses it to choose
    // the city exit and to walk towards a target out of sight. The group must not be null.
    void AttackGroup(const TGroup* group) {
        task_.Header->Clear();
        task_.Header->Kind = tkAttackGroup;
        TAITarget& t = task_.Target();
        t.TargetKind = kTargetGroup;
        t.SetObject(group);
        t.Column = GroupColumn(group);
        t.Row = GroupRow(group);
    }

private:
    TAITask& from_;
    TAITask task_;
};

// Units that could not be brought out of a city have no group and are left out.
std::vector<TAIUnit*> UnitsInGroups(const TAITask& task) {
    std::vector<TAIUnit*> out;
    for (TAIUnit* u : task.Units)
        if (u->IsValid() && u->GetGroup()) out.push_back(u);
    return out;
}


}  // namespace

// Below priority 75 this is true, above it false, and at 75 it draws each time, so two calls for
// the same task can differ. Callers that need one answer for several steps must keep it.
bool TAIHandler::IsAggressive(const TAITask* task) {
    return task->Priority < 75 || (task->Priority == 75 && Draw() < 0.5);
}

void TAIHandler::FightWeakEnemiesNear(const std::vector<TAIUnit*>& units, TAITask* task) {
    // Each fight that is won looks again; the enemies near the group bound the rounds.
    for (int fights = 0; fights < 16; ++fights) {
        TGroup* g = SelectedGroup();
        if (!g) return;
        TUnit* d = FindWeakestEnemyNear(GroupColumn(g), GroupRow(g), 2);
        TGroup* dg = d ? d->GetGroup() : nullptr;
        // The odds must be better than two to one: against a counter damage of 10, an attack of 20
        // is not enough and 21 is.
        if (!dg || !(dg->EstimateReadyCounterDamage(g) * 2 < g->EstimateReadyAttackDamage(dg))) return;
        if (!FightGroup(units, dg, task) || !SelectedGroup()) return;
    }
}

namespace {

// The escort's care for the escorted unit's group, from the group just formed.
// False when no group is selected any more.
bool SupportEscorted(TAIHandler& ai, TAITask* outer) {
    // True here means there is nothing to support, either because the outer task is no escort or
    // because the escorted unit has no group on the map. The caller then carries on as usual.
    if (!outer || outer->Kind() != tkEscortUnit || !outer->Target().Validate()) return true;
    TUnit* e = outer->Target().GetUnit();
    TGroup* eg = e ? e->GetGroup() : nullptr;
    if (!eg) return true;
    const int32_t egID = eg->ID;
    // Measured on the escorted unit itself, against half of its base hit points, although the
    // spell goes to its whole group.
    if (e->Stats.HitPoints.Value < e->BaseStats.HitPoints.Base / 2) ai.TryCastList(L6, ai.SelectedGroup(), eg);
    if (!ai.SelectedGroup()) return false;
    eg = ai.Scenario->FindGroupByID(egID);
    // Only with an enemy within 3 cells. The group is fetched again by ID after each spell,
    // because a cast may change or remove it.
    if (eg && outer->Target().Validate() && ai.HostileNear(GroupColumn(eg), GroupRow(eg), 3)) {
        ai.TryCastList(L3, ai.SelectedGroup(), eg);
        eg = ai.Scenario->FindGroupByID(egID);
        if (ai.SelectedGroup() && eg && outer->Target().Validate()) ai.TryCastList(L2, ai.SelectedGroup(), eg);
    }
    return ai.SelectedGroup() != nullptr;
}

}  // namespace

// Returns 1 when the attack is over, because the target is gone or a fight succeeded, and 0 when
// there is more to do. `outer` is the guard or escort task on whose behalf the attack runs; it
// brings in the care for the escorted unit and is the task handed to FightGroup.
int32_t TAIHandler::ExecuteAttackGroup(TAITask* task, TAITask* outer) {
    if (task->Units.Count() == 0) return 0;
    TAITarget& target = task->Target();
    if (!target.Validate()) return 1;
    LeaveCities(std::vector<TAIUnit*>(task->Units.begin(), task->Units.end()), nullptr, target.Column, target.Row);
    std::vector<TAIUnit*> candidates = UnitsInGroups(*task);
    // An unseen target is first sought within 2 cells of its stored cell. The temporary task ends
    // with this block, so the units measure against the attack task again before they are sorted.
    if (!target.IsVisible()) {
        TTemporaryTask walk(*this, *task);
        walk->SetGoToArea(target.Column, target.Row, 2);
        for (TAIUnit* u : task->Units) walk->Units.Add(u);
        ExecuteGoToArea(walk.get(), task);
    }
    if (!target.Validate()) return 1;
    // Still out of sight after the walk: the task is kept for another try.
    if (!target.IsVisible()) return 0;
    // The walk may have cost units or taken them out of their groups since the list was made.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](TAIUnit* u) { return !u->IsValid() || !u->GetGroup(); }),
                     candidates.end());
    auto byDistance = [&](std::vector<TAIUnit*>& list) {
        for (TAIUnit* u : list) {
            // DistanceToTarget measures against this header, so it has to be set before the score
            // is taken.
            u->Fitness->Header = task->Header.get();
            u->Score = u->Fitness->DistanceToTarget();
        }
        std::stable_sort(list.begin(), list.end(), [](const TAIUnit* a, const TAIUnit* b) { return a->Score < b->Score; });
    };
    byDistance(candidates);
    const std::vector<TAIUnit*> units(task->Units.begin(), task->Units.end());
    std::vector<TAIUnit*> triple;
    while (PickTriple(candidates, triple)) {
        // Sorted again so that triple[0] is the unit nearest to the target; it is the hunter in
        // the searches for other prey below.
        byDistance(triple);
        TGroup* g = Regroup(triple);
        ConsumeNotifications();
        if (!g) continue;
        if (!target.Validate()) return 1;
        TGroup* prey = target.GetGroup();
        int32_t preyID = prey ? prey->ID : 0;
        // The support spells can change both sides, so the group and the prey are fetched again
        // after this. If the group itself is lost, the next three take over.
        if (!SupportEscorted(*this, outer)) continue;
        g = SelectedGroup();
        prey = Scenario->FindGroupByID(preyID);
        if (!g || !prey) return 1;
        // Hopeless for now: against 80 hit points the strike is below 10, and less than 20 mana is
        // left to help. Unless the priority is 100 or more, other prey within 4 cells is taken if
        // it would suffer more and can be reached.
        if (g->EstimateReadyAttackDamage(prey) < prey->GetTotalHitPoints() / 8 && g->GetTotalMana() < 20 &&
            task->Priority < 100) {
            TUnit* better = FindBestPreyNear(triple[0], 4);
            TGroup* bg = better ? better->GetGroup() : nullptr;
            if (bg && g->EstimateReadyAttackDamage(bg) > g->EstimateReadyAttackDamage(prey) && CanReachGroup(bg))
                prey = bg;
        } else if ((IsAggressive(task) && !WithinSquare(GroupColumn(prey), GroupRow(prey), GroupColumn(g), GroupRow(g), 2)) ||
                   (task->Priority < 20 && Draw() < 0.1)) {
            // Prey on the way, taken by an aggressive task whose target is more than 2 cells off,
            // or by one draw in ten below priority 20. It must be worth the stop: damage of an
            // eighth of its hit points, or 20 mana to work with.
            TUnit* better = FindBestPreyNear(triple[0], 2);
            TGroup* bg = better ? better->GetGroup() : nullptr;
            if (bg &&
                (g->EstimateReadyAttackDamage(bg) >= bg->GetTotalHitPoints() / 8 || g->GetTotalMana() >= 20) &&
                CanReachGroup(bg))
                prey = bg;
        }
        if (!FightGroup(units, prey, outer ? outer : task)) continue;
        return 1;
    }
    return 0;
}

// For each group formed: fight weak enemies close by, choose a cell in the area, perhaps cast,
// then walk there and deal with what is discovered. `outer` is the guard, escort, follow or attack
// task behind the walk and changes several of these steps. The result is 0 in every case, so
// callers must check for themselves what was achieved.
int32_t TAIHandler::ExecuteGoToArea(TAITask* task, TAITask* outer) {
    if (task->Units.Count() == 0) return 0;
    const TAITarget target = task->Target();  // a copy: the cell must not move under the walk
    LeaveCities(std::vector<TAIUnit*>(task->Units.begin(), task->Units.end()), nullptr, target.Column, target.Row);
    std::vector<TAIUnit*> candidates = UnitsInGroups(*task);
    const std::vector<TAIUnit*> units(task->Units.begin(), task->Units.end());
    const int32_t radius = target.Radius;
    std::vector<TAIUnit*> triple;
    while (PickTriple(candidates, triple)) {
        TGroup* g = Regroup(triple);
        ConsumeNotifications();
        if (!g) continue;
        if (IsAggressive(task)) FightWeakEnemiesNear(units, task);
        g = SelectedGroup();
        if (!g) continue;
        int32_t dc = target.Column - radius, dr = target.Row - radius;
        // Every group draws its own cell, which spreads them over the area. With column 20 and
        // radius 3 the draw adds 0 to 5 to 17, giving 17 to 22. Radius 0 keeps the exact cell and
        // must skip the draw, which would divide by zero.
        if (radius > 0) {
            dc += RawDraw() % (2 * radius);
            dr += RawDraw() % (2 * radius);
        }
        // An area at the map's edge can reach beyond it.
        dc = std::clamp<int32_t>(dc, 0, Scenario->Width - 1);
        dr = std::clamp<int32_t>(dr, 0, Scenario->Height - 1);
        if (g->GetTotalMana() > 0 && !Player->IsCellVisible(dc, dr)) {
            const int32_t cost = PathCost(GroupColumn(g), GroupRow(g), dc, dr);
            const int32_t ap = g->GetActionPoints();
            // Only for cells at a middling distance: with 20 action points, a cost from 10 to 39.
            // Spell 33 is tried only for a plain area task with a radius; where it is ruled out or
            // fails, L7 follows half the time.
            if (cost >= ap / 2 && cost < 2 * ap && (radius == 0 || outer || !CastSpell33At(g, dc, dr)))
                if (Draw() < 0.5 && SelectedGroup()) TryCastList(L7, SelectedGroup(), SelectedGroup());
        }
        g = SelectedGroup();
        if (!g) continue;
        // A guard already inside its area can use the time to recover or to summon before the test
        // below decides whether it walks at all.
        if (outer && outer->Kind() == tkGuardArea &&
            WithinSquare(GroupColumn(g), GroupRow(g), target.Column, target.Row, radius)) {
            if (Player->IsCellVisible(dc, dr) && g->DeploymentState == kDeploymentPacked) {
                if (g->GetMinHitPoints() <= g->GetWeakestUnitMaxHitPoints() / 3) {
                    RebuildThreatGrid();
                    // Camp is made only where the chosen cell is free of threat, on the spot if
                    // possible, otherwise after a walk to the nearest suitable cell. With a
                    // maximum of 30, it takes a unit at 10 or fewer hit points to get here.
                    if (ThreatAt(dc, dr) == 0 && (g->CanUnfold() || CampNearArea(target.Column, target.Row, radius)))
                        if (TGroup* camp = SelectedGroup()) UnfoldGroup(camp);
                }
                g = SelectedGroup();
                if (!g) continue;
                if (g->GetTotalMana() > 0 && g->DeploymentState == kDeploymentPacked && Draw() <= 0.4) {
                    // Fetched before the cast, since the summoned unit is to join whatever this
                    // one belongs to.
                    TAIUnit* first = FindAIUnit(g->Units[0]);
                    int32_t cc = 0, cr = 0;
                    if (CastBesideGroup(g, cc, cr))
                        if (TGroup* summoned = Scenario->GroupAtCell(cc, cr, nullptr); summoned && summoned->Units[0]) {
                            const int32_t id = summoned->Units[0]->ID;
                            // The army comes first; only a unit outside any army passes on its
                            // task. Without either, the summoned unit is left unassigned.
                            if (first && first->InArmy && first->Army)
                                QueueAddUnitArmy(id, first->Army->ID);
                            else if (TAITask* on = first ? FindTaskOfUnit(first) : nullptr)
                                QueueAssignUnitTask(id, on->ID);
                        }
                }
            }
        } else if (outer && outer->Kind() == tkEscortUnit) {
            if (!SupportEscorted(*this, outer)) continue;
        }
        g = SelectedGroup();
        if (!g) continue;
        // Being in the area is enough when the chosen cell is in view, so groups do not wander
        // about inside it. For a neutral player the group must stand on the very cell, which keeps
        // it moving.
        if (WithinSquare(GroupColumn(g), GroupRow(g), target.Column, target.Row, radius) &&
            Player->IsCellVisible(dc, dr) &&
            (!IsNeutral() || (GroupColumn(g) == dc && GroupRow(g) == dr)))
            continue;
        // If another group holds the cell, the walk goes to a reachable one towards it instead,
        // written back into dc and dr; if there is none, this group stays.
        if (Scenario->GroupAtCell(dc, dr, g) && !FindReachableCellTowards(dc, dr)) continue;
        // Needed for the reserve below, which reads the threat where each walk would end.
        RebuildThreatGrid();
        if (g->DeploymentState == kDeploymentCamp) FoldGroup(g);
        bool castForPoints = false;
        // Each round is a walk that a discovery stopped; the group's action points bound them.
        for (int walks = 0; walks < 64; ++walks) {
            g = SelectedGroup();
            if (!g) break;
            // Ten action points are held back in case of an enemy, but none by neutral players,
            // nor when the cell where this walk would end is free of threat.
            int32_t reserve = IsNeutral() ? 0 : 10;
            int32_t sc = dc, sr = dr;
            if (!Scenario->IsInRange(sc, sr)) FindReachableCellTowards(sc, sr);
            int32_t oc, orow;
            if (Scenario->FindReachableCellOnPath(sc, sr, g, oc, orow) && ThreatAt(oc, orow) == 0) reserve = 0;
            const int32_t result = MoveTo(dc, dr, true, reserve, false);
            if (!SelectedGroup()) break;
            // Only a walk without an outer task may buy more points with L4, and only once.
            if (!outer && result == arNoActionPoints && !castForPoints) {
                castForPoints = true;
                if (TryCastList(L4, SelectedGroup(), SelectedGroup())) continue;
            }
            if (result != arDiscovered) break;
            bool stop = false;
            for (int i = 0; i < Player->GetNotificationCount() && !stop; ++i) {
                const TNotification* seen = Player->GetNotification(i);
                if (!seen || seen->Kind != nkUnitDiscovered) continue;
                const TNotification n = *seen;
                TUnit* unit = Scenario->Units.FindByID(n.UnitID);
                TGroup* d = unit ? unit->GetGroup() : nullptr;
                if (!d || RelationTo(d) != kRelationEnemy) continue;
                const int32_t dID = d->ID;
                g = SelectedGroup();
                // Done before the odds are weighed. The spell may alter either side, which is why
                // the group and the enemy are both fetched again.
                if (g->GetActionPoints() < 15) TryCastList(L4, g, g);
                g = SelectedGroup();
                if (!g) {
                    stop = true;
                    break;
                }
                d = Scenario->FindGroupByID(dID);
                // The fight needs odds above 1.2 and an enemy within 2 cells: against a counter
                // damage of 10, 12 is not enough and 13 is. With an outer task the aggressiveness
                // is not asked, so priority does not hold a guard or escort back.
                if ((outer || IsAggressive(task)) && d &&
                    g->EstimateReadyAttackDamage(d) > 1.2 * d->EstimateReadyCounterDamage(g) &&
                    WithinSquare(GroupColumn(d), GroupRow(d), GroupColumn(g), GroupRow(g), 2))
                    FightGroup(units, d, task);
                else if (!outer && Player->GetNotificationCount() < 4 && d)
                    TryCastList(L14, g, d);
                if (!SelectedGroup()) stop = true;
            }
            // Used up so that the next round sees only what its own walk discovers.
            ConsumeNotifications();
            if (stop || !SelectedGroup()) break;
        }
    }
    return 0;
}

namespace {

// The original task of a combined copy, so that what it chases outlasts the pass.
void RememberChase(TAIHandler& ai, TAITask* task) {
    // Does nothing when the task is itself the one found under its ID.
    if (TAITask* original = ai.FindTask(task->ID); original && original != task) {
        original->Target().ChasedKind = task->Target().ChasedKind;
        original->Target().ChasedID = task->Target().ChasedID;
    }
}

// Guard and escort: the enemy the task chases while it stays within the chase square of the
// centre (else the weakest visible one there) is attacked; without one the units hold the area.
int32_t ChaseOrHold(TAIHandler& ai, TAITask* task, int32_t cx, int32_t cy, int32_t chase, int32_t radius) {
    TAITarget& t = task->Target();
    TUnit* c = t.GetChasedObject();
    // The chase ends when the enemy has no group on the map any more, as inside a city, or has
    // left the square around the centre.
    if (c && (!c->GetGroup() || !WithinSquare(GroupColumn(c->GetGroup()), GroupRow(c->GetGroup()), cx, cy, chase))) {
        t.ChasedKind = 0;
        t.ChasedID = 0;
        c = nullptr;
    }
    if (!c) {
        c = ai.FindWeakestEnemyNear(cx, cy, chase);
        if (c) {
            t.ChasedKind = kTargetUnit;
            t.ChasedID = c->ID;
        }
    }
    // Comes after the choice and before the fight, so that a chase given up is cleared in the
    // original too and a new one is kept however the fight ends.
    RememberChase(ai, task);
    TTemporaryTask temp(ai, *task);
    if (c) {
        // The group is certain here: a kept chase was tested for one above, and
        // FindWeakestEnemyNear returns only units that have one.
        temp.AttackGroup(c->GetGroup());
        temp.CopyUnits();
        return ai.ExecuteAttackGroup(temp.get(), task);
    }
    // The original goes along as the outer task, which is how ExecuteGoToArea tells a guard, who
    // may camp and summon, from an escort, who supports.
    temp->SetGoToArea(cx, cy, radius);
    temp.CopyUnits();
    return ai.ExecuteGoToArea(temp.get(), task);
}

}  // namespace

int32_t TAIHandler::ExecuteGuardArea(TAITask* task) {
    if (task->Units.Count() == 0) return 0;
    TAITarget& t = task->Target();
    const int32_t cx = t.Column, cy = t.Row, radius = t.Radius;
    // Guards may pursue half a radius beyond their area, rounded down: radius 3 gives 4, radius 5
    // gives 7.
    const int32_t chase = int32_t(std::trunc(1.5 * radius));
    return ChaseOrHold(*this, task, cx, cy, chase, radius);
}

int32_t TAIHandler::ExecuteEscort(TAITask* task) {
    if (task->Units.Count() == 0 || !task->Target().Validate()) return 0;
    TAITarget& t = task->Target();
    TUnit* e = t.GetUnit();
    if (!e) return 0;
    if (TGroup* eg = e->GetGroup()) {
        const int32_t ec = GroupColumn(eg), er = GroupRow(eg), radius = t.Radius;
        // The centre is where the escorted unit stands now, so the area moves along with it from
        // one call to the next. The chase gets no extra reach, which keeps the escort close.
        return ChaseOrHold(*this, task, ec, er, radius, radius);
    }
    if (TCity* city = e->GetCity()) {
        // Judged by the player of the escorted unit, whereas ExecuteFollow judges by the relation
        // to the city. Only an own or friendly one is followed inside.
        const int32_t relation = Player->GetRelation(e->GetPlayer());
        if (relation != kRelationSelf && relation != kRelationFriend) return 0;
        TTemporaryTask temp(*this, *task);
        temp->SetGoToCity(city);
        temp.CopyUnits();
        return ExecuteGoToCity(temp.get());
    }
    return 0;
}

int32_t TAIHandler::ExecuteFollow(TAITask* task) {
    if (task->Units.Count() == 0 || !task->Target().Validate()) return 0;
    TUnit* f = task->Target().GetUnit();
    if (!f) return 0;
    if (TGroup* fg = f->GetGroup()) {
        TTemporaryTask temp(*this, *task);
        // Following has no chase of its own: the units just go to the area around the unit's
        // present cell and fight only what the walk brings up.
        temp->SetGoToArea(GroupColumn(fg), GroupRow(fg), task->Target().Radius);
        temp.CopyUnits();
        return ExecuteGoToArea(temp.get(), task);
    }
    if (TCity* city = f->GetCity()) {
        const int32_t relation = Player->GetRelationToCity(city);
        if (relation != kRelationSelf && relation != kRelationFriend) return 0;
        TTemporaryTask temp(*this, *task);
        temp->SetGoToCity(city);
        temp.CopyUnits();
        return ExecuteGoToCity(temp.get());
    }
    return 0;
}

// Finds the cell in the area nearest to the selected group where it could unfold, and walks there.
// True means that it has arrived and the caller may unfold it; a walk cut short by a discovery or
// by lack of points gives false.
bool TAIHandler::CampNearArea(int32_t column, int32_t row, int32_t radius) {
    TGroup* g = SelectedGroup();
    if (!g) return false;
    const int32_t gc = GroupColumn(g), gr = GroupRow(g);
    bool found = false;
    int32_t best = 0, bc = 0, br = 0;
    for (int32_t c = column - radius; c <= column + radius; ++c)
        for (int32_t r = row - radius; r <= row + radius; ++r) {
            if (!Scenario->IsOnMap(c, r) || !g->CanUnfoldAt(c, r)) continue;
            // Squared distance is enough for comparing: 3 columns and 4 rows away give 25. The
            // first cell found stays on a tie.
            const int32_t d = (c - gc) * (c - gc) + (r - gr) * (r - gr);
            if (!found || d < best) {
                found = true;
                best = d;
                bc = c;
                br = r;
            }
        }
    return found && MoveTo(bc, br, true, 0, false) == arDone;
}

}  // namespace AIHandler
