// Regrouping: the units of a task are brought together three at a time into one group before
// they move. Groups are held by ID across every action: a join empties a group, which the main
// thread then removes from the map.
#include <algorithm>

#include "ai/ai_handler.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

// False for a null pointer and for an AI unit whose game unit can no longer be found, so callers
// need no check of their own.
bool IsHero(const TAIUnit* u) {
    const TUnit* unit = u ? u->GetUnit() : nullptr;
    return unit && unit->Hero;
}

// Erases at most one entry and keeps the order of the rest, on which PickTriple's scans by index
// depend. A unit that is not in the list changes nothing.
void RemoveFrom(std::vector<TAIUnit*>& list, const TAIUnit* u) {
    auto it = std::find(list.begin(), list.end(), u);
    if (it != list.end()) list.erase(it);
}

// The unit of the list nearest to the given one by path cost: the first, replaced by each later
// one strictly nearer. With onlyNonHeroes heroes are passed over. Null when none qualifies.
TAIUnit* Nearest(const std::vector<TAIUnit*>& list, const TAIUnit* to, bool onlyNonHeroes) {
    // A null best marks that nothing has qualified yet, so the first candidate is taken whatever
    // its cost and bestCost needs no sentinel value.
    TAIUnit* best = nullptr;
    int32_t bestCost = 0;
    for (TAIUnit* u : list) {
        if (onlyNonHeroes && IsHero(u)) continue;
        int32_t cost = u->PathCostTo(to);
        if (!best || cost < bestCost) {
            best = u;
            bestCost = cost;
        }
    }
    return best;
}

// r and the later units of the list that stand in r's group.
std::vector<TAIUnit*> WithLaterMates(const std::vector<TAIUnit*>& list, size_t i) {
    std::vector<TAIUnit*> out{list[i]};
    TGroup* group = list[i]->GetGroup();
    // Without this, units that stand in no group would all match each other through their null
    // group and be taken for mates.
    if (!group) return out;
    for (size_t j = i + 1; j < list.size(); ++j)
        if (list[j]->GetGroup() == group) out.push_back(list[j]);
    return out;
}

// True when the group holds a unit outside the given list. Regroup uses it to tell whether a group
// can serve as meeting point without drawing in units that are not part of the triple.
bool HasStrangers(const TGroup* group, const std::vector<TAIUnit*>& units) {
    if (!group) return false;
    for (const TUnit* unit : group->Units) {
        // The group's unit list can contain null slots, which count neither as ours nor as
        // strangers.
        if (!unit) continue;
        bool ours = false;
        for (const TAIUnit* u : units) ours = ours || u->GetUnit() == unit;
        if (!ours) return true;
    }
    return false;
}

}  // namespace

// An empty list and units without a group give false, so true also promises that units[0] has a
// group.
bool TAIHandler::SameGroup(const std::vector<TAIUnit*>& units) {
    if (units.empty()) return false;
    TGroup* group = units[0]->GetGroup();
    if (!group) return false;
    for (const TAIUnit* u : units)
        if (u->GetGroup() != group) return false;
    return true;
}

// Moves up to three units from remaining to triple, preferring those that already stand together:
// first three of one group, then a pair with its nearest companion, then a single unit with the
// nearest two. Each true answer takes at least one unit out of remaining, so a caller may repeat
// until false, which comes only when remaining is empty.
bool TAIHandler::PickTriple(std::vector<TAIUnit*>& remaining, std::vector<TAIUnit*>& triple) {
    std::vector<TAIUnit*>& R = remaining;
    std::vector<TAIUnit*>& T = triple;
    T.clear();
    for (size_t i = 0; i < R.size(); ++i) {
        std::vector<TAIUnit*> mates = WithLaterMates(R, i);
        // When more than three units of a group are listed, the last three are taken: with four
        // mates at 0 to 3, index 0 counts four and is passed over, index 1 counts three.
        if (mates.size() == 3) {
            for (TAIUnit* u : mates) RemoveFrom(R, u);
            T = mates;
            return true;
        }
    }
    for (size_t i = 0; i < R.size(); ++i) {
        std::vector<TAIUnit*> mates = WithLaterMates(R, i);
        if (mates.size() != 2) continue;
        for (TAIUnit* u : mates) RemoveFrom(R, u);
        T = mates;
        if (R.empty()) return true;
        TGroup* group = T[0]->GetGroup();
        // The companion must not be a hero when the pair's group already has one. If only heroes
        // are left, the pair goes without a third.
        TAIUnit* third = Nearest(R, T[0], group && group->HasHero());
        if (!third) return true;
        RemoveFrom(R, third);
        T.push_back(third);
        return true;
    }
    if (R.empty()) return false;
    T.push_back(R.front());
    R.erase(R.begin());
    if (R.empty()) return true;
    // A hero takes only non-heroes along. Both are chosen by their distance to the hero, not to
    // each other, and the triple stays smaller when they run out.
    if (IsHero(T[0])) {
        for (int k = 0; k < 2; ++k) {
            TAIUnit* next = Nearest(R, T[0], true);
            if (!next) return true;
            RemoveFrom(R, next);
            T.push_back(next);
        }
        return true;
    }
    // Cannot be null here: the list is not empty and no unit is excluded.
    TAIUnit* second = Nearest(R, T[0], false);
    RemoveFrom(R, second);
    T.push_back(second);
    if (R.empty()) return true;
    // Again at most one hero: if the second is a hero, the third may not be. The distance is still
    // measured from the first unit.
    TAIUnit* third = Nearest(R, T[0], IsHero(second));
    if (!third) return true;
    RemoveFrom(R, third);
    T.push_back(third);
    return true;
}

