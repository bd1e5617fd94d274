// The fight screen's spells, shown one at a time in casting order: the queue, the sprites of the next
// spell loaded on a preparation thread while the tick animates, the caster turning and casting, the
// resistance contest and the spell's flight to its hit.
#include "screens/fight_dialog.h"

#include <algorithm>
#include <memory>

#include "world/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "screens/fight_arena.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

namespace {

constexpr int kResistedSound = 3;  // the interface sound of a spell without effect

}  // namespace

void TFightDialog::BuildSpellQueue() {
    // Every spell order in the round's casting order; whether its unit casts is decided when
    // its turn comes, as the quick fight decides it.
    SpellQueue.Clear();
    const TSpellCastingOrder order = Fight.SpellCastingOrder();
    for (int i = 0; i < order.Count; ++i) SpellQueue.Add(order.Slots[i]);
}

void TFightDialog::RunSpells() {
    if (CurrentSpell) {
        const int slot = SpellQueue.Count() > 0 ? SpellQueue[0] : -1;
        TUnitData* caster = slot >= 0 ? &Units[slot] : nullptr;
        if (caster && caster->Animation == faCasting && TickCounter % 10 == 0) {
            ++caster->Frame;
            if (caster->Frame >= FramesOf(SetSprite(Fight.GetUnit(slot), ussFightCasting, caster->Facing))) {
                caster->Animation = faStanding, caster->Frame = 0;
                ReleaseSet(slot, kHeldCasting);
            }
        }
        CurrentSpell->Step();
        if (CurrentSpell->Hit && slot >= 0) {
            Fight.ApplyCombatSpell(slot);
            ShowUnits();
        }
        AnimateHits();
        if (CurrentSpell->Finished && (!caster || caster->Animation == faStanding || caster->Animation == faDead)) {
            CurrentSpell.reset();
            if (SpellQueue.Count() > 0) SpellQueue.Delete(0);
            TickCounter = 0;
        }
        return;
    }
    if (SpellQueue.Count() == 0) return;
    const int slot = SpellQueue[0];
    TUnitData& u = Units[slot];
    const TFightOrder& order = Fight.Orders[slot];
    const TSpellPrototype* spell = FindSpellPrototype(order.SpellID);
    TUnit* unit = Fight.GetUnit(slot);
    // A caster that has begun its casting goes on to its end; until then, its turn is taken only
    // when it can cast now.
    if (u.Animation != faCasting && !Fight.CanCastNow(slot, spell)) {
        SpellQueue.Delete(0);
        PreparedSpell.reset();
        return;
    }
    if (!PreparationThread && !PreparedSpell) {
        PreparationThread = std::make_unique<DXApp::TActionThread>();
        PreparationThread->SetActionMethod([this] { PrepareSpell(); });
        try {
            PreparationThread->Start(0);
        } catch (...) {
            PreparationThread.reset();
            PrepareSpell();
        }
        return;
    }
    if (PreparationThread) {
        if (PreparationThread->IsRunning()) return;
        PreparationThread.reset();
    }
    const int target = IsFightSlot(order.Target) ? order.Target : slot;
    const int32_t d = FacingTo(TileOf(u.X), TileOf(u.Y), TileOf(Units[target].X), TileOf(Units[target].Y));
    if (u.Facing != d && u.Animation != faCasting) {
        if (TickCounter % 12 == 0) Turn(u, d, true);
        return;
    }
    if (u.Animation != faCasting) {
        u.Animation = faCasting, u.Frame = 0, u.Target = order.Target;
        return;
    }
    if (TickCounter % 10 != 0) return;
    ++u.Frame;
    // The spell leaves half-way through the casting sprite, and with a sprite of one frame (or
    // none) at its first: every spell that is cast is launched once.
    const int32_t h = FramesOf(SetSprite(unit, ussFightCasting, u.Facing));
    const int32_t launch = std::max(1, h / 2), last = std::max(1, h);
    if (u.Frame == launch) {
        int32_t mana = 0;
        if (Fight.PayAndContest(slot, spell, false, mana)) {
            CurrentSpell = std::move(PreparedSpell);
            if (CurrentSpell) {
                CurrentSpell->Start(Units[slot].X, Units[slot].Y, Units[target].X, Units[target].Y);
            } else {
                // Nothing to show (no sprites could be had): the spell takes effect all the same.
                Fight.ApplyCombatSpell(slot, spell);
            }
        } else if (Data2::GlobalData) {
            QueueSound(Data2::GlobalData->Sounds[kResistedSound], Sfx());
        }
    }
    if (u.Frame >= last) {
        u.Animation = faStanding, u.Frame = 0;
        if (!CurrentSpell) {
            SpellQueue.Delete(0);
            PreparedSpell.reset();
        }
        ReleaseSet(slot, kHeldCasting);
    }
}

void TFightDialog::PrepareSpell() {
    if (SpellQueue.Count() == 0) return;
    const int slot = SpellQueue[0];
    const TFightOrder& order = Fight.Orders[slot];
    if (order.Kind != foSpell) return;
    const TSpellPrototype* prototype = FindSpellPrototype(order.SpellID);
    if (!prototype) return;
    auto spell = std::make_unique<TSpell>();
    spell->SetPrototype(prototype, Sfx());
    const int target = IsFightSlot(order.Target) ? order.Target : slot;
    const int direction = FacingTo(TileOf(Units[slot].X), TileOf(Units[slot].Y), TileOf(Units[target].X),
                                   TileOf(Units[target].Y));
    AcquireSet(slot, kHeldCasting, direction);
    PreparedSpell = std::move(spell);
}

void TFightDialog::StopPreparation() {
    if (!PreparationThread) return;
    PreparationThread->Stop();
    PreparationThread.reset();
}

}  // namespace Main
