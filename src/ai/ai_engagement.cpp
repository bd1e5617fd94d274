// Engagement: how one freshly formed group fights a hostile group in view (spells first or not,
// attack, hold or flee), the threat grid of where enemy groups can reach, and the searches for
// enemy and own groups near a cell.
#include <algorithm>
#include <functional>

#include "ai/ai_handler.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

template <typename Visit>
void ForEachGroup(const TScenario& s, Visit visit) {
    // The Kind test is what makes the cast valid, since the list holds map objects of several
    // kinds.
    for (TMapObject* object : s.Objects)
        if (object->Kind == kMapObjectGroup) visit(static_cast<TGroup*>(object));
}

bool Near(const TGroup* g, int32_t column, int32_t row, int32_t radius) {
    return WithinSquare(GroupColumn(g), GroupRow(g), column, row, radius);
}

// The two tests differ only at exactly half: with a maximum of 20, a minimum of 10 is not low but
// is at most half. FightGroup uses the strict one before the fight and the wider one after it.
bool HitPointsLow(const TGroup* g) { return g->GetMinHitPoints() < g->GetWeakestUnitMaxHitPoints() / 2; }
bool HitPointsAtMostHalf(const TGroup* g) { return g->GetMinHitPoints() <= g->GetWeakestUnitMaxHitPoints() / 2; }

}  // namespace

// Sums up, for every cell, how strongly enemy groups could bear on it with their present action
// points. The grid is a snapshot: ThreatAt reads whatever the last rebuild left, so callers
// rebuild before they rely on it.
void TAIHandler::RebuildThreatGrid() {
    std::fill(ThreatGrid.begin(), ThreatGrid.end(), 0);
    if (!Scenario || ThreatGrid.empty()) return;
    // Every unit of an enemy group counts: one fill per group, its share times its units.
    ForEachGroup(*Scenario, [&](TGroup* group) {
        if (RelationTo(group) != kRelationEnemy) return;
        const int units = group->GetUnitCount();
        if (units == 0) return;
        const int32_t ap = group->GetActionPoints();
        // CostAt reads the result of the latest fill, so a group's cells must be summed before the
        // next group is filled.
        FillCosts(GroupColumn(group), GroupRow(group), ap);
        for (int32_t c = 0; c < Scenario->Width; ++c)
            for (int32_t r = 0; r < Scenario->Height; ++r) {
                // The share is the action points left on arrival in tens, rounded up from 6. A
                // group with 30 points and a cost of 10 gives (30 - 10 + 4) / 10 = 2, and with 3
                // units it adds 6. With 5 points left the share is 0.
                const int32_t share = (ap - CostAt(c, r) + 4) / 10;
                // Cells are stored column by column; ThreatAt has to use the same index.
                if (share != 0) ThreatGrid[size_t(c) * size_t(ThreatGridHeight) + size_t(r)] += share * units;
            }
    });
}

int32_t TAIHandler::ThreatAt(int32_t column, int32_t row) const {
    // Cells off the map and an empty grid read as no threat.
    if (!Scenario || !Scenario->IsOnMap(column, row) || ThreatGrid.empty()) return 0;
    return ThreatGrid[size_t(column) * size_t(ThreatGridHeight) + size_t(row)];
}

// Goes through units but judges their groups: the unit returned stands for the group with the
// lowest total defence, and the first in the list wins a tie. It is sure to have a group, which
// callers use without a test. Groups of 1000 defence or more are not chosen.
TUnit* TAIHandler::FindWeakestEnemyNear(int32_t column, int32_t row, int32_t radius) {
    TUnit* best = nullptr;
    int32_t weakest = 1000;
    for (TUnit* unit : Scenario->Units) {
        TGroup* g = unit->GetGroup();
        if (!g || RelationTo(g) != kRelationEnemy || !Player->CanSee(g) || !Near(g, column, row, radius)) continue;
        const int32_t defence = g->GetTotalDefence();
        if (defence < weakest) {
            weakest = defence;
            best = unit;
        }
    }
    return best;
}

// Rates prey by the damage the hunter's whole group could do now, not by how weak it is. Since the
// best starts at 0, prey that cannot be hurt is not returned, and the result may be nullptr.
TUnit* TAIHandler::FindBestPreyNear(TAIUnit* hunter, int32_t radius) {
    TGroup* own = hunter ? hunter->GetGroup() : nullptr;
    if (!own) return nullptr;
    int32_t column, row;
    hunter->GetCell(column, row);
    TUnit* best = nullptr;
    int32_t most = 0;
    for (TUnit* unit : Scenario->Units) {
        TGroup* g = unit->GetGroup();
        if (!g || RelationTo(g) != kRelationEnemy || !Player->CanSee(g) || !Near(g, column, row, radius)) continue;
        const int32_t damage = own->EstimateReadyAttackDamage(g);
        if (damage > most) {
            most = damage;
            best = unit;
        }
    }
    return best;
}

