// The fight-round planner: its worker thread, which borrows the game's random generator and
// always gives it back, the scratch fight it works on, and the one-step choice of orders that
// automatic orders use and that the full search takes for the other side's reply.
#include "combat/fight_planner.h"

#include <memory>
#include <vector>

#include "engine/action_thread.h"
#include "foundation/containers.h"
#include "foundation/random.h"
#include "services/game_settings.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/unit.h"

namespace GameData {

namespace {

// Plans one side's orders for a fight round, on a worker thread or in the caller's, and leaves
// them in the fight's Orders. Plan sends a human-controlled player's side to the quick choice and
// any other to the full search, and clears the side if it is stopped or an exception escapes. The
// quick choice works on a TScratchFight, where ChooseOrders plays trial actions on copied units,
// and QuickOrders then copies the side's orders back. A stop request reaches the scratch fight
// through StopSource, so trials can end early.
std::unique_ptr<TGroup> CopyGroup(const TGroup* real) {
    if (!real) return nullptr;
    auto group = std::make_unique<TGroup>(real->Scenario);
    group->PlayerIndex = real->PlayerIndex;
    int count = real->GetUnitCount();
    TUnit* copies[kGroupSlots] = {};
    for (int i = 0; i < count; ++i) {
        const TUnit* from = real->Units[i];
        auto unit = std::make_unique<TUnit>();
        unit->CopyFrom(*from);
        // What Assign leaves out but the spells read: the type and a transformation's own form.
        unit->UnitType = from->UnitType;
        unit->SavedPrototype = from->SavedPrototype;
        unit->RecordWounds = 0;
        // Indexed by the real slot, so the loop below can put each copy back where its original
        // stands.
        copies[i] = unit.get();
        group->AddUnit(unit.release(), false, false, false);
    }
    // Adding may move heroes forward; the copies keep the real slots.
    for (int i = 0; i < count; ++i) {
        group->Units[i] = copies[i];
        group->SplitMarks[i] = real->SplitMarks[i];
    }
    return group;
}

void DeleteGroupUnits(TGroup* group) {
    if (!group) return;
    // The count is read once, before any slot is emptied. The group object itself stays and is
    // freed by its owner.
    for (int slot = group->GetUnitCount() - 1; slot >= 0; --slot) {
        TUnit* unit = group->Units[slot];
        group->Units[slot] = nullptr;
        delete unit;
    }
}

void ClearSide(TFightState& fight, bool attacker) {
    int first = attacker ? 0 : kFightSideSlots;
    for (int slot = first; slot < first + kFightSideSlots; ++slot) fight.ClearOrder(slot);
}

// What a trial may change of a unit beyond its combat state.
struct TUnitBackup {
    TUnit Combat;
    const TUnitPrototype* SavedPrototype = nullptr;
    std::string Name;

