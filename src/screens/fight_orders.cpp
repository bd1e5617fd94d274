// The fight screen's order giving: the local human's clicks, keys and buttons, the planner for
// computer sides and automatic orders, the orders travelling as a fight-orders action through the
// acting player's mailbox, retreat, and the quick fight that plays the same rounds unseen.
#include <cstdio>
#include <cstdlib>

#include "world/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "engine/dx_application.h"
#include "engine/dx_button.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "screens/fight_dialog.h"
#include "session/game.h"
#include "session/group_panel.h"
#include "session/session_hotkeys.h"
#include "session/spell_book.h"
#include "session/unit_panel.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/network_link.h"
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

// Blocks the caller until the condition holds. An installed wait function takes over completely;
// without one the application's loop runs. With neither, it returns at once with the condition
// perhaps unmet, so callers look at their state again afterwards.
void WaitUntil(const std::function<bool()>& done) {
    if (gWait) {
        gWait(done);
        return;
    }
    DXApp::TDXApplication* app = DXApp::Application;
    if (!app) return;
    // The game's frames go on; after each update the condition is looked at again.
    bool flag = done();
    // The usual update hook is kept and called first, because the game's own work, which brings
    // the condition about, would otherwise stand still.
    const DXApp::THook normal = app->OnUpdate;
    app->RunUntil(&flag, [&] {
        if (normal) normal();
        flag = done();
    }, nullptr);
}

// The quick fight's marker from the window pictures, ready for drawing; null without one.
Gfx::TSprite* AcquireMarker() {
    // A sprite returned here is held by the caller, and QuickFight releases it when the marker is
    // done.
    Data2::TGlobalData* data = Data2::GlobalData;
    const int32_t id = data ? data->WindowPictureIDs[kFightMarkerPicture] : 0;
    Gfx::TSprite* sprite = id != 0 ? data->WindowPictureList().TryGet(uint32_t(id)) : nullptr;
    if (sprite) sprite->MoveToSurface(false);
    return sprite;
}

// The one message of the order giving goes to the message log.
void NotEnoughActionPoints() {
    if (Game) Game->AddMessage(FightText("Nedostatok akčných bodov!"));
}

}  // namespace

// An empty function brings back waiting on the application's loop.
void SetFightWait(TFightWait wait) { gWait = std::move(wait); }

// The first argument is the decision and the orders follow it, laid out as SendOrders wrote them.
void DispatchFightOrders(TFightDialog& dialog, const TPlayerAction& action) {
    dialog.SetOrders(action.Args[0], &action.Args[1]);
}

// Slot keys are tried first and are used up by setting the key to zero. The others are matched
// against a copy, which is written back at the end so that the caller gets whatever Match left in
// it.
void TFightDialog::KeyDown(uint32_t& key, uint32_t shift) {
    if (!IsHotKeyShiftState(shift) || MarkerMode) return;
    int32_t pressed = int32_t(key);
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (SessionHotKey(hkFightSlot1 + slot).Match(pressed)) {
            UnitClicked(slot);
            key = 0;
            return;
        }
    if (SessionHotKey(hkFightBackSpace).Match(pressed))
        ClearOrderOrSelection(Selected);
    else if (SessionHotKey(hkFightSpellBook).Match(pressed))
        OpenSpellBook(Selected);
    else if (SessionHotKey(hkAutoOrders).Match(pressed))
        RequestAutoOrders();
    else if (SessionHotKey(hkLeaveFight).Match(pressed))
        Leave();
    else if (SessionHotKey(hkConfirmOrders).Match(pressed))
        Confirm();
    key = uint32_t(pressed);
}

void TFightDialog::MouseDown(int button, int x, int y) {
    if (MarkerMode) return;
    const int s = HitTest(x, y);
    // A click on empty ground arrives as slot -1. On the right button that is still useful, since
    // it drops a pending spell or the selection.
    if (button == DXWin::mbLeft)
        UnitClicked(s);
    else if (button == DXWin::mbRight)
        ClearOrderOrSelection(s);
}

