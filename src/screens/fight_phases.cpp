// The fight screen's phase machine, stepped once per tick: the order phases, the pause, the spells,
// the defend orders, the walk, both sides' melee and blows, and the end of the round.
#include "screens/fight_dialog.h"

#include "world/spell.h"
#include "screens/fight_arena.h"
#include "session/spell_book.h"
#include "session/unit_panel.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

// Zeroing TickCounter gives each phase its own clock. When the call comes from Update, the
// increment at the end of that tick makes the next phase see 1 on its first tick, which is the
// value fpPause tests for.
void TFightDialog::NextPhase() {
    OrdersLocked = false;
    TickCounter = 0;
    ++Phase;
    UpdateButtons();
}

void TFightDialog::UpdatePanels() {
    const bool localSide = IsSideLocal();
    for (int slot = 0; slot < kFightSlots; ++slot) {
        TUnitInfoControl* panel = Panels[slot];
        // The comparison relies on the two order phases coming first in the phase order; once they
        // are over, the highlight goes out and the spell book buttons hide.
        panel->Highlight = (slot == HoverSlot || slot == Selected) && Phase <= fpDefenderOrders;
        TUnit* unit = Fight.GetUnit(slot);
        const bool ownSide = Phase <= fpDefenderOrders && SameFightSide(slot, SideFirstSlot());
        panel->SpellBookButton->SetVisible(localSide && ownSide && unit && HasSpellsInBook(*unit, kSpellBookCombatMode));
    }
}

// A new round needs both sides undefeated and an attacker that can still attack. Otherwise the
// screen lingers until TickCounter reaches 50 and then finishes.
void TFightDialog::EndRound() {
    if (!Fight.IsAttackerDefeated() && !Fight.IsDefenderDefeated() && Fight.Attacker && Fight.Attacker->CanAttack()) {
        Phase = fpAttackerOrders;
        Fight.ClearOrders();
        UpdateButtons();
        return;
    }
    if (TickCounter > 49) Finish();
}

void TFightDialog::Update() {
    if (MarkerMode) {
        ++TickCounter;
        const int32_t frames = FramesOf(MarkerSprite);
        // Each frame lasts 10 ticks, so with 4 frames the marker is finished at tick 30, when the
        // last frame comes up. The test for 0 frames comes first and keeps the modulo from
        // dividing by zero.
        if (frames == 0 || (TickCounter / 10) % frames == frames - 1) MarkerFinished = true;
        return;
    }
    PlayDueSounds();
    if (!Fight.Attacker || !Fight.Defender) return;
    UpdatePanels();
    // NextPhase increments without a bound, so the phase is held to the last one the switch
    // handles.
    if (Phase > fpEndOfRound) Phase = fpEndOfRound;
    switch (Phase) {
        case fpAttackerOrders: case fpDefenderOrders:
            RunOrderPhase();
            break;
        case fpPause:
            if (TickCounter == 1) {
                HoverSlot = -1, Selected = -1;
                for (int slot = 0; slot < kFightSlots; ++slot) SetPanelButtons(slot, false, false, false);
                // Nothing is selected any more: the pointer no longer aims an order.
                SetCursor(FightCursor(kFightCursorNormal));
            }
            AnimateIdle();
            if (TickCounter > 49) NextPhase();
            break;
        case fpSpellQueue:
            Message = FightText("Boj sa začal...");
            CurrentSpell.reset();
            PreparedSpell.reset();
            BuildSpellQueue();
            NextPhase();
            break;
        case fpSpells:
            RunSpells();
            AnimateIdle();
            // AnimateDeaths stands first in the condition so that it runs on every tick, even
            // while spells are still queued or being cast.
            if (AnimateDeaths() && SpellQueue.Count() == 0 && !CurrentSpell) NextPhase();
            break;
        case fpDefendOrders:
            Fight.ResolveDefendOrders();
            NextPhase();
            break;
        case fpWalkingSetUp:
            SetUpWalking();
            NextPhase();
            break;
        case fpWalking: {
            const bool done = StepWalking();
            AnimateIdle();
            if (done) NextPhase();
            break;
        }
        case fpAttackersMeleeSetUp: case fpDefendersMeleeSetUp:
            SetUpMelee(Phase == fpAttackersMeleeSetUp ? 0 : kFightSideSlots);
            NextPhase();
            break;
        case fpAttackersMelee: case fpDefendersMelee: {
            const bool any = StepMelee(Phase == fpAttackersMelee ? 0 : kFightSideSlots);
            AnimateIdle();
            if (!any) NextPhase();
            break;
        }
        case fpAttackersStrike: case fpDefendersStrike: {
            const int first = Phase == fpAttackersStrike ? 0 : kFightSideSlots;
            for (int s = first; s < first + kFightSideSlots; ++s) ReleaseSet(s, kHeldMelee);
            ResetClock();
            if (Phase == fpAttackersStrike)
                Fight.AttackersStrike();
            else
                Fight.DefendersStrike();
            // The first animation step falls in the same tick as the blows; the hits phase that
            // follows carries it on.
            AnimateHits();
            NextPhase();
            break;
        }
        case fpAttackersHits: case fpDefendersHits: {
            const bool still = AnimateHits();
            AnimateIdle();
            // Deaths are not advanced until AnimateHits has returned true, and the phase ends only
            // when both have.
            if (still && AnimateDeaths()) NextPhase();
            break;
        }
        case fpEndOfRound:
            EndRound();
            break;
    }
    ++TickCounter;
    ++MarkerTicks;
    // Both groups are tested again because the phase step has run since the check at the top.
    if (Fight.Attacker && Fight.Defender) Fight.UpdateUnitSprites();
}

}  // namespace Main
