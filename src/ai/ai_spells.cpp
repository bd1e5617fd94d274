// Map-spell choice: each situation tries a fixed list of spells in a lightly shuffled order and
// casts from the group just formed what the casting rules allow and would change something.
#include <memory>

#include "ai/ai_handler.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

using namespace GameData;

namespace {

// One situation's spells in order of preference, with the chance that ShuffleSpells swaps two
// neighbours.
struct TSpellListDef {
    std::vector<int32_t> spells;
    double swap;
};

// The constants L1 to L15 are used directly as indexes, so the rows must stay in their order. Row
// 0 is empty: a value outside the range gets no spells, and the casting loops then do nothing.
const TSpellListDef& ListDef(int list) {
    static const TSpellListDef lists[] = {
        {{}, 0.0},
        {{6, 39}, 0.1},
        {{2, 39}, 0.1},
        {{44, 49, 11, 26, 35, 58, 15, 2}, 0.3},
        {{4}, 0.1},
        {{7, 37, 46, 3}, 0.1},
        {{12, 54, 1}, 0.1},
        {{38, 25}, 0.1},
        {{9, 24, 57, 55, 42, 29, 51, 27, 13}, 0.1},
        {{17, 41, 51}, 0.1},
        {{52, 30, 45, 53, 29, 14}, 0.1},
        {{27}, 0.1},
        {{19, 18, 45, 55}, 0.3},
        {{10, 43, 24, 42, 41, 17, 57, 40, 53, 20, 5, 48, 60, 31, 29, 14}, 0.0},
        {{16, 13}, 0.01},
        {{61, 47, 28, 23, 50}, 0.1},
    };
    return lists[list >= L1 && list <= L15 ? list : 0];
}

// Compares the lowest hit points in the group with half of the weakest unit's maximum. With a
// maximum of 20, 9 is low and 10 is not.
bool HitPointsLow(const TGroup* g) { return g->GetMinHitPoints() < g->GetWeakestUnitMaxHitPoints() / 2; }

}  // namespace

// Returns a copy, so callers may shuffle it and strike out entries without touching the shared
// table.
std::vector<int32_t> TAIHandler::SpellList(int list) { return ListDef(list).spells; }
double TAIHandler::SwapProbability(int list) { return ListDef(list).swap; }

// One pass from left to right, swapping neighbours with chance p. A spell can move forward by one
// place at most but may be carried back several: from 7, 37, 46, 3, swaps at the first two
// positions give 37, 46, 7, 3. The bound i + 1 keeps an empty list from underflowing.
void TAIHandler::ShuffleSpells(std::vector<int32_t>& list, double p) {
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (Draw() < p) std::swap(list[i], list[i + 1]);
}

// Asks the casting rules first, then whether the spell would change anything, and only then casts.
// Any result but arDone counts as not cast.
bool TAIHandler::CastSucceeds(int slot, int32_t spellID, int32_t column, int32_t row) {
    if (!Scenario->CanCastMapSpell(slot, spellID, column, row)) return false;
    if (!Scenario->SpellWouldAffect(slot, spellID, column, row)) return false;
    return CastSpell(slot, spellID, column, row) == arDone;
}

