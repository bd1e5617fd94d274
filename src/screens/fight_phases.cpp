// The fight screen's phase machine, stepped once per tick: the order phases, the pause, the spells,
// the defend orders, the walk, both sides' melee and blows, and the end of the round.
#include "screens/fight_dialog.h"

#include "combat/spell.h"
#include "screens/fight_arena.h"
#include "session/unit_panel.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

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
        panel->Highlight = (slot == HoverSlot || slot == Selected) && Phase <= 1;
        TUnit* unit = Fight.GetUnit(slot);
        const bool ownSide = Phase <= 1 && SameFightSide(slot, SideFirstSlot());
        panel->SpellBookButton->SetVisible(localSide && ownSide && unit && unit->HasUsableSpell());
    }
}

void TFightDialog::EndRound() {
    if (!Fight.IsAttackerDefeated() && !Fight.IsDefenderDefeated() && Fight.Attacker && Fight.Attacker->CanAttack()) {
        Phase = 0;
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
        if (frames == 0 || (TickCounter / 10) % frames == frames - 1) MarkerFinished = true;
        return;
    }
    PlayDueSounds();
    if (!Fight.Attacker || !Fight.Defender) return;
    UpdatePanels();
    if (Phase > 16) Phase = 16;
    switch (Phase) {
        case 0: case 1:
            RunOrderPhase();
            break;
        case 2:
            if (TickCounter == 1) {
                HoverSlot = -1, Selected = -1;
                for (int slot = 0; slot < kFightSlots; ++slot) SetPanelButtons(slot, false, false, false);
                // Nothing is selected any more: the pointer no longer aims an order.
                SetCursor(FightCursor(kFightCursorNormal));
            }
            AnimateIdle();
            if (TickCounter > 49) NextPhase();
            break;
        case 3:
            Message = FightText("Boj sa začal...");
            CurrentSpell.reset();
            PreparedSpell.reset();
            BuildSpellQueue();
            NextPhase();
            break;
        case 4:
            RunSpells();
            AnimateIdle();
            if (AnimateDeaths() && SpellQueue.Count() == 0 && !CurrentSpell) NextPhase();
            break;
        case 5:
            Fight.ResolveDefendOrders();
            NextPhase();
            break;
        case 6:
            SetUpWalking();
            NextPhase();
            break;
        case 7: {
            const bool done = StepWalking();
            AnimateIdle();
            if (done) NextPhase();
            break;
        }
        case 8: case 12:
            SetUpMelee(Phase == 8 ? 0 : kFightSideSlots);
            NextPhase();
            break;
        case 9: case 13: {
            const bool any = StepMelee(Phase == 9 ? 0 : kFightSideSlots);
            AnimateIdle();
            if (!any) NextPhase();
            break;
        }
        case 10: case 14: {
            const int first = Phase == 10 ? 0 : kFightSideSlots;
            for (int s = first; s < first + kFightSideSlots; ++s) ReleaseSet(s, kHeldMelee);
            ResetClock();
            if (Phase == 10)
                Fight.AttackersStrike();
            else
                Fight.DefendersStrike();
            AnimateHits();
            NextPhase();
            break;
        }
        case 11: case 15: {
            const bool still = AnimateHits();
            AnimateIdle();
            if (still && AnimateDeaths()) NextPhase();
            break;
        }
        case 16:
            EndRound();
            break;
    }
    ++TickCounter;
    ++MarkerTicks;
    if (Fight.Attacker && Fight.Defender) Fight.UpdateUnitSprites();
}

}  // namespace Main