    explicit TUnitBackup(const TUnit& unit) : SavedPrototype(unit.SavedPrototype), Name(unit.Name) {
        Combat.CopyCombatState(unit);
    }
    void RestoreTo(TUnit& unit) const {
        unit.CopyCombatState(Combat);
        unit.SavedPrototype = SavedPrototype;
        unit.Name = Name;
    }
};

// Units that a spell added to a scratch group while choosing (copies of a caster) go again.
void TrimScratchGroup(TFightState& fight, TGroup* group, int count) {
    // Without the Scratch flag nothing is removed, so a real group keeps its units.
    if (!group || !fight.Scratch) return;
    // Goes from the last slot down, so a removal cannot shift a slot still to be visited. With a
    // count of 2 and a group grown to 3, just slot 2 goes.
    for (int slot = group->GetUnitCount() - 1; slot >= count; --slot) {
        TUnit* unit = group->Units[slot];
        group->RemoveUnit(slot, false, false);
        delete unit;
    }
}

// Greedy choice, one unit at a time: each takes its best-scoring pair of enemy and action, and
// that action stays applied while the next units choose. The fight is then put back, and the
// orders are written last.
void ChooseOrders(TPlayer& player, TFightState& fight, bool useSpells, bool attacker) {
    TGroup* own = attacker ? fight.Attacker : fight.Defender;
    TGroup* other = attacker ? fight.Defender : fight.Attacker;
    int ownFirst = attacker ? 0 : kFightSideSlots;
    const bool counter = !attacker;

    Data::TObjectList<TUnit> enemies(false), units(false);
    for (int i = 0; other && i < other->GetUnitCount(); ++i) {
        TUnit* enemy = other->Units[i];
        if (enemy->IsDead()) continue;
        enemy->PlannerSortKey = enemy->Stats.Defence.Value;
        enemies.Add(enemy);
    }
    enemies.Sort(CompareUnitsByKey);
    for (int i = 0; own && i < own->GetUnitCount(); ++i) {
        TUnit* unit = own->Units[i];
        if (unit->IsDead() || !unit->CanAttack()) {
            // A unit that cannot act loses its order here and stays out of the list, so the final
            // loop does not touch it.
            fight.ClearOrder(ownFirst + i);
            continue;
        }
        unit->PlannerSortKey = unit->Stats.Mana.Value;
        units.Add(unit);
    }
    units.Sort(CompareUnitsByKeyDesc);
    if (units.Count() == 0) return;

    // Taken before any trial, so that units added by a spell can be told from the originals by
    // their slot.
    int attackerCount = fight.AttackerCount(), defenderCount = fight.DefenderCount();
    std::vector<std::unique_ptr<TUnitBackup>> backups;
    // Own units come first, then enemies, and the restore below relies on it: with 2 units and 3
    // enemies, enemy 0 is backups[2]. Neither list may change in between.
    for (TUnit* u : units) backups.push_back(std::make_unique<TUnitBackup>(*u));
    for (TUnit* e : enemies) backups.push_back(std::make_unique<TUnitBackup>(*e));
    // Trying a spell writes a spell order into the fight, so the orders are saved here and brought
    // back by RestoreOrders.
    fight.SaveOrders();

    struct TChoice {
        // These defaults, melee on the first enemy, remain for units whose turn does not come
        // because of a stop request.
        int Enemy = 0;
        int Spell = -1;
    };
    std::vector<TChoice> choices(units.Count());
    // Index -1 is melee and 0 to 63 are spells, so without spells the inner loop runs just once.
    int lastSpell = useSpells ? 63 : -1;
    for (int k = 0; k < units.Count() && !fight.StopRequested(); ++k) {
        TUnit* unit = units[k];
        TChoice& choice = choices[k];
        int32_t best = 0;
        for (int j = 0; j < enemies.Count(); ++j) {
            // An enemy may have died in the simulated action of an earlier unit, and it stays dead
            // until the backups are restored.
            if (enemies[j]->IsDead()) continue;
            for (int s = -1; s <= lastSpell; ++s) {
                int32_t score = ScoreAction(player, unit, enemies[j], counter, fight, s);
                // A tie keeps the earlier find: if melee and a spell both score 40 on the same
                // enemy, melee stays. A score of 0 is not taken.
                if (score > best) {
                    best = score;
                    choice = TChoice{j, s};
                }
            }
        }
        if (best > 0) {
            // The next units see what this one does.
            SimulateAction(player, unit, enemies[choice.Enemy], counter, fight, choice.Spell);
            continue;
        }
        // No action gains anything, so the unit falls back to melee on the living enemy with the
        // lowest defence at this point of the simulation.
        choice = TChoice{-1, -1};
        for (int j = 0; j < enemies.Count(); ++j)
            if (!enemies[j]->IsDead() &&
                (choice.Enemy < 0 || enemies[j]->Stats.Defence.Value < enemies[choice.Enemy]->Stats.Defence.Value))
                choice.Enemy = j;
        // Index 0 also serves an empty enemy list: the bounds check in the final loop then fails
        // and the order is cleared.
        if (choice.Enemy < 0) choice.Enemy = 0;
    }

    // All of this must come before the new orders are written, or RestoreOrders would overwrite
    // them.
    fight.RestoreOrders();
    for (int i = 0; i < units.Count(); ++i) backups[i]->RestoreTo(*units[i]);
    for (int i = 0; i < enemies.Count(); ++i) backups[units.Count() + i]->RestoreTo(*enemies[i]);
    TrimScratchGroup(fight, fight.Attacker, attackerCount);
    TrimScratchGroup(fight, fight.Defender, defenderCount);
    fight.SetAttacker(fight.Attacker);
    fight.SetDefender(fight.Defender);

    for (int k = 0; k < units.Count(); ++k) {
        // Sorting has separated list positions from fight slots, so both caster and target are
        // looked up by unit.
        int slot = fight.IndexOfUnit(units[k]);
        const TChoice& choice = choices[k];
        int target = choice.Enemy < enemies.Count() ? fight.IndexOfUnit(enemies[choice.Enemy]) : -1;
        if (target < 0)
            fight.ClearOrder(slot);
        else if (choice.Spell < 0)
            fight.SetAttackOrder(slot, target);
        else
            fight.SetSpellOrder(slot, target, choice.Spell + 64);
    }
}

void QuickOrders(TPlayer& player, TFightState& fight, bool useSpells, bool attacker) {
    // Every trial runs on copies, so the real units keep their state whatever is simulated.
    TScratchFight scratch(fight);
    if (attacker)
        ChooseAttackerOrders(player, scratch.Fight, useSpells);
    else
        ChooseDefenderOrders(player, scratch.Fight, useSpells);
    // After a stop the scratch orders may be half chosen, so none are copied.
    if (fight.StopRequested()) return;
    int first = attacker ? 0 : kFightSideSlots;
    int count = attacker ? fight.AttackerCount() : fight.DefenderCount();
    // The copies stand in the same slots as the originals, so slot numbers and targets carry over
    // unchanged. The other side's orders are left alone.
    for (int slot = first; slot < first + count; ++slot) fight.Orders[slot] = scratch.Fight.Orders[slot];
}

}  // namespace

TScratchFight::TScratchFight(const TFightState& real)
    : attacker_(CopyGroup(real.Attacker)), defender_(CopyGroup(real.Defender)) {
    Fight.Scratch = true;
    // The scratch fight starts no planner of its own, so it watches the real one's thread. A
    // scratch made from another scratch passes on the same source.
    Fight.StopSource = real.StopSource ? real.StopSource : real.PlannerThread;
    Fight.SetGroups(attacker_.get(), defender_.get());
}

TScratchFight::~TScratchFight() {
    // The units go first, while the groups holding them still exist; the unique_ptr members free
    // the groups afterwards.
    DeleteGroupUnits(attacker_.get());
    DeleteGroupUnits(defender_.get());
}

void TFightState::StartAttackerAI() { StartPlanner(true); }
void TFightState::StartDefenderAI() { StartPlanner(false); }

void TFightState::StartPlanner(bool attacker) {
    // The old planner must be gone before the flag is lowered, or its end could raise the flag for
    // the new run.
    FreeAIThread();
    PlannerDone.store(false);
    PlannerThread = new DXApp::TActionThread;
    // The thread works on this very object, so the fight must outlive it.
    PlannerThread->SetActionMethod([this, attacker] { Plan(attacker); });
    try {
        PlannerThread->Start(0);
    } catch (...) {
        // No thread to be had: plan here, so that the fight still gets its orders. The idle
        // thread object stays, as a finished planner's would.
        try {
            // Plan clears the side before rethrowing, so swallowing the exception leaves the side
            // without orders.
            Plan(attacker);
        } catch (...) {
        }
    }
}

// Plans in the caller's thread and returns once the orders are in place.
void TFightState::PlanAttackerOrders() { Plan(true); }
void TFightState::PlanDefenderOrders() { Plan(false); }

void TFightState::Plan(bool attacker) {
    // Whatever happens in the trials, the generator goes back and the done flag is raised, in
    // that order: the main thread reads the orders and draws again once it sees the flag.
    struct TDone {
        std::atomic<bool>& flag;
        // The release order makes the orders written before it visible to a thread that reads the
        // flag with acquire.
        ~TDone() { flag.store(true, std::memory_order_release); }
    } done{PlannerDone};
    Base::SpareRandom = Base::GameRandom;
    struct TGiveBack {
        // Declared after done and so destroyed before it, which gives the order described above,
        // on early returns and exceptions too.
        ~TGiveBack() { Base::GameRandom = Base::SpareRandom; }
    } giveBack;
    try {
        TGroup* group = attacker ? Attacker : Defender;
        TPlayer* player = group ? group->GetPlayer() : nullptr;
        if (!player) {
            ClearSide(*this, attacker);
            return;
        }
        // This setting affects the quick choice alone; the full search is not given it.
        bool useSpells = Main::GameSettings.CastInAutoCombat;
        if (player->Controller != kControllerHuman) {
            if (attacker)
                SearchAttackerOrders(*player, *this);
            else
                SearchDefenderOrders(*player, *this);
        } else if (attacker) {
            QuickAttackerOrders(*player, *this, useSpells);
        } else {
            QuickDefenderOrders(*player, *this, useSpells);
        }
        // Asked to stop halfway: no half-made plan.
        if (StopRequested()) ClearSide(*this, attacker);
    } catch (...) {
        ClearSide(*this, attacker);
        throw;
    }
}

bool TFightState::IsAIRunning() const { return PlannerThread && PlannerThread->IsRunning(); }

void TFightState::FreeAIThread() {
    // Its destructor asks a running planner to stop and waits for it.
    delete PlannerThread;
    // Cleared after the delete has returned, because a planner still running reads this pointer in
    // StopRequested.
    PlannerThread = nullptr;
}

bool TFightState::StopRequested() const {
    const DXApp::TActionThread* thread = StopSource ? StopSource : PlannerThread;
    return thread && thread->StopRequested();
}

void QuickAttackerOrders(TPlayer& player, TFightState& fight, bool useSpells) { QuickOrders(player, fight, useSpells, true); }
void QuickDefenderOrders(TPlayer& player, TFightState& fight, bool useSpells) { QuickOrders(player, fight, useSpells, false); }
void ChooseAttackerOrders(TPlayer& player, TFightState& fight, bool useSpells) { ChooseOrders(player, fight, useSpells, true); }
void ChooseDefenderOrders(TPlayer& player, TFightState& fight, bool useSpells) { ChooseOrders(player, fight, useSpells, false); }

// Plays the action, measures the enemy's loss, then restores both units. An enemy going from 80 to
// 50 hit points scores 30, or 60 if a hero; taking exactly all 80 scores 100, or 150 for a hero.
int32_t ScoreAction(TPlayer& player, TUnit* unit, TUnit* enemy, bool counter, TFightState& fight, int spellIndex) {
    TUnitBackup unitBackup(*unit), enemyBackup(*enemy);
    int32_t h0 = enemy->Stats.HitPoints.Value;
    SimulateAction(player, unit, enemy, counter, fight, spellIndex);
    // An action that leaves the enemy with more hit points counts as no damage.
    int32_t damage = std::max(0, h0 - enemy->Stats.HitPoints.Value);
    int32_t score;
    if (damage == h0)
        score = enemy->Hero ? 150 : 100;
    else
        score = enemy->Hero ? 2 * damage : damage;
    unitBackup.RestoreTo(*unit);
    enemyBackup.RestoreTo(*enemy);
    return score;
}

// Leaves its effects in place, so the caller must restore the units and, after a spell, the
// caster's order.
void SimulateAction(TPlayer&, TUnit* unit, TUnit* enemy, bool counter, TFightState& fight, int spellIndex) {
    if (spellIndex < 0) {
        if (counter)
            unit->SimulateCounterAttack(*enemy);
        else
            unit->SimulateAttack(*enemy);
        return;
    }
    int b = fight.IndexOfUnit(unit), c = fight.IndexOfUnit(enemy);
    if (b < 0 || c < 0) return;
    int32_t spellID = spellIndex + 64;
    // Must come first: the resist test and the spell's effect below are given just the caster's
    // slot, not the spell.
    fight.SetSpellOrder(b, c, spellID);
    if (fight.IsValidSpellTarget(b, spellID, c) && fight.ResistTest(b, nullptr, true)) fight.ApplyCombatSpell(b);
}

}  // namespace GameData