void TFightDialog::SelectButtonEnter(int slot) { SetTargetMarker(slot); }

void TFightDialog::SelectButtonClick(int slot) {
    // The panel's button is replayed as a click on the unit's place in the arena, so both ways
    // pass through the same checks.
    if (IsFightSlot(slot)) MouseDown(DXWin::mbLeft, UnitScreenX(slot), UnitScreenY(slot));
}

void TFightDialog::OpenSpellBook(int slot) {
    // Only a living unit of the side now giving orders may open its book, and only during the
    // order phases.
    if (MarkerMode || Phase > fpDefenderOrders || !Fight.IsUnitAlive(slot) || !SameFightSide(slot, SideFirstSlot()))
        return;
    // Its key must not open the book on empty pages where the panel shows no button.
    if (!HasSpellsInBook(*Fight.GetUnit(slot), kSpellBookCombatMode)) return;
    // The unit becomes the selection because the spell chosen in the book is later cast by whoever
    // is selected.
    Selected = slot;
    // The book runs on the application's loop; without one nobody could choose from it.
    if (!DXApp::Application) return;
    auto* book = new TSpellSelectDialog(WindowSystem);
    // The book frees itself on closing, so only the returned result is used after ShowModal.
    book->FreeWhenClosed = true;
    book->SetUnit(Fight.GetUnit(slot), kSpellBookCombatMode);
    const int32_t result = book->ShowModal(false);
    // A choice comes back as the base plus the spell's number: base + 7 means spell 7. Any result
    // not above the base, such as closing without a choice, leaves no spell pending.
    PendingSpell = result > kSpellBookResultBase ? result - kSpellBookResultBase : 0;
}

// Each living unit answers to a square of 40 by 40 pixels about its position, from -20 to 19.
// Where squares overlap the lowest slot wins; -1 means nobody.
int TFightDialog::HitTest(int x, int y) const {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        const int dx = x - UnitScreenX(s), dy = y - UnitScreenY(s);
        if (dx >= -20 && dx <= 19 && dy >= -20 && dy <= 19) return s;
    }
    return -1;
}

// Once the order phases are over the hovered slot is left as it was.
void TFightDialog::SetTargetMarker(int slot) {
    if (Phase > fpDefenderOrders) return;
    HoverSlot = Fight.IsUnitAlive(slot) ? slot : -1;
}

void TFightDialog::MouseMove(int x, int y) {
    if (MarkerMode || Phase > fpDefenderOrders) return;
    const int s = HitTest(x, y);
    SetTargetMarker(s);
    UpdateCursor(s);
}

// Shows what a click would do for the selected unit. A pending spell comes before everything else,
// and the protect cursor appears only for defenders, as attackers have no defend order to give.
void TFightDialog::UpdateCursor(int s) {
    int cursor = kFightCursorNormal;
    if (Selected >= 0) {
        if (PendingSpell > 0)
            cursor = s >= 0 && Fight.IsValidSpellTarget(Selected, PendingSpell, s) ? kFightCursorSpellValid
                                                                                   : kFightCursorSpellInvalid;
        else if (s >= 0 && !SameFightSide(Selected, s))
            cursor = kFightCursorAttack;
        else if (s >= 0 && !IsAttackerSlot(Selected) && !IsAttackerSlot(s))
            cursor = kFightCursorProtect;
    }
    SetCursor(FightCursor(cursor));
}