// Lets each unit of the selected group try the spells of a list on the target and tells whether
// anything was cast. The first switch strikes out spells that do not suit the target's state; the
// second decides after a cast whether that was enough. A struck spell is set to 0 and stays out
// for the remaining slots. The caster must be the selected group, because the casts take only a
// slot number.
bool TAIHandler::TryCastList(int list, TGroup* caster, TGroup* target) {
    if (!caster || !target || caster != SelectedGroup()) return false;
    std::vector<int32_t> spells = SpellList(list);
    if (list != L13) ShuffleSpells(spells, SwapProbability(list));
    // For this list a target whose sight is already 1 or less needs nothing more, so the answer is
    // true although no spell was cast.
    if (list == L14 && target->GetMaxSight() <= 1) return true;
    const int32_t xID = target->ID;
    auto X = [&] { return Scenario->FindGroupByID(xID); };
    auto friendNear = [&](TGroup* x) { return !NoFriendNear(GroupColumn(x), GroupRow(x), 2); };
    bool cast = false;
    // Read once up front. Later rounds no longer touch the caster, which a cast may have changed
    // or removed.
    const int slots = caster->GetUnitCount();
    // Each unit goes through the whole list before the next unit has its turn.
    for (int i = 0; i < slots; ++i)
        for (int32_t& s : spells) {
            TGroup* x = X();
            if (!x || !SelectedGroup()) return cast;
            switch (list) {
                case L1:
                case L2:
                    // Spell 39 is dropped when the weakest state is below 70 percent or morale is
                    // 50 or lower. With a maximum of 20, 13 hit points give 130 < 140 and drop it,
                    // while 14 keep it.
                    if (s == 39 && (x->GetMinHitPoints() * 10 < 7 * x->GetWeakestUnitMaxHitPoints() ||
                                    x->GetMinMorale() <= 50))
                        s = 0;
                    break;
                case L5:
                    // Spell 7 is left out while the lowest morale is at least 50.
                    if (s == 7 && x->GetMinMorale() >= 50) s = 0;
                    break;
                case L8:
                    if (s == 55 && friendNear(x)) s = 0;
                    // Spell 27 needs more than 10 action points per unit: four units with 40
                    // points strike it out, with 41 it stays.
                    if (s == 27 && x->GetUnitCount() * 10 >= x->GetActionPoints()) s = 0;
                    break;
                case L10:
                    if (s == 45 && friendNear(x)) s = 0;
                    break;
                case L11:
                    if (s == 27 && x->GetUnitCount() * 10 >= x->GetActionPoints()) s = 0;
                    break;
                default: break;
            }
            if (s == 0 || !CastSucceeds(i, s, GroupColumn(x), GroupRow(x))) continue;
            cast = true;
            // Kept because s may be set to 0 below before the number is compared.
            const int32_t spell = s;
            // The cast may have removed the target, so it is looked up again before its new state
            // is read.
            x = X();
            switch (list) {
                case L1:
                case L2:
                case L3:
                // For these lists a single cast is enough.
                case L7: s = 0; return true;
                case L4:
                case L14: return true;
                case L5:
                    s = 0;
                    // Goes on with other spells of the list until the lowest morale has passed 59.
                    if (x && x->GetMinMorale() > 59) return true;
                    break;
                case L6:
                    // Stops once the weakest state reaches 80 percent, for example 16 of 20. The
                    // spell is not struck out, so later slots may cast it again.
                    if (x && x->GetMinHitPoints() * 10 >= 8 * x->GetWeakestUnitMaxHitPoints()) return true;
                    break;
                case L8:
                    s = 0;
                    // Spell 9 ends this list at once; after the others, the remaining spells still
                    // get their turn.
                    if (!x || spell == 9) return true;
                    break;
                case L9:
                case L10:
                case L11:
                    // Each spell of these lists is cast once at most, but all of them may be cast
                    // in one call.
                    s = 0;
                    if (!x) return true;
                    break;
                default: break;
            }
        }
    return cast;
}

// Aims at a cell instead of a group, so there is no target to look up. Casting goes on through
// slots and spells until the crowd has broken up.
bool TAIHandler::CastAreaOnCrowd(TGroup* caster, int32_t column, int32_t row) {
    if (!caster || caster != SelectedGroup()) return false;
    std::vector<int32_t> spells = SpellList(L12);
    ShuffleSpells(spells, SwapProbability(L12));
    bool cast = false;
    const int slots = caster->GetUnitCount();
    for (int i = 0; i < slots; ++i)
        for (int32_t& s : spells) {
            if (s == 0 || !SelectedGroup()) continue;
            if (!CastSucceeds(i, s, column, row)) continue;
            cast = true;
            // Only spell 55 is limited to one cast per call; the others may be repeated by later
            // slots or units.
            if (s == 55) s = 0;
            int32_t count = 0;
            // The crowd within 2 of the cell is counted anew after each cast, so no further spell
            // is spent once it is gone.
            if (!CrowdAt(column, row, 2, count)) return true;
        }
    return cast;
}

