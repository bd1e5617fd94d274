// The fight screen's order giving: the local human's clicks, keys and buttons, the planner for
// computer sides and automatic orders, the orders travelling as a fight-orders action through the
// acting player's mailbox, retreat, and the quick fight that plays the same rounds unseen.
#include <cstdlib>

#include "combat/spell.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "engine/dx_application.h"
#include "engine/dx_button.h"
#include "screens/fight_dialog.h"
#include "session/game.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"
#include "world/world_constants.h"

namespace Main {

using namespace GameData;

namespace {

TFightWait gWait;

void WaitUntil(const std::function<bool()>& done) {
    if (gWait) {
        gWait(done);
        return;
    }
    DXApp::TDXApplication* app = DXApp::Application;
    if (!app) return;
    // The game's frames go on; after each update the condition is looked at again.
    bool flag = done();
    const DXApp::THook normal = app->OnUpdate;
    app->RunUntil(&flag, [&] {
        if (normal) normal();
        flag = done();
    }, nullptr);
}

constexpr uint32_t kShiftKeys = 0x7;  // Shift, Ctrl, Alt

// The one message of the order giving goes to the message log.
void NotEnoughActionPoints() {
    if (Game) Game->AddMessage(FightText("Nedostatok akčných bodov!"));
}

}  // namespace

void SetFightWait(TFightWait wait) { gWait = std::move(wait); }

void DispatchFightOrders(TFightDialog& dialog, const TPlayerAction& action) {
    dialog.SetOrders(action.Args[0], &action.Args[1]);
}

void TFightDialog::KeyDown(uint32_t& key, uint32_t shift) {
    if ((shift & kShiftKeys) || MarkerMode) return;
    if (key >= '1' && key <= '6') {
        UnitClicked(int(key - '1'));
        key = 0;
        return;
    }
    switch (key) {
        case 0x08: ClearOrderOrSelection(Selected); break;
        case ' ': case 'A': RequestAutoOrders(); break;
        case 0x1B: case 'R': Leave(); break;
        case 0x0D: case 'F': Confirm(); break;
        default: return;
    }
    key = 0;
}

void TFightDialog::MouseDown(int button, int x, int y) {
    if (MarkerMode) return;
    const int s = HitTest(x, y);
    if (button == 0)
        UnitClicked(s);
    else if (button == 1)
        ClearOrderOrSelection(s);
}

int TFightDialog::HitTest(int x, int y) const {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        const int dx = x - UnitScreenX(s), dy = y - UnitScreenY(s);
        if (dx >= -20 && dx <= 19 && dy >= -20 && dy <= 19) return s;
    }
    return -1;
}

void TFightDialog::SetTargetMarker(int slot) {
    if (Phase > 1) return;
    HoverSlot = Fight.IsUnitAlive(slot) ? slot : -1;
}

void TFightDialog::MouseMove(int x, int y) {
    if (MarkerMode || Phase > 1) return;
    SetTargetMarker(HitTest(x, y));
}

void TFightDialog::UnitClicked(int slot) {
    if (MarkerMode || !Fight.IsUnitAlive(slot) || !IsSideLocal() || OrdersLocked) return;
    if (PendingSpell > 0) {
        if (Selected >= 0 && Fight.IsValidSpellTarget(Selected, PendingSpell, slot)) {
            Fight.SetSpellOrder(Selected, slot, PendingSpell);
            PendingSpell = 0;
        }
        return;
    }
    const bool attacker = IsAttackerSlot(slot);
    if (Phase == 0) {
        if (Selected < 0 || !IsAttackerSlot(Selected)) {
            if (attacker) Selected = slot;
        } else if (!attacker) {
            if (Fight.GetUnit(Selected)->CanAttack())
                Fight.SetAttackOrder(Selected, slot);
            else
                NotEnoughActionPoints();
        } else if (slot == Selected) {
            Fight.ClearOrder(slot);
        }
        return;
    }
    if (Selected >= 0 && !IsAttackerSlot(Selected)) {
        if (!Fight.GetUnit(Selected)->CanAttack()) {
            NotEnoughActionPoints();
            return;
        }
        if (attacker)
            Fight.SetAttackOrder(Selected, slot);
        else if (slot == Selected)
            Fight.ClearOrder(slot);
        else
            Fight.SetDefendOrder(Selected, slot);
    } else if (!attacker) {
        Selected = slot;
    }
}