bool TAIHandler::CanReachGroup(const TGroup* group) {
    if (!group) return false;
    // A group counts as reachable if it can be approached at once or if some cell towards it can
    // be walked to. The cell found is thrown away, as only the answer matters.
    if (Scenario->CanApproachGroup(group, Player->GetActiveGroup())) return true;
    int32_t c = GroupColumn(group), r = GroupRow(group);
    return FindReachableCellTowards(c, r);
}

bool TAIHandler::HostileNear(int32_t column, int32_t row, int32_t radius) const {
    bool found = false;
    // Visibility is not asked here, unlike in FindWeakestEnemyNear: enemy groups out of sight
    // count as well.
    ForEachGroup(*Scenario, [&](TGroup* g) {
        found = found || (Near(g, column, row, radius) && RelationTo(g) == kRelationEnemy);
    });
    return found;
}

bool TAIHandler::NoFriendNear(int32_t column, int32_t row, int32_t radius) const {
    bool friendNear = false;
    ForEachGroup(*Scenario, [&](TGroup* g) {
        const int32_t relation = RelationTo(g);
        friendNear = friendNear ||
                     (Near(g, column, row, radius) && (relation == kRelationSelf || relation == kRelationFriend));
    });
    return !friendNear;
}

// A crowd is at least two enemy groups for each cell of radius, 2 at radius 1 and 4 at radius 2,
// with no own or friendly group in the square. `count` is set on every path, and is 0 when a
// friend is near.
bool TAIHandler::CrowdAt(int32_t column, int32_t row, int32_t radius, int32_t& count) const {
    count = 0;
    if (!NoFriendNear(column, row, radius)) return false;
    ForEachGroup(*Scenario, [&](TGroup* g) {
        if (Near(g, column, row, radius) && RelationTo(g) == kRelationEnemy) ++count;
    });
    return count >= 2 * radius;
}

// Tries the given cell, the cells up to two further on and those up to two back, and keeps the
// fullest crowd. The cell passed in is overwritten only when the result is true.
bool TAIHandler::BestCrowdCell(int32_t& column, int32_t& row, int32_t radius) const {
    int32_t best = 0, bc = 0, br = 0;
    bool found = false;
    auto consider = [&](int32_t x, int32_t y) {
        int32_t count = 0;
        // Strictly more is needed, so on a tie the cell looked at first stays.
        if (CrowdAt(x, y, radius, count) && count > best) {
            best = count;
            bc = x;
            br = y;
            found = true;
        }
    };
    for (int32_t x = column; x <= column + 2; ++x)
        for (int32_t y = row; y <= row + 2; ++y) consider(x, y);
    for (int32_t x = column - 1; x >= column - 2; --x)
        for (int32_t y = row - 1; y >= row - 2; --y) consider(x, y);
    if (found) {
        column = bc;
        row = br;
    }
    return found;
}

namespace {

// The groups of the given AI units within the radius of the cell, but not on it, once each.
std::vector<TGroup*> OwnGroupsAround(const std::vector<TAIUnit*>& units, int32_t column, int32_t row, int32_t radius) {
    std::vector<TGroup*> groups;
    for (TAIUnit* u : units) {
        TGroup* g = u->GetGroup();
        // Units of one group would otherwise enter it several times.
        if (!g || std::find(groups.begin(), groups.end(), g) != groups.end()) continue;
        if (!Near(g, column, row, radius) || (GroupColumn(g) == column && GroupRow(g) == row)) continue;
        groups.push_back(g);
    }
    return groups;
}

}  // namespace

TGroup* TAIHandler::OwnGroupInNeed(const std::vector<TAIUnit*>& units, int32_t column, int32_t row, int32_t radius) {
    TGroup* best = nullptr;
    int32_t most = 0;
    for (TGroup* g : OwnGroupsAround(units, column, row, radius)) {
        // A group with 60 of maximum and 45 left lacks 15. Groups at full strength lack 0 and
        // cannot win, so nullptr means nobody needs healing.
        const int32_t deficit = g->GetTotalMaxHitPoints() - g->GetTotalHitPoints();
        if (deficit > most) {
            most = deficit;
            best = g;
        }
    }
    return best;
}