// Each round tries every allowed spell of every slot on copies of both groups and then really
// casts the one that took the most hit points. It ends when the target is gone, no spell does
// damage or the chosen cast fails. The list keeps its order, as the simulated damage decides.
bool TAIHandler::CastBestDamage(TGroup* caster, TGroup* target) {
    if (!caster || !target || caster != SelectedGroup()) return false;
    const std::vector<int32_t> spells = SpellList(L13);
    const int32_t xID = target->ID;
    bool castBefore = false;
    // Each round casts a spell that takes hit points: the caster's mana bounds the rounds.
    for (int round = 0; round < 64; ++round) {
        TGroup* c = SelectedGroup();
        // Both groups are looked up anew each round, as the previous cast may have changed the
        // selection or removed the target.
        TGroup* x = Scenario->FindGroupByID(xID);
        if (!c || !x) return castBefore;
        int bestSlot = -1;
        int32_t bestSpell = 0, bestDamage = 0;
        const int32_t column = GroupColumn(x), row = GroupRow(x);
        for (int i = 0; i < c->GetUnitCount(); ++i)
            for (int32_t s : spells) {
                if (!Scenario->CanCastMapSpell(i, s, column, row) || !Scenario->SpellWouldAffect(i, s, column, row))
                    continue;
                // Copies of both groups, on no map and in no list: the simulation may change them freely.
                auto copyOf = [&](const TGroup* g) {
                    auto copy = std::make_unique<TGroup>(Scenario);
                    copy->PlayerIndex = g->PlayerIndex;
                    copy->X = g->X;
                    copy->Y = g->Y;
                    for (TUnit* u : g->Units)
                        if (u) {
                            auto* unit = new TUnit();
                            unit->Assign(*u);
                            copy->AddUnit(unit, false, false, false);
                        }
                    return copy;
                };
                auto casterCopy = copyOf(c);
                auto targetCopy = copyOf(x);
                Scenario->SimulateSpell(casterCopy->Units[i], s, targetCopy.get());
                // Measured over the whole group: a total falling from 60 to 45 counts as 15. A
                // spell that raises the total counts as 0.
                const int32_t damage = std::max(0, x->GetTotalHitPoints() - targetCopy->GetTotalHitPoints());
                // On a tie the later slot or spell wins. A result of 0 can be noted here too, but
                // the check after the loops refuses it.
                if (damage >= bestDamage) {
                    bestDamage = damage;
                    bestSlot = i;
                    bestSpell = s;
                }
                // The copied units are deleted by hand and their slots set to null, so the copied
                // groups hold no dangling pointers when they are destroyed at the end of this
                // round.
                for (auto* g : {casterCopy.get(), targetCopy.get()})
                    for (TUnit*& u : g->Units) {
                        delete u;
                        u = nullptr;
                    }
            }
        if (bestDamage <= 0 || bestSlot < 0 || !CastSucceeds(bestSlot, bestSpell, column, row)) return castBefore;
        castBefore = true;
        if (!Scenario->FindGroupByID(xID)) return true;
    }
    return castBefore;
}

// Casts up to three spells on a reachable cell near the selected group. The cell is handed back
// through column and row, which are overwritten even when the answer is false.
bool TAIHandler::CastBesideGroup(TGroup* caster, int32_t& column, int32_t& row) {
    if (!caster || caster != SelectedGroup()) return false;
    column = GroupColumn(caster);
    row = GroupRow(caster);
    if (!FindReachableCellTowards(column, row)) return false;
    std::vector<int32_t> spells = SpellList(L15);
    ShuffleSpells(spells, SwapProbability(L15));
    int casts = 0;
    const int slots = caster->GetUnitCount();
    for (int i = 0; i < slots; ++i)
        for (int32_t s : spells) {
            if (!SelectedGroup() || !CastSucceeds(i, s, column, row)) continue;
            if (++casts == 3) return true;
        }
    return casts > 0;
}

// One successful cast is enough; the slots are tried in order until one manages it.
bool TAIHandler::CastSpell33At(TGroup* caster, int32_t column, int32_t row) {
    if (!caster || caster != SelectedGroup()) return false;
    const int slots = caster->GetUnitCount();
    for (int i = 0; i < slots; ++i)
        if (SelectedGroup() && CastSucceeds(i, 33, column, row)) return true;
    return false;
}