void TFightDialog::ClearOrderOrSelection(int slot) {
    if (MarkerMode || !IsSideLocal() || OrdersLocked) return;
    if (PendingSpell > 0)
        PendingSpell = 0;
    else if (Selected >= 0)
        Selected = -1;
    else if (IsFightSlot(slot) && SameFightSide(slot, SideFirstSlot()))
        Fight.ClearOrder(slot);
}

void TFightDialog::Confirm() {
    if (MarkerMode || !ConfirmButton->IsVisible() || !ConfirmButton->IsEnabled()) return;
    SendOrders();
}

void TFightDialog::RequestAutoOrders() {
    if (MarkerMode || !AutoButton->IsVisible() || !AutoButton->IsEnabled()) return;
    Decision = fdAutomatic;
}

void TFightDialog::Leave() {
    if (MarkerMode || !LeaveButton->IsVisible() || !LeaveButton->IsEnabled()) return;
    TPlayerAction action{};
    action.Kind = paFightOrders;
    action.Args[0] = fdLeave;
    if (TPlayer* acting = ActingPlayer()) acting->PostAction(true, action);
}

void TFightDialog::SendOrders() {
    TPlayerAction action{};
    action.Kind = paFightOrders;
    action.Args[0] = fdOrdersComplete;
    const int first = SideFirstSlot();
    for (int i = 0; i < kFightSideSlots; ++i) EncodeFightOrder(Fight.Orders[first + i], &action.Args[1 + 4 * i]);
    if (TPlayer* acting = ActingPlayer()) acting->PostAction(true, action);
}

void TFightDialog::SetOrders(int32_t decision, const int32_t words[12]) {
    if (Phase != 0 && Phase != 1) return;
    // Orders from the mailbox may come from another machine: only what is legal for the slot.
    TFightOrder orders[kFightSideSlots];
    for (int i = 0; i < kFightSideSlots; ++i) orders[i] = DecodeFightOrder(&words[4 * i]);
    if (decision == fdOrdersComplete) Fight.SetSideOrders(Phase, orders);
    if (decision == fdOrdersComplete || decision == fdLeave) Decision = decision;
}

void TFightDialog::UpdateButtons() {
    const bool hidden = !IsSideLocal() || Fight.IsAttackerDefeated() || Fight.IsDefenderDefeated() || OrdersLocked;
    for (DXWin::TDXButton* b : {ConfirmButton, AutoButton, LeaveButton}) {
        b->Hide();
        b->Disable();
    }
    if (hidden) return;
    for (DXWin::TDXButton* b : {ConfirmButton, AutoButton}) {
        b->Show();
        b->Enable();
    }
    if (Phase == 0 && Fight.Attacker && Fight.Attacker->CanLeaveFight()) {
        LeaveButton->Show();
        LeaveButton->Enable();
    }
}