// Gathers the triple around the group of its first unit and returns the group that holds it, or
// null when the gathering failed. Example: units A, B and C in groups 1, 2 and 2. If group 1 has
// no strangers, B and C remain to be fetched, and GatherInto brings them over from group 2 with
// one join. The triple is taken by value because it is cut down on the way.
TGroup* TAIHandler::Regroup(std::vector<TAIUnit*> triple) {
    if (triple.empty()) return nullptr;
    TGroup* a = triple[0]->GetGroup();
    if (!a) return nullptr;
    const int32_t aID = a->ID;
    // The starting cell is kept to find out later whether the selection has moved at all.
    const int32_t aColumn = GroupColumn(a), aRow = GroupRow(a);
    SelectObject(a);
    MarkOnly(triple[0]);
    MarkAlso(triple);
    if (SameGroup(triple)) return Scenario->FindGroupByID(aID);

    // The full triple is needed again at the end to restore the marks, after the units already in
    // place have been struck from the working list.
    const std::vector<TAIUnit*> copy = triple;
    a = Scenario->FindGroupByID(aID);
    // Must be asked before the list is cut down, or the units that already stand in this group
    // would count as strangers.
    const bool aStrangers = HasStrangers(a, triple);
    triple.erase(std::remove_if(triple.begin(), triple.end(),
                                [&](TAIUnit* u) { return a && u->GetGroup() == a; }),
                 triple.end());
    TGroup* result = nullptr;
    if (triple.empty()) {
        // Nobody is left to fetch, so the group itself is the result.
        result = Scenario->FindGroupByID(aID);
    } else if (aStrangers) {
        // The first unit's group holds strangers, so the meeting point shifts to the group of the
        // first unit still to be fetched.
        TGroup* b = triple[0]->GetGroup();
        if (!b) return nullptr;
        // If that group has strangers too, the move goes to a reachable cell near it, on neutral
        // ground; otherwise it goes right into the group.
        if (HasStrangers(b, triple)) {
            int32_t c = GroupColumn(b), r = GroupRow(b);
            if (!FindReachableCellTowards(c, r)) return nullptr;
            PostMove(c, r, true, 10, nullptr, false, kMoveWalk, false);
        } else {
            PostMove(GroupColumn(b), GroupRow(b), true, 10, b, false, kMoveWalk, true);
        }
        TGroup* selected = SelectedGroup();
        if (!selected) return nullptr;
        // Still on the starting cell means that the move achieved nothing, and gathering from here
        // would draw in the strangers after all.
        if (GroupColumn(selected) == aColumn && GroupRow(selected) == aRow) return nullptr;
        result = GatherInto(selected, triple);
    } else {
        result = GatherInto(a, triple);
    }
    if (!result) return nullptr;
    const int32_t resultID = result->ID;
    // GatherInto leaves the marks as its last join needed them, so the whole triple is marked
    // anew. The ID was read beforehand, and the group is looked up again afterwards.
    MarkOnly(copy[0]);
    MarkAlso(copy);
    return Scenario->FindGroupByID(resultID);
}