// Casts spell 36 at the target, preparing it with other spells if it would have no effect yet:
// first list L11 on the enemy, then, if that did not suffice, list L5 on the own group. Every step
// can end the attempt with false, even after preparing spells have been cast.
bool TAIHandler::TrySpell36Opening(TGroup* caster, TGroup* target) {
    if (!caster || !target || caster != SelectedGroup()) return false;
    const int32_t xID = target->ID;
    auto X = [&] { return Scenario->FindGroupByID(xID); };
    // Without affect only the casting rules are asked; with it the spell must also change
    // something at the target's present cell.
    auto anyMayCast = [&](bool affect) {
        TGroup* c = SelectedGroup();
        TGroup* x = X();
        if (!c || !x) return false;
        for (int i = 0; i < c->GetUnitCount(); ++i)
            if (Scenario->CanCastMapSpell(i, 36, GroupColumn(x), GroupRow(x)) &&
                (!affect || Scenario->SpellWouldAffect(i, 36, GroupColumn(x), GroupRow(x))))
                return true;
        return false;
    };
    // If the rules forbid the spell to every slot, nothing is spent on preparation.
    if (!anyMayCast(false)) return false;
    bool ready = anyMayCast(true);
    if (!ready) {
        // Preparation is tried only from a lowest own morale of 60 and with the target's highest
        // morale at 40 or less.
        if (caster->GetMinMorale() <= 59 || target->GetMaxMorale() >= 41) return false;
        if (!TryCastList(L11, caster, target)) return false;
        ready = anyMayCast(true);
    }
    if (!ready) {
        TGroup* c = SelectedGroup();
        // The selected group is both caster and target here.
        if (!TryCastList(L5, c, c)) return false;
    }
    // Both groups are fetched again after the preparing casts. Each slot is then checked for
    // itself, since the earlier test only said that some slot would do.
    TGroup* c = SelectedGroup();
    TGroup* x = X();
    if (!c || !x) return false;
    for (int i = 0; i < c->GetUnitCount(); ++i)
        if (Scenario->SpellWouldAffect(i, 36, GroupColumn(x), GroupRow(x)) &&
            CastSucceeds(i, 36, GroupColumn(x), GroupRow(x)))
            return true;
    return false;
}

// Helps an ally that is about to fight: L1 if it can attack, L3 if a counterattack would hurt it,
// L5 if its morale is low. Later lists are tried only while nothing has been cast. The caster
// pointer is checked but not used; each cast starts from the group selected at that moment.
bool TAIHandler::SupportAttack(TGroup* caster, TGroup* ally, TGroup* enemy) {
    if (!caster || !ally || !enemy) return false;
    const int32_t aID = ally->ID, eID = enemy->ID;
    auto A = [&] { return Scenario->FindGroupByID(aID); };
    auto E = [&] { return Scenario->FindGroupByID(eID); };
    bool done = ally->CanAttack() && TryCastList(L1, SelectedGroup(), A());
    TGroup* a = A();
    TGroup* e = E();
    // The expected counter damage must reach a quarter of the ally's hit points, 10 for an ally
    // with 40.
    if (a && e && e->EstimateReadyCounterDamage(a) >= a->GetTotalHitPoints() / 4 &&
        HostileNear(GroupColumn(e), GroupRow(e), 2) && !done)
        done = TryCastList(L3, SelectedGroup(), A());
    a = A();
    // From morale 31 upwards, L5 is not considered.
    if (!a || a->GetMinMorale() > 30) return done;
    return done || TryCastList(L5, SelectedGroup(), a);
}

// Strengthens an ally without regard to an enemy. The lists are tried one after another until one
// of them casts: L6 for low hit points, L2 and L3 in random order, and L5 for morale of 30 or
// less.
bool TAIHandler::SupportWeak(TGroup* caster, TGroup* ally) {
    if (!caster || !ally) return false;
    const int32_t aID = ally->ID;
    auto A = [&] { return Scenario->FindGroupByID(aID); };
    const bool l3First = Draw() >= 0.5;
    bool done = false;
    if (HitPointsLow(ally)) done = TryCastList(L6, SelectedGroup(), A());
    if (!done) done = TryCastList(l3First ? L3 : L2, SelectedGroup(), A());
    if (!done) done = TryCastList(l3First ? L2 : L3, SelectedGroup(), A());
    TGroup* a = A();
    if (!a || a->GetMinMorale() > 30) return done;
    return done || TryCastList(L5, SelectedGroup(), a);
}

