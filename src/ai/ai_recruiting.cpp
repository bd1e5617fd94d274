// Recruiting: every pass, each active task takes free units, the tasks with the highest
// priority first, by fitness measures against the task and by path cost to its target.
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

// Once a task has a unit, further candidates must have a path cost below this, which keeps its
// units close together.
constexpr int32_t kNearCost = 20;

// The member pointer lets one helper serve every stat. A null unit gives 0, so ScoutFitness and
// GuardFitness need no check of their own.
int32_t Max(const TUnit* unit, const TUnitStat TUnitStats::*stat) {
    return unit ? int32_t(unit->BaseStats.GetMax(unit->BaseStats.*stat)) : 0;
}

// Damage dealt counts double against damage suffered: dealing 8 and suffering 10 gives 6, while
// dealing 3 and suffering 9 would give -3 and is raised to 0.
int32_t AttackValue(const TUnit& unit, const TUnit& target) {
    return std::max(0, 2 * int32_t(unit.ExpectedAttackDamage(target)) - int32_t(target.ExpectedCounterAttackDamage(unit)));
}

// The number of units at which a task stops recruiting. Kinds not listed, such as tkAttackGroup,
// get 0, on which RecruitUnits returns at once.
int KindLimit(int32_t kind) {
    switch (kind) {
        case tkAttackUnit:
        case tkGoToArea: return 3;
        case tkGuardArea:
        case tkEscortUnit:
        case tkFollowUnit: return 6;
        case tkGoToCity: return 12;
        default: return 0;
    }
}

// Orders the candidates by their scores; ties keep their order, so that a turn is the same on
// every run.
void SortByScore(std::vector<TAIUnit*>& candidates, bool highestFirst) {
    std::stable_sort(candidates.begin(), candidates.end(), [highestFirst](const TAIUnit* a, const TAIUnit* b) {
        return highestFirst ? a->Score > b->Score : a->Score < b->Score;
    });
}

// Says nothing about armies, since only some task kinds accept army units. The parameter is not
// const because IsValid may change the unit.
bool Free(TAIUnit* u) { return u->IsValid() && !u->Taken && u->IsPlaced(); }

}  // namespace

// Fitness.

int32_t TAIFitness::AttackFitness() const {
    TUnit* unit = Handler && Handler->Scenario ? Handler->Scenario->Units.FindByID(UnitID) : nullptr;
    if (!unit || !Header) return 0;
    const TAITarget& t = *Header->Target;
    if (Header->Kind == tkAttackUnit) {
        TUnit* target = t.GetUnit();
        return target ? AttackValue(*unit, *target) : 0;
    }
    if (Header->Kind == tkAttackGroup) {
        TGroup* target = t.GetGroup();
        if (!target) return 0;
        // A grouped unit is rated by its whole group, so all its members get the same value. A
        // unit without a group is rated by its best single match among the targets.
        if (TGroup* own = unit->GetGroup())
            return std::max(0, 2 * own->EstimateAttackDamage(target) - target->EstimateCounterDamage(own));
        int32_t best = 0;
        for (TUnit* u : target->Units)
            if (u) best = std::max(best, AttackValue(*unit, *u));
        return best;
    }
    return 0;
}

// Against a single unit only maximum mana counts. Against a group, known spells are added, and the
// sum runs over the unit's whole group if it has one.
int32_t TAIFitness::ManaFitness() const {
    TUnit* unit = Handler && Handler->Scenario ? Handler->Scenario->Units.FindByID(UnitID) : nullptr;
    if (!unit || !Header) return 0;
    auto own = [](const TUnit* u) { return u->GetKnownSpellCount() + Max(u, &TUnitStats::Mana); };
    if (Header->Kind == tkAttackUnit) return Max(unit, &TUnitStats::Mana);
    if (Header->Kind == tkAttackGroup) {
        TGroup* group = unit->GetGroup();
        if (!group) return own(unit);
        int32_t sum = 0;
        for (TUnit* u : group->Units)
            if (u) sum += own(u);
        return sum;
    }
    return 0;
}

int32_t TAIFitness::DistanceToTarget() const {
    // Missing data gives the limit, not 0, which would rank the unit as if it stood on the target.
    if (!Handler || !Header) return kPathCostLimit;
    TAIUnit* self = Handler->FindAIUnitByUnitID(UnitID);
    if (!self) return kPathCostLimit;
    int32_t c, r;
    self->GetCell(c, r);
    return Header->Target->PathCostTo(c, r);
}

int32_t TAIFitness::ScoutFitness() const {
    TUnit* unit = Handler && Handler->Scenario ? Handler->Scenario->Units.FindByID(UnitID) : nullptr;
    return Max(unit, &TUnitStats::Sight) * Max(unit, &TUnitStats::ActionPoints);
}

int32_t TAIFitness::GuardFitness() const {
    TUnit* unit = Handler && Handler->Scenario ? Handler->Scenario->Units.FindByID(UnitID) : nullptr;
    return Max(unit, &TUnitStats::CounterAttack);
}