// Brings one or two units into the group and returns the group that then holds them, which need
// not have the ID of the one passed in, since either side may do the joining. Null means that they
// did not come together. It calls itself for the simpler cases and calls Regroup to pair two units
// from different groups.
TGroup* TAIHandler::GatherInto(TGroup* group, std::vector<TAIUnit*> units) {
    if (!group || units.empty()) return nullptr;
    const int32_t pID = group->ID;
    auto P = [&] { return Scenario->FindGroupByID(pID); };
    auto joinRepeated = [&](int32_t targetID) {
        int32_t result;
        // A discovery on the way interrupts the join, which is then ordered again. Both sides are
        // looked up before each try, because either group may be gone by then.
        do {
            TGroup* target = Scenario->FindGroupByID(targetID);
            if (!target || !SelectedGroup()) return int32_t(arCannotGo);
            result = JoinGroup(target, true, true, 0);
        } while (result == arDiscovered);
        return result;
    };
    // P takes the initiative when the other side could not come: P joins Q.
    auto joinFromP = [&](int32_t qID) -> TGroup* {
        if (SelectAll(P()) != arDone) return nullptr;
        TGroup* p = P();
        TGroup* q = Scenario->FindGroupByID(qID);
        if (!p || !q || p->CanJoin(q) != 0) return nullptr;
        if (p->DeploymentState == kDeploymentCamp) FoldGroup(p);
        if (joinRepeated(qID) != arDone) return nullptr;
        return SelectedGroup();
    };

    if (units.size() == 1) {
        TAIUnit* u = units[0];
        TGroup* q = u->GetGroup();
        if (!q) return nullptr;
        if (q == group) return group;
        const int32_t qID = q->ID;
        SelectObject(q);
        MarkOnly(u);
        q = Scenario->FindGroupByID(qID);
        // The camp is folded only when the unit is alone in its group. With others present it
        // stays standing for them.
        if (q && q->GetUnitCount() == 1 && q->DeploymentState == kDeploymentCamp) FoldGroup(q);
        if (joinRepeated(pID) == arDone) return SelectedGroup();
        return joinFromP(qID);
    }

    TAIUnit* u1 = units[0];
    TAIUnit* u2 = units[1];
    TGroup* g1 = u1->GetGroup();
    TGroup* g2 = u2->GetGroup();
    if (!g1 || !g2) return nullptr;
    if (g1 == group && g2 == group) return group;
    // One of the two is already there, which leaves the case of a single unit.
    if (g1 == group) return GatherInto(group, {u2});
    if (g2 == group) return GatherInto(group, {u1});
    if (g1 == g2) {
        const int32_t qID = g1->ID;
        SelectObject(g1);
        MarkOnly(u1);
        SetMark(u2, 0);
        if (joinRepeated(pID) == arDone) return SelectedGroup();
        return joinFromP(qID);
    }
    // Two foreign groups: bring the two together first; each level of this costs a join, and the
    // three units involved bound how deep it goes.
    if (gatherDepth_ < 3) {
        ++gatherDepth_;
        TGroup* pair = Regroup({u1, u2});
        TGroup* result = nullptr;
        // The group is looked up by ID because the joins made while pairing may have removed it.
        // The pair must really share a group, or the second call would come back to this same
        // case.
        if (pair && u1->GetGroup() == u2->GetGroup()) result = GatherInto(P(), {u1, u2});
        --gatherDepth_;
        // Once a pair was formed its outcome is final, even when null. The approach below is only
        // for units that could not be paired.
        if (pair) return result;
    }
    if (SelectAll(P()) == arDone) {
        TGroup* towards = u1->GetGroup();
        // A unit standing alone is preferred as goal, since the whole group can join it. If
        // neither is alone, the group only walks towards the second unit's cell.
        if (towards && towards->GetUnitCount() > 1) towards = u2->GetGroup();
        if (towards) {
            const int32_t tID = towards->ID;
            if (towards->GetUnitCount() == 1) {
                joinRepeated(tID);
            } else {
                int32_t result;
                do {
                    TGroup* t = Scenario->FindGroupByID(tID);
                    if (!t || !SelectedGroup()) break;
                    result = MoveTo(GroupColumn(t), GroupRow(t), true, 0, true);
                } while (result == arDiscovered);
            }
        }
    }
    // Null even when that join or walk went well: the units are closer, but not all are together.
    return nullptr;
}

}  // namespace AIHandler