// Weakens an enemy with several lists in turn; unlike in the support of an ally, a successful list
// does not stop the following ones. The ally may be null, which leaves out L8.
bool TAIHandler::HarassSupport(TGroup* caster, TGroup* ally, TGroup* enemy) {
    if (!caster || !enemy) return false;
    const int32_t aID = ally ? ally->ID : 0, eID = enemy->ID;
    auto E = [&] { return Scenario->FindGroupByID(eID); };
    bool done = TryCastList(L9, SelectedGroup(), E());
    if (!E()) return done;
    // The call stands left of the or, so it runs even when an earlier list has already cast.
    done = TryCastList(L11, SelectedGroup(), E()) || done;
    TGroup* a = aID ? Scenario->FindGroupByID(aID) : nullptr;
    // The threshold is a fifth of the ally's hit points: with 50, a counter damage of 10 is
    // enough.
    if (a && E() && E()->EstimateReadyCounterDamage(a) >= a->GetTotalHitPoints() / 5)
        done = TryCastList(L8, SelectedGroup(), E()) || done;
    // The last list is spent only on an enemy that can still attack.
    if (!E() || !E()->CanAttack()) return done;
    return TryCastList(L10, SelectedGroup(), E()) || done;
}

// Full spell attack on an enemy: area spells on a crowd, then hindering and damaging spells. The
// hindering lists come before the damage in half of the cases and are tried after it in any case.
// The enemy is looked up after every stage, because each of them may have removed it.
bool TAIHandler::Harass(TGroup* caster, TGroup* ally, TGroup* enemy) {
    if (!caster || !enemy) return false;
    const int32_t aID = ally ? ally->ID : 0, eID = enemy->ID;
    auto E = [&] { return Scenario->FindGroupByID(eID); };
    auto A = [&] { return aID ? Scenario->FindGroupByID(aID) : nullptr; };
    bool done = false;
    // The search for a crowd starts from the enemy's own cell and may move c and r to another one.
    int32_t c = GroupColumn(enemy), r = GroupRow(enemy);
    if (BestCrowdCell(c, r, 2)) done = CastAreaOnCrowd(SelectedGroup(), c, r);
    if (!E()) return done;
    if (Draw() < 0.5) done = HarassSupport(SelectedGroup(), A(), E()) || done;
    if (!E()) return done;
    done = CastBestDamage(SelectedGroup(), E()) || done;
    if (!E()) return done;
    return HarassSupport(SelectedGroup(), A(), E()) || done;
}

bool TAIHandler::SupportThreatened(TGroup* caster, TGroup* enemy, const std::vector<TAIUnit*>& units) {
    if (!caster || !enemy) return false;
    // The radius grows with the caster: a highest level of 3 gives 5.
    TGroup* p = OwnGroupUnderThreat(units, GroupColumn(caster), GroupRow(caster), caster->GetMaxLevel() + 2, false);
    return p && SupportAttack(caster, p, enemy);
}

bool TAIHandler::SupportNeedy(TGroup* caster, TGroup* enemy, const std::vector<TAIUnit*>& units) {
    if (!caster || !enemy) return false;
    const int32_t c = GroupColumn(caster), r = GroupRow(caster), radius = caster->GetMaxLevel() + 2;
    TGroup* p;
    // A coin decides which kind of ally is looked for first. The other search runs only when the
    // first finds nobody.
    if (Draw() >= 0.5) {
        p = OwnGroupInNeed(units, c, r, radius);
        if (!p) p = OwnGroupUnderThreat(units, c, r, radius, true);
    } else {
        p = OwnGroupUnderThreat(units, c, r, radius, true);
        if (!p) p = OwnGroupInNeed(units, c, r, radius);
    }
    return p && SupportWeak(caster, p);
}

}  // namespace AIHandler