// The meaning of a click depends on the pending spell first, then the phase, then the selection.
// The early return keeps clicks out while another side, or the planner after automatic orders, has
// its turn.
void TFightDialog::UnitClicked(int slot) {
    if (MarkerMode || !Fight.IsUnitAlive(slot) || !IsSideLocal() || OrdersLocked) return;
    if (PendingSpell > 0) {
        // A valid target uses the spell up. A wrong one leaves it pending, so the player can
        // simply click again, and the selection does not change either way.
        if (Selected >= 0 && Fight.IsValidSpellTarget(Selected, PendingSpell, slot)) {
            Fight.SetSpellOrder(Selected, slot, PendingSpell);
            PendingSpell = 0;
        }
        return;
    }
    const bool attacker = IsAttackerSlot(slot);
    if (Phase == fpAttackerOrders) {
        // A selection left on a defender counts as none. Once an attacker is selected, a click on
        // an enemy orders an attack and a click on the unit itself clears its order. A click on
        // another attacker does nothing; the selection has to be dropped first.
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
        // In the defenders' phase the action points are asked for before anything else, so a unit
        // without them cannot clear its order by a click either.
        if (!Fight.GetUnit(Selected)->CanAttack()) {
            NotEnoughActionPoints();
            return;
        }
        // Here a click on a comrade has a meaning too: the selected unit is to defend it.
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

// Takes back one thing per call, the latest first: the pending spell, then the selection, then the
// order of the given slot. With all three present, three right clicks on a unit are needed to
// clear its order.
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
    // The button's state is the rule for the hot key as well, so UpdateButtons alone decides when
    // orders can be confirmed.
    if (MarkerMode || !ConfirmButton->IsVisible() || !ConfirmButton->IsEnabled()) return;
    SendOrders();
}

void TFightDialog::RequestAutoOrders() {
    if (MarkerMode || !AutoButton->IsVisible() || !AutoButton->IsEnabled()) return;
    // Only noted here; the next RunOrderPhase locks the orders and hands the side to the planner.
    Decision = fdAutomatic;
}

// Leaving is not carried out on the spot. It is posted like orders and becomes the Decision when
// the action comes back through SetOrders.
void TFightDialog::Leave() {
    if (MarkerMode || !LeaveButton->IsVisible() || !LeaveButton->IsEnabled()) return;
    TPlayerAction action{};
    action.Kind = paFightOrders;
    action.Args[0] = fdLeave;
    if (TPlayer* acting = ActingPlayer()) acting->PostAction(true, action);
}

// Posts the ordering side's orders and changes no phase itself. Each order takes four words after
// the decision, so the units begin at arguments 1, 5 and 9, the layout SetOrders reads.
void TFightDialog::SendOrders() {
    TPlayerAction action{};
    action.Kind = paFightOrders;
    action.Args[0] = fdOrdersComplete;
    const int first = SideFirstSlot();
    for (int i = 0; i < kFightSideSlots; ++i) EncodeFightOrder(Fight.Orders[first + i], &action.Args[1 + 4 * i]);
    if (TPlayer* acting = ActingPlayer()) acting->PostAction(true, action);
}

// The side is taken from the current phase and not from the action, so an action can only touch
// the side whose turn it is. Outside the order phases it is dropped.
void TFightDialog::SetOrders(int32_t decision, const int32_t words[12]) {
    if (Phase != fpAttackerOrders && Phase != fpDefenderOrders) return;
    // Orders from the mailbox may come from another machine: only what is legal for the slot.
    TFightOrder orders[kFightSideSlots];
    for (int i = 0; i < kFightSideSlots; ++i) orders[i] = DecodeFightOrder(&words[4 * i]);
    if (decision == fdOrdersComplete) Fight.SetSideOrders(Phase == fpAttackerOrders ? 0 : 1, orders);
    // Leaving carries no orders to store, and any other decision value is ignored.
    if (decision == fdOrdersComplete || decision == fdLeave) Decision = decision;
}

bool TFightDialog::IsRemoteSideOrdering() const {
    if (Phase != fpAttackerOrders && Phase != fpDefenderOrders) return false;
    const TGroup* g = OrderingGroup();
    const TPlayer* p = g ? g->GetPlayer() : nullptr;
    return p && p->Controller == kControllerRemote;
}

bool TFightDialog::NetworkLost() const {
    const TScenario* s = Fight.Attacker ? Fight.Attacker->Scenario : nullptr;
    return s && s->ConnectionLost;
}

// Handles at most one message per call and never waits, so it can be called on every update. A
// failed connection or a message that does not fit sets ConnectionLost, on which RunOrderPhase
// ends the fight and QuickSide stops waiting.
void TFightDialog::PollNetwork() {
    TScenario* s = Fight.Attacker ? Fight.Attacker->Scenario : nullptr;
    TPlayer* acting = ActingPlayer();
    TNetworkLink* link = NetworkLink();
    if (!s || !acting || s->ConnectionLost) return;
    // A message kept from an earlier call is dealt with before a new one is fetched, which keeps
    // their order.
    if (HeldNetMessage.empty()) {
        uint32_t sender = 0;
        std::vector<uint8_t> bytes;
        try {
            if (!link || !link->Receive(s->LocalNetworkPlayer, kNetReceiveToPlayer, sender, bytes)) return;
        } catch (const std::exception&) {
            // An exception from the link is treated as a lost connection, so it does not leave the
            // fight's update.
            s->ConnectionLost = true;
            return;
        }
        switch (ClassifyNetMessage(sender, bytes)) {
            case TNetMessageMeaning::Ignored: return;
            case TNetMessageMeaning::ConnectionLost: s->ConnectionLost = true; return;
            case TNetMessageMeaning::Action: break;
        }
        // Only the machine that plays the ordering side speaks for it; another peer may neither
        // give its orders nor end the fight with a bad message.
        const TGroup* side = OrderingGroup();
        const TPlayer* owner = side ? side->GetPlayer() : nullptr;
        // The message is dropped with a note on the error stream and the connection stays up; the
        // next call listens again.
        if (!owner || sender == kNetSystemSender || sender != owner->NetworkSender) {
            std::fprintf(stderr, "network: dropped a message for the fight from network player %u, "
                         "which does not play the side giving its orders\n", unsigned(sender));
            return;
        }
        // From here on the message is owned by the dialog and survives a return while the mailbox
        // is full.
        HeldNetMessage = std::move(bytes);
    }
    // Only the other side's fight orders can come now, whole and at their place in the sequence;
    // anything else means the machines went apart, as the remote worker's replay also decides.
    TNetActionMessage message{};
    if (!ReadNetActionMessage(HeldNetMessage.data(), HeldNetMessage.size(), message) ||
        message.Size != kNetActionMessageSize || message.Type != kNetActionMessageType ||
        message.Action.Kind != paFightOrders) {
        HeldNetMessage.clear();
        s->ConnectionLost = true;
        return;
    }
    {
        // An action still waiting in the mailbox is taken first; the message waits for it.
        std::lock_guard<std::mutex> lock(acting->Lock);
        // The next call finds the held message and tries again from here. The block ends before
        // PostAction, so the lock is not held during that call.
        if (acting->Mailbox.Kind != paNone) return;
    }
    HeldNetMessage.clear();
    // The number is compared only when the mailbox is free. If it differs from the scenario's
    // sequence the action is not posted at all.
    if (message.Sequence != s->ActionSequence) {
        s->ConnectionLost = true;
        return;
    }
    acting->PostAction(false, message.Action);
}

void TFightDialog::UpdateButtons() {
    // With the orders locked, the planner is at work for a local side, and a second confirmation
    // must not come in between.
    const bool hidden = !IsSideLocal() || Fight.IsAttackerDefeated() || Fight.IsDefenderDefeated() || OrdersLocked;
    // Everything is switched off first, so the code below only has to name what the present phase
    // allows.
    for (DXWin::TDXButton* b : {ConfirmButton, AutoButton, LeaveButton}) {
        b->Hide();
        b->Disable();
    }
    if (hidden) return;
    for (DXWin::TDXButton* b : {ConfirmButton, AutoButton}) {
        b->Show();
        b->Enable();
    }
    // Only attackers can retreat, so defenders never get this button.
    if (Phase == fpAttackerOrders && Fight.Attacker && Fight.Attacker->CanLeaveFight()) {
        LeaveButton->Show();
        LeaveButton->Enable();
    }
}

// One update of an order phase, called again and again until a decision arrives. A decision is
// acted on first, then a lost connection; only then does the side get its prompt, its planner or
// its network message.
void TFightDialog::RunOrderPhase() {
    TGroup* side = OrderingGroup();
    TPlayer* owner = side ? side->GetPlayer() : nullptr;
    const bool local = IsSideLocal();
    // The two sides lie one behind the other, so the other side starts at 0 or at kFightSideSlots.
    const int first = SideFirstSlot(), other = first == 0 ? kFightSideSlots : 0;
    for (int s = first; s < first + kFightSideSlots; ++s) {
        if (!Fight.HasUnit(s)) continue;
        TUnit* unit = Fight.GetUnit(s);
        SetPanelButtons(s, true, HasSpellsInBook(*unit, kSpellBookCombatMode), true);
    }
    // The other side's units are the targets of a local side's orders.
    const bool targets = local && !OrdersLocked;
    for (int s = other; s < other + kFightSideSlots; ++s)
        if (Fight.HasUnit(s)) SetPanelButtons(s, targets, false, targets);
    switch (Decision) {
        case fdOrdersComplete:
            // The decision is cleared before the phase changes, or the next side's phase would
            // take it for its own. Selection and pending spell go too, as they belong to the side
            // that is done.
            Decision = fdNone;
            Selected = -1;
            PendingSpell = 0;
            NextPhase();
            return;
        case fdLeave:
            Decision = fdNone;
            // A decision to leave in the defenders' phase is cleared and has no further effect.
            if (Phase == fpAttackerOrders) {
                Fight.Attacker->PayLeaveFightCost();
                Finish();
            }
            return;
        case fdAutomatic:
            Decision = fdNone;
            // With the lock set, a local side takes the planner's branch below from the next call
            // on.
            OrdersLocked = true;
            Selected = -1;
            UpdateButtons();
            return;
        default:
            break;
    }
    if (NetworkLost()) {
        // The other machine is gone and the session is leaving the game: the fight ends here, so
        // that nothing waits for orders that never come.
        Finish();
        return;
    }
    if (local && !OrdersLocked) {
        if (PendingSpell > 0)
            Message = FightText("Vyber cieľ kúzlu");
        else if (Selected < 0)
            Message = Phase == fpAttackerOrders ? FightText("Priraď povely útočiacim jednotkám")
                                                : FightText("Priraď povely brániacim jednotkám");
        else
            Message = FightText("Priraď povel vybranej jednotke");
        // Fallen units get no usable buttons, and their spell book button disappears entirely.
        for (int s = first; s < first + kFightSideSlots; ++s) {
            if (!Fight.HasUnit(s)) continue;
            const bool alive = Fight.IsUnitAlive(s);
            SetPanelButtons(s, alive, alive, alive);
            if (!alive) Panels[s]->SpellBookButton->Hide();
        }
        // A defending group that cannot attack has nothing to choose, so its orders are sent
        // without waiting for the player.
        if (Phase == fpDefenderOrders && !Fight.Defender->CanAttack()) SendOrders();
    } else {
        Message = Phase == fpAttackerOrders ? FightText("Počítač priraďuje povely útočníkom")
                                            : FightText("Počítač priraďuje povely obrancom");
        for (int s = first; s < first + kFightSideSlots; ++s)
            if (Fight.HasUnit(s)) SetPanelButtons(s, false, false, false);
        if ((owner && owner->Controller == kControllerComputer) || OrdersLocked) {
            // The planner runs on its own thread so that the screen keeps moving. One call starts
            // it, later calls pass by while it runs, and the call that finds it finished frees the
            // thread and sends what it planned.
            if (Fight.HasAIThread()) {
                if (!Fight.IsAIRunning()) {
                    Fight.FreeAIThread();
                    SendOrders();
                }
            } else if (Phase == fpAttackerOrders) {
                Fight.StartAttackerAI();
            } else {
                Fight.StartDefenderAI();
            }
        } else if (IsRemoteSideOrdering()) {
            TPlayer* acting = ActingPlayer();
            // A remote acting player's worker reads the network itself.
            if (!acting || acting->Controller != kControllerRemote) PollNetwork();
        }
    }
    // Reached only while the phase goes on; each decision handled above returns before it.
    AnimateIdle();
}

void TFightDialog::QuickGroupFight(TGroup* attacker, TGroup* defender) {
    // Without a city there is no defence bonus and no fight group to give back.
    City = nullptr;
    QuickFight(attacker, defender);
}

void TFightDialog::QuickCityFight(TGroup* attacker, TCity* city, int32_t row) {
    City = city;
    // The city lends its defenders as a group for this fight, and QuickFight hands them back
    // through ReturnFightGroup.
    city->FillFightGroup(row);
    QuickFight(attacker, city->FightGroup.get());
}

// Gets one side's orders and returns whether the fight goes on. The phase is set first because
// SetOrders and SideFirstSlot go by it.
bool TFightDialog::QuickSide(bool attacker) {
    Phase = attacker ? fpAttackerOrders : fpDefenderOrders;
    TGroup* side = attacker ? Fight.Attacker : Fight.Defender;
    TPlayer* owner = side ? side->GetPlayer() : nullptr;
    // Nobody here watches this fight, so nobody would click: a local side gets its orders from
    // the planner too. Only another machine's orders are waited for.
    if (!owner || owner->Controller != kControllerRemote) {
        if (attacker)
            Fight.StartAttackerAI();
        else
            Fight.StartDefenderAI();
        // The flag is set by the planner's thread, hence the atomic read with acquire order. The
        // thread is freed before its orders are sent.
        WaitUntil([this] { return Fight.PlannerDone.load(std::memory_order_acquire); });
        Fight.FreeAIThread();
        SendOrders();
    }
    WaitUntil([this] {
        // The network is read only while no decision is there, so nothing is fetched beyond the
        // answer waited for.
        if (Decision == fdNone && IsRemoteSideOrdering()) {
            TPlayer* acting = ActingPlayer();
            if (!acting || acting->Controller != kControllerRemote) PollNetwork();
        }
        // A lost connection ends the wait too: the session is leaving the game.
        return Decision != fdNone || NetworkLost();
    });
    const int32_t decision = Decision;
    Decision = fdNone;
    // Still no decision means the wait ended without an answer, as with a lost connection, and the
    // fight stops.
    if (decision == fdNone) return false;
    // Only attackers can break off, at their price. From the defenders the same decision just
    // counts as an answer.
    if (attacker && decision == fdLeave) {
        Fight.Attacker->PayLeaveFightCost();
        return false;
    }
    return true;
}

// Both sides' orders are complete before anything is resolved. Then come spells, defend orders,
// the attackers' blows and last the defenders'. False ends the fight.
bool TFightDialog::QuickRound() {
    if (!QuickSide(true)) return false;
    if (!QuickSide(false)) return false;
    int32_t attackerMana = 0, defenderMana = 0;
    bool attackerTookEffect = true, defenderTookEffect = true;
    Fight.CastSpells(false, attackerMana, defenderMana, attackerTookEffect, defenderTookEffect);
    Fight.ResolveDefendOrders();
    // These are the attackers' slots: whoever fell to a spell must not strike any more.
    for (int s = 0; s < kFightSideSlots; ++s)
        if (!Fight.IsUnitAlive(s)) Fight.Orders[s].Kind = foNone;
    Fight.AttackersStrike();
    Fight.DefendersStrike();
    Fight.ClearOrders();
    // Another round needs living units on both sides and attackers still able to attack, which
    // keeps the loop in QuickFight from running on without blows.
    return !Fight.IsAttackerDefeated() && !Fight.IsDefenderDefeated() && Fight.Attacker->CanAttack();
}

// One group on a visible tile is enough. A defender at 0, 0 counts as having no place on the map,
// the same rule by which QuickFight places the marker.
bool TFightDialog::IsFightVisible(const TGroup* attacker, const TGroup* defender) const {
    const TScenario* s = attacker->Scenario;
    const TPlayer* viewer = s ? s->ViewingPlayer : nullptr;
    // Nobody views this machine's map (a dedicated machine, or no player yet): nothing to show.
    if (!viewer || !viewer->Fog) return false;
    auto visible = [&](const TGroup* g) {
        return viewer->Fog->GetCell(g->Column(), g->Row(), kFogUnexplored) == kFogVisible;
    };
    return visible(attacker) || (defender && (defender->X != 0 || defender->Y != 0) && visible(defender));
}

// Plays the whole fight before returning, whether or not it is shown. Showing adds only the window
// and the wait at the end; the rounds and the clearing up are the same.
void TFightDialog::QuickFight(TGroup* attacker, TGroup* defender) {
    TScenario* s = attacker->Scenario;
    s->FightRunning = true;
    // Without a window system, an application or a view of either group, the marker is neither
    // fetched nor waited for.
    const bool shown = WindowSystem && DXApp::Application && IsFightVisible(attacker, defender);
    TickCounter = 0;
    MarkerMode = true;
    if (shown) {
        MarkerSprite = AcquireMarker();
        HideUnitPanels();
        for (DXWin::TDXButton* b : {ConfirmButton, AutoButton, LeaveButton}) b->Hide();
        Show();
    }
    int32_t x = attacker->X, y = attacker->Y;
    // The marker stands halfway between the groups: x 100 and 140 give 120, from which the map's
    // scroll position is then taken. A defender without a place leaves it on the attacker.
    if (defender && (defender->X != 0 || defender->Y != 0)) x = (x + defender->X) / 2, y = (y + defender->Y) / 2;
    MarkerX = x - s->ScrollX;
    MarkerY = y - s->ScrollY;
    Reset();
    Fight.SetGroups(attacker, defender);
    Fight.SetDefenceBonus(City ? RuleConstant(Data2::rcCityDefenceBonus) : 0);
    while (QuickRound()) {
    }
    Fight.EndCombatEffects();
    s->EndFight(Fight.Attacker, Fight.Defender);
    // The city takes back its group after EndFight has settled the outcome and before the dead are
    // removed.
    if (City) City->ReturnFightGroup();
    s->RemoveDeadUnits();
    if (Game && Game->GroupPanel) Game->GroupPanel->Refresh();
    // The ground a group can reach may have changed with the fight, so it is worked out again for
    // the acting player's own selected group.
    if (TPlayer* acting = s->GetCurrentPlayer())
        if (TGroup* own = acting->GetSelectedGroup(); own && acting->GetRelationToGroup(own) == kRelationSelf)
            s->ComputeRange(own->Column(), own->Row(), own);
    Reset();
    if (shown) {
        // The outcome is settled by now; this wait only lets the marker play to its end. A lost
        // connection cuts it short.
        MarkerFinished = false;
        WaitUntil([this] { return MarkerFinished || NetworkLost(); });
        Hide();
        // Gives back what AcquireMarker took. The pointer is then cleared so that Paint cannot
        // draw a released picture.
        if (MarkerSprite && Data2::GlobalData) Data2::GlobalData->WindowPictureList().Release(MarkerSprite);
        MarkerSprite = nullptr;
    }
    City = nullptr;
    // Until this is reset the mouse, keys and buttons stay without effect, so it comes after the
    // window is hidden.
    MarkerMode = false;
    s->FightRunning = false;
}

}  // namespace Main