void TFightDialog::RunOrderPhase() {
    TGroup* side = OrderingGroup();
    TPlayer* owner = side ? side->GetPlayer() : nullptr;
    const bool local = IsSideLocal();
    switch (Decision) {
        case fdOrdersComplete:
            Decision = fdNone;
            Selected = -1;
            PendingSpell = 0;
            NextPhase();
            return;
        case fdLeave:
            Decision = fdNone;
            if (Phase == 0) {
                Fight.Attacker->PayLeaveFightCost();
                Finish();
            }
            return;
        case fdAutomatic:
            Decision = fdNone;
            OrdersLocked = true;
            Selected = -1;
            UpdateButtons();
            return;
        default:
            break;
    }
    if (local && !OrdersLocked) {
        if (PendingSpell > 0)
            Message = FightText("Vyber cieľ kúzlu");
        else if (Selected < 0)
            Message = Phase == 0 ? FightText("Priraď povely útočiacim jednotkám") : FightText("Priraď povely brániacim jednotkám");
        else
            Message = FightText("Priraď povel vybranej jednotke");
        if (Phase == 1 && !Fight.Defender->CanAttack()) SendOrders();
    } else {
        Message = Phase == 0 ? FightText("Počítač priraďuje povely útočníkom") : FightText("Počítač priraďuje povely obrancom");
        if ((owner && owner->Controller == kControllerComputer) || OrdersLocked) {
            if (Fight.HasAIThread()) {
                if (!Fight.IsAIRunning()) {
                    Fight.FreeAIThread();
                    SendOrders();
                }
            } else if (Phase == 0) {
                Fight.StartAttackerAI();
            } else {
                Fight.StartDefenderAI();
            }
        }
        // A remote side's orders arrive through its worker and the acting player's mailbox.
    }
    AnimateIdle();
}

void TFightDialog::QuickGroupFight(TGroup* attacker, TGroup* defender) {
    City = nullptr;
    QuickFight(attacker, defender);
}

void TFightDialog::QuickCityFight(TGroup* attacker, TCity* city, int32_t row) {
    City = city;
    city->FillFightGroup(row);
    QuickFight(attacker, city->FightGroup.get());
}

bool TFightDialog::QuickSide(bool attacker) {
    Phase = attacker ? 0 : 1;
    TGroup* side = attacker ? Fight.Attacker : Fight.Defender;
    TPlayer* owner = side ? side->GetPlayer() : nullptr;
    // Nobody here watches this fight, so nobody would click: a local side gets its orders from
    // the planner too. Only another machine's orders are waited for.
    if (!owner || owner->Controller != kControllerRemote) {
        if (attacker)
            Fight.StartAttackerAI();
        else
            Fight.StartDefenderAI();
        WaitUntil([this] { return Fight.PlannerDone.load(std::memory_order_acquire); });
        Fight.FreeAIThread();
        SendOrders();
    }
    WaitUntil([this] { return Decision != fdNone; });
    const int32_t decision = Decision;
    Decision = fdNone;
    if (attacker && decision == fdLeave) {
        Fight.Attacker->PayLeaveFightCost();
        return false;
    }
    return true;
}

bool TFightDialog::QuickRound() {
    if (!QuickSide(true)) return false;
    QuickSide(false);
    int32_t attackerMana = 0, defenderMana = 0;
    bool attackerTookEffect = true, defenderTookEffect = true;
    Fight.CastSpells(false, attackerMana, defenderMana, attackerTookEffect, defenderTookEffect);
    Fight.ResolveDefendOrders();
    for (int s = 0; s < kFightSideSlots; ++s)
        if (!Fight.IsUnitAlive(s)) Fight.Orders[s].Kind = foNone;
    Fight.AttackersStrike();
    Fight.DefendersStrike();
    Fight.ClearOrders();
    return !Fight.IsAttackerDefeated() && !Fight.IsDefenderDefeated() && Fight.Attacker->CanAttack();
}

void TFightDialog::QuickFight(TGroup* attacker, TGroup* defender) {
    TScenario* s = attacker->Scenario;
    s->FightRunning = true;
    TickCounter = 0;
    MarkerMode = true;
    Reset();
    Fight.SetGroups(attacker, defender);
    Fight.SetDefenceBonus(City ? RuleConstant(Data2::rcCityDefenceBonus) : 0);
    while (QuickRound()) {
    }
    Fight.EndCombatEffects();
    s->EndFight(Fight.Attacker, Fight.Defender);
    if (City) City->ReturnFightGroup();
    s->RemoveDeadUnits();
    if (TPlayer* acting = s->GetCurrentPlayer())
        if (TGroup* own = acting->GetSelectedGroup(); own && acting->GetRelationToGroup(own) == kRelationSelf)
            s->ComputeRange(own->Column(), own->Row(), own);
    Reset();
    City = nullptr;
    MarkerMode = false;
    s->FightRunning = false;
}

}  // namespace Main