int32_t TAIFitness::SiegeFitness() const {
    TUnit* unit = Handler && Handler->Scenario ? Handler->Scenario->Units.FindByID(UnitID) : nullptr;
    if (!unit || !Header) return 0;
    TCity* city = Header->Target->GetCity();
    int32_t sum = 0, count = 0;
    if (city)
        for (TUnit* d : city->DefenderSlots)
            if (d) {
                sum += Max(d, &TUnitStats::Defence);
                ++count;
            }
    // Compares attack with the defenders' average defence in whole numbers: attack 15 against
    // defences 8 and 11 gives 15 - 9 = 6. An undefended city leaves the full attack, and the count
    // check avoids a division by zero.
    return std::max(0, Max(unit, &TUnitStats::Attack) - (count ? sum / count : 0));
}

// Recruiting.

void TAIHandler::RecruitForTasks() {
    if (IsNeutral()) return;
    std::vector<TAITask*> order(Tasks.begin(), Tasks.end());
    // The sort is stable, so tasks of equal priority keep their order from pass to pass.
    std::stable_sort(order.begin(), order.end(), [](const TAITask* a, const TAITask* b) { return a->Priority > b->Priority; });
    // The task list itself takes the order, as the upkeep walks it.
    for (int i = 0; i < int(order.size()); ++i) Tasks.List().Items()[i] = order[size_t(i)];
    // One candidate list serves all tasks and is sorted anew by each. Units taken by an earlier
    // task stay in it and are skipped by their Taken flag.
    std::vector<TAIUnit*> candidates(UsableUnits.begin(), UsableUnits.end());
    for (TAITask* task : order) {
        if (!task->Active) continue;
        if ((task->Kind() == tkAttackUnit || task->Kind() == tkAttackGroup) && !task->Target().IsHostile()) continue;
        // A task with priority 0 or less takes no units, but it keeps those it has.
        if (task->Priority > 0) RecruitUnits(task, candidates);
    }
    // Scoring leaves each candidate's header on the last task that measured it. This points every
    // held unit back at its own task.
    for (TAITask* task : Tasks)
        for (TAIUnit* u : task->Units) u->Fitness->Header = task->Header.get();
}