// Only groups with an enemy within 2 cells are considered. Among them the lowest total defence or
// attack wins, as byDefence says, and the first one on a tie; nullptr means none is threatened.
TGroup* TAIHandler::OwnGroupUnderThreat(const std::vector<TAIUnit*>& units, int32_t column, int32_t row,
                                        int32_t radius, bool byDefence) {
    TGroup* best = nullptr;
    int32_t least = 1000;
    for (TGroup* g : OwnGroupsAround(units, column, row, radius)) {
        if (!HostileNear(GroupColumn(g), GroupRow(g), 2)) continue;
        const int32_t value = byDefence ? g->GetTotalDefence() : g->GetTotalAttack();
        if (value < least) {
            least = value;
            best = g;
        }
    }
    return best;
}

// Runs one whole engagement of the selected group. True tells the caller to go on as after a win:
// the target no longer exists or the spell 36 opening was carried out. False covers a target still
// standing and a missing group or target at the start. A null task counts as priority 0, the most
// cautious.
bool TAIHandler::FightGroup(const std::vector<TAIUnit*>& units, TGroup* target, TAITask* task) {
    TGroup* g = SelectedGroup();
    if (!g || !target) return false;
    // Spells and blows can remove either group, so both are fetched again through T and G after
    // anything that acts. tID may be switched to another enemy below, and the result then speaks
    // of that one.
    int32_t tID = target->ID;
    auto T = [&] { return Scenario->FindGroupByID(tID); };
    auto G = [&] { return SelectedGroup(); };
    // The first unit not marked for splitting that has an AI unit. It serves only to measure the
    // path to the target.
    TAIUnit* caster = nullptr;
    for (int i = 0; i < kGroupSlots && !caster; ++i)
        if (g->Units[i] && g->SplitMarks[i] == 0) caster = FindAIUnit(g->Units[i]);
    const int32_t priority = task ? task->Priority : 0;
    // strike, power and near are measured once, before any spell, and keep these values for the
    // rest of the method even if the target is switched.
    const int32_t strike = g->EstimateReadyAttackDamage(target);
    const int32_t power = g->GetTotalMana() + g->CountUsableSpells();
    bool reachable = CanReachGroup(target);
    // The spell range grows with the group's highest level: at level 3 a target within 5 cells is
    // near.
    const bool near = WithinSquare(GroupColumn(target), GroupRow(target), GroupColumn(g), GroupRow(g), g->GetMaxLevel() + 2);
    bool flee = false;

    // A walk goes on after a discovery (the targets brought up to date) and, once, after spell 4
    // gave the group the action points it ran out of; the group's points bound the rounds.
    auto WalkOn = [&](const std::function<int32_t()>& walk) {
        bool castForPoints = false;
        for (int round = 0; round < 64; ++round) {
            const int32_t result = walk();
            if (!G()) return;
            if (result == arDiscovered) {
                RefreshTargets();
                continue;
            }
            if (result == arNoActionPoints && !castForPoints) {
                castForPoints = true;
                if (TryCastList(L4, G(), G())) continue;
            }
            return;
        }
    };

    if (HitPointsLow(g)) TryCastList(L6, g, g);
    // Morale below 30 tries L5 without a draw; from 30 to 49 it takes a 60 percent draw and a near
    // target. The draw comes before the test of near, so a number is used up for a far target too.
    if ((g = G()) && (g->GetMinMorale() < 30 || (g->GetMinMorale() < 50 && Draw() < 0.6 && near)))
        TryCastList(L5, g, g);
    if (!(g = G())) return !T();
    // A target both far and out of reach is given up for the weakest visible enemy within 4 cells.
    // As near stays false, the spell branches are skipped and the group goes straight to the
    // attack.
    if (!reachable && !near) {
        if (TUnit* weakest = FindWeakestEnemyNear(GroupColumn(g), GroupRow(g), 4)) {
            tID = weakest->GetGroup()->ID;
            reachable = true;
        }
    }
    if (near && T()) {
        TGroup* t = T();
        // A strike worth a third of the target's hit points, such as 30 against 90, calls for
        // direct damage. Weaker but still favourable odds lead to harassing and support, and bad
        // odds with mana to supporting own groups.
        if (strike >= t->GetTotalHitPoints() / 3 && power > 0 && reachable) {
            if (Draw() < 0.5 && TrySpell36Opening(g, t)) return true;
            const bool far = caster && T() && caster->PathCostTo(GroupColumn(T()), GroupRow(T())) > 2;
            // A camp casts in any case, since it would have to fold before it could walk. Other
            // groups do so in 40 percent of cases, and only if the path costs more than 2.
            if ((Draw() < 0.4 && far) || (G() && G()->DeploymentState == kDeploymentCamp)) {
                // The draw settles only which of the two is tried first; the other is the fallback
                // when it fails.
                if (Draw() >= 0.5) {
                    if (!TryCastList(L9, G(), T())) CastBestDamage(G(), T());
                } else if (!CastBestDamage(G(), T())) {
                    TryCastList(L9, G(), T());
                }
            }
        } else if (t->EstimateReadyCounterDamage(g) < strike && power > 0 && reachable) {
            if (TrySpell36Opening(g, t)) return true;
            // Here the order is weighted: support comes first in 30 percent of cases, harassing in
            // 70.
            if (Draw() >= 0.7) {
                if (!SupportAttack(G(), G(), T())) Harass(G(), G(), T());
            } else if (!Harass(G(), G(), T())) {
                SupportAttack(G(), G(), T());
            }
        } else if (power > 0) {
            if (TrySpell36Opening(g, t)) return true;
            int32_t c = 0, r = 0;
            if (Draw() >= 0.5) {
                SupportThreatened(G(), T(), units);
                Harass(G(), G(), T());
                if (T()) SupportNeedy(G(), T(), units);
                CastBesideGroup(G(), c, r);
            } else {
                Harass(G(), G(), T());
                CastBesideGroup(G(), c, r);
                if (T() && !SupportThreatened(G(), T(), units)) SupportNeedy(G(), T(), units);
            }
            // The spells may have turned the odds, so they are measured again. Below priority 75
            // the attack is dropped unless the group would now deal more than it takes; 20 against
            // 20 is not enough. From 75 up it attacks anyway.
            if (reachable && priority < 75) {
                TGroup* tt = T();
                TGroup* gg = G();
                if (!tt || !gg || tt->EstimateReadyCounterDamage(gg) >= gg->EstimateReadyAttackDamage(tt)) reachable = false;
            }
        } else if (strike < t->EstimateReadyCounterDamage(g) && reachable) {
            // Reached only without power. Above priority 75 the group attacks against the odds, at
            // 75 it does so half the time, from 51 to 74 it holds, at 50 it holds or flees evenly,
            // and below 50 it flees.
            if (priority < 75 || (priority == 75 && Draw() < 0.5)) reachable = false;
            if (priority < 50 || (priority == 50 && Draw() < 0.5)) {
                flee = true;
                reachable = false;
            }
        }
    }

    if (reachable && G()) {
        if (T()) {
            if (G()->DeploymentState == kDeploymentCamp) FoldGroup(G());
            // The target is looked up in every round; once it is gone, arCannotGo ends the walk.
            WalkOn([&] { return T() ? ApproachGroup(T(), kMoveAttack, true, 10) : int32_t(arCannotGo); });
        } else {
            // The spells alone have finished the target, so the group only restores itself.
            if (HitPointsAtMostHalf(G())) TryCastList(L6, G(), G());
            if (G() && G()->GetMinMorale() < 30) TryCastList(L5, G(), G());
            return true;
        }
    } else if (flee && G()) {
        // The flight goes to the cell with the least threat among those within the group's action
        // points. The grid is rebuilt first because the spells may have changed who stands where.
        // On a tie the first cell in row order is kept, and with none below 1000 the group stays.
        RebuildThreatGrid();
        g = G();
        const int32_t ap = g->GetActionPoints();
        int32_t least = 1000, fc = -1, fr = -1;
        for (int32_t r = 0; r < Scenario->Height; ++r)
            for (int32_t c = 0; c < Scenario->Width; ++c) {
                // An empty layer makes every cell unreachable, so there is no flight.
                const uint8_t range = Scenario->RangeLayer.empty() ? kRangeUnreachable
                                                                   : Scenario->RangeLayer[size_t(Scenario->CellIndex(c, r))];
                // The range layer marks unreached cells with 255, which a group of 255 or more
                // action points would otherwise take for reachable.
                if (range == kRangeUnreachable || range > ap) continue;
                const int32_t threat = ThreatAt(c, r);
                if (threat < least) {
                    least = threat;
                    fc = c;
                    fr = r;
                }
            }
        if (fc >= 0) {
            if (g->DeploymentState == kDeploymentCamp) FoldGroup(g);
            WalkOn([&] { return MoveTo(fc, fr, true, 0, false); });
            if (!G()) return false;
        }
    }
    // Settled before the closing spells, so that they do not alter what is reported about the
    // fight.
    const bool gone = !T();
    if (!G()) return gone;
    if (HitPointsAtMostHalf(G())) TryCastList(L6, G(), G());
    if (T() && near && G()) TryCastList(L3, G(), G());
    if (G() && G()->GetMinMorale() < 30) TryCastList(L5, G(), G());
    return gone;
}

}  // namespace AIHandler