// Drops units that can no longer serve, scores the candidates for the task's kind, sorts them, and
// takes from the front until the limit is reached. Group or army mates come along with a unit, so
// outside attacks on a unit the count may end above the limit: a guard task with 5 units that
// takes a free group of 4 ends with 9.
void TAIHandler::RecruitUnits(TAITask* task, std::vector<TAIUnit*>& candidates) {
    const int32_t kind = task->Kind();
    const int limit = KindLimit(kind);
    if (limit == 0) return;
    TAITarget& target = task->Target();
    auto keepOrRelease = [&] {
        // Backwards, as ReleaseUnit shortens the list.
        for (int i = task->Units.Count() - 1; i >= 0; --i) {
            TAIUnit* u = task->Units[i];
            if (!(u->IsValid() && u->IsPlaced())) task->ReleaseUnit(u);
        }
    };
    // Does not go through TAITask::AddUnit, which would refuse army units. For attacks the header
    // must be set before AttackFitness reads it.
    auto take = [&](TAIUnit* u) {
        u->Taken = 1;
        task->Units.Add(u);
        if (kind == tkAttackUnit) {
            u->Fitness->Header = task->Header.get();
            task->CommittedStrength += u->Fitness->AttackFitness();
        }
    };
    auto takeGroupMates = [&](TAIUnit* u) {
        TGroup* group = u->GetGroup();
        if (!group || group->GetUnitCount() < 2) return;
        for (TUnit* mate : group->Units) {
            if (!mate || mate == u->GetUnit()) continue;
            TAIUnit* ai = FindAIUnit(mate);
            // Mates in an army are left out, as they may only move with their army.
            if (ai && !ai->Taken && !ai->InArmy) take(ai);
        }
    };
    auto takeArmyMates = [&](TAIUnit* u) {
        if (!u->Army) return;
        std::vector<TAIUnit*> mates(u->Army->Units.begin(), u->Army->Units.end());
        for (TAIUnit* mate : mates)
            if (mate != u && !task->HoldsUnit(mate)) take(mate);
    };
    // The header is set before measuring because the fitness methods read the task from it. Units
    // that are not free get the fixed score and are skipped later by the loops' own checks.
    auto scoreBy = [&](auto measure, int32_t other) {
        for (TAIUnit* c : candidates) {
            c->Fitness->Header = task->Header.get();
            c->Score = Free(c) ? measure(c) : other;
        }
    };
    auto costToFirst = [&](TAIUnit* c) { return task->Units.Count() > 0 ? c->PathCostTo(task->Units[0]) : 0; };

    // Following tasks only shed lost units here and never recruit.
    if (kind == tkFollowUnit) {
        keepOrRelease();
        return;
    }
    if (kind == tkAttackUnit) {
        TUnit* victim = target.GetUnit();
        // Without a victim the requirement is 0, so the check below returns before any unit is
        // taken.
        task->RequiredStrength = victim ? victim->Stats.HitPoints.Value : 0;
        // Counted afresh in every pass, since the units and the victim's hit points may have
        // changed.
        task->CommittedStrength = 0;
        keepOrRelease();
        for (TAIUnit* u : task->Units) {
            u->Fitness->Header = task->Header.get();
            task->CommittedStrength += u->Fitness->AttackFitness();
        }
        // Strength is compared with hit points: against 20 hit points, two units worth 12 each
        // give 24 and end the recruiting before the limit of 3.
        if (task->Units.Count() >= 3 || task->CommittedStrength >= task->RequiredStrength) return;
        // One flood fill for the order: from the first unit's cell, or from the target.
        if (task->Units.Count() > 0) {
            int32_t c0, r0;
            task->Units[0]->GetCell(c0, r0);
            // CostAt reads the fill made last, so no other path cost may be asked for between here
            // and the end of the scoring loop.
            FillCosts(c0, r0, kPathCostLimit);
        } else {
            FillCosts(target.Column, target.Row, kPathCostLimit);
        }
        for (TAIUnit* c : candidates) {
            if (!Free(c)) {
                c->Score = 1000;
                continue;
            }
            int32_t col, row;
            c->GetCell(col, row);
            c->Score = CostAt(col, row);
        }
        SortByScore(candidates, false);
        for (TAIUnit* c : candidates) {
            // Checked again although the scores were set by Free, because mates taken earlier in
            // this loop are still ahead in the list.
            if (!c->IsValid() || !c->IsPlaced() || c->Taken) continue;
            // The score is a cost from the fill's origin, so for a task that began empty this
            // measures nearness to the target.
            if (task->Units.Count() > 0 && c->Score >= kNearCost) continue;
            c->Fitness->Header = task->Header.get();
            // A caster without attack value is still accepted for its mana, though it adds nothing
            // to the committed strength.
            if (c->Fitness->AttackFitness() <= 0 && c->Fitness->ManaFitness() <= 0) continue;
            TGroup* group = c->GetGroup();
            // A group comes whole or not at all: with 2 units on the task, a group of 2 would make
            // 4 and is passed over. Armies are exempt.
            if (group && !c->InArmy && group->GetUnitCount() + task->Units.Count() > 3) continue;
            take(c);
            if (c->InArmy)
                takeArmyMates(c);
            else
                takeGroupMates(c);
            if (task->Units.Count() >= 3 || task->CommittedStrength >= task->RequiredStrength) return;
        }
        return;
    }
    if (kind == tkGoToArea || kind == tkGuardArea || kind == tkEscortUnit) {
        keepOrRelease();
        if (task->Units.Count() >= limit) return;
        const bool scout = kind == tkGoToArea;
        auto measure = [scout](TAIUnit* c) {
            return scout ? c->Fitness->ScoutFitness() : c->Fitness->GuardFitness();
        };
        // Eight points of path cost outweigh one point of fitness. A guard of 12 at cost 40 scores
        // 7 and comes after one of 10 at cost 16, which scores 8.
        scoreBy([&](TAIUnit* c) { return measure(c) - c->Fitness->DistanceToTarget() / 8; }, scout ? -10000 : -1000);
        SortByScore(candidates, true);
        TGroup* escorted = kind == tkEscortUnit ? target.GetGroup() : nullptr;
        for (TAIUnit* c : candidates) {
            // Unlike attacks and city tasks, these kinds never take army units.
            if (!c->IsValid() || !c->IsPlaced() || c->Taken || c->InArmy) continue;
            if (task->Units.Count() > 0 && costToFirst(c) >= kNearCost) continue;
            if (measure(c) < 1) continue;
            // Members of the escorted group cannot be their own escort.
            if (escorted && c->GetGroup() == escorted) continue;
            take(c);
            takeGroupMates(c);
            if (task->Units.Count() >= limit) return;
        }
        return;
    }
    if (kind == tkGoToCity) {
        TCity* city = target.GetCity();
        // Returns before keepOrRelease, so the units already on the task stay as they are.
        if (city && city->NoScreen) return;
        keepOrRelease();
        if (task->Units.Count() >= limit) return;
        scoreBy([](TAIUnit* c) { return c->Fitness->SiegeFitness() - c->Fitness->DistanceToTarget() / 8; }, -10000);
        SortByScore(candidates, true);
        for (TAIUnit* c : candidates) {
            if (!c->IsValid() || !c->IsPlaced() || c->Taken) continue;
            if (task->Units.Count() > 0 && costToFirst(c) >= kNearCost) continue;
            // The score includes distance, so the bare fitness is tested too: a unit whose attack
            // does not exceed the average defence is left out, however near it is.
            if (c->Fitness->SiegeFitness() < 1) continue;
            take(c);
            if (c->InArmy)
                takeArmyMates(c);
            else
                takeGroupMates(c);
            if (task->Units.Count() >= limit) return;
        }
    }
}

}  // namespace AIHandler
