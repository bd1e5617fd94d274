// The fight screen's window and the life of a fight on it: the buttons and unit panels made once,
// the start and the end of a fight, the panels and sprites held while it lasts, its background.
#include "definitions/screen_size.h"
#include "screens/fight_dialog.h"


#include "world/spell.h"
#include "engine/action_thread.h"
#include "engine/dx_button.h"
#include "engine/sprite_list.h"
#include "engine/window_system.h"
#include "platform/random.h"
#include "screens/fight_arena.h"
#include "session/game.h"
#include "session/group_panel.h"
#include "session/session_hotkeys.h"
#include "session/unit_panel.h"
#include "world/area.h"
#include "world/city.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

// Builds the controls once for all fights: three order buttons, one panel per slot, and handlers
// that lead back into this object. What belongs to a single fight is set by Reset here and by
// Start later.
TFightDialog::TFightDialog(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0x110000) {
    SetPosition(0, 0);
    SetSize(kScreenWidth, kScreenHeight);
    auto makeButton = [this](int x, int hotKey, const char* hint) {
        auto* b = new DXWin::TDXButton(this, this, 3);
        b->SetPosition(x, 540);
        b->SetSize(60, 60);
        b->Hint = SessionHotKey(hotKey).Hint(FightText(hint));
        b->OnDraw = [this, b](Platform::Surface* surface, const TRect& rect) { DrawButton(b, surface, rect); };
        return b;
    };
    AutoButton = makeButton(270, hkAutoOrders, "Automatické priradenie povelov");
    LeaveButton = makeButton(370, hkLeaveFight, "Odchod z boja");
    ConfirmButton = makeButton(470, hkConfirmOrders, "Potvrdenie priradenia povelov");
    AutoButton->OnClick = [this](DXWin::TDXControl*) { RequestAutoOrders(); };
    LeaveButton->OnClick = [this](DXWin::TDXControl*) { Leave(); };
    ConfirmButton->OnClick = [this](DXWin::TDXControl*) { Confirm(); };
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const bool left = IsAttackerSlot(slot);
        auto* panel = new TUnitInfoControl(this, this, left ? kUnitPanelSideFightLeft : kUnitPanelSideFightRight,
                                           DXWin::cfEnabled);
        const int row = slot % kFightSideSlots;
        // Row r is centred on y = 200 + 140 * r, so a panel 100 high in row 1 has its top at 290.
        // Defenders' panels are placed by their own width to end at the right screen edge.
        panel->SetPosition(left ? 0 : kScreenWidth - panel->Width, 200 + 140 * row - panel->Height / 2);
        panel->SetDetailPosition(left ? 240 : 20, 20);
        panel->PortraitButton->Hint = SessionHotKey(hkFightSlot1 + slot).Hint(FightText("Vyber jednotku"));
        panel->SpellBookButton->Hint = SessionHotKey(hkFightSpellBook).Hint(FightText("Kúzelná kniha"));
        // The slot is captured by value, because the loop variable is gone by the time a handler
        // runs.
        panel->PortraitButton->OnMouseEnter = [this, slot](DXWin::TDXControl*) { SelectButtonEnter(slot); };
        panel->PortraitButton->OnClick = [this, slot](DXWin::TDXControl*) { SelectButtonClick(slot); };
        panel->SpellBookButton->OnClick = [this, slot](DXWin::TDXControl*) { SpellBookButtonClick(slot); };
        // A right click anywhere on the panel shows its unit in full; the portrait's own opener
        // stays out of it, so that one click opens one window.
        panel->PortraitButton->OnMouseDown = [](int, uint32_t, int, int) {};
        panel->OnMouseDown = [panel](int button, uint32_t, int, int) {
            if (button == DXWin::mbRight && panel->Unit) ShowFightUnitDetail(panel->Unit, panel->DetailX, panel->DetailY);
        };
        panel->SetOnPaint([this, slot](Platform::Surface* surface, const TRect& rect) {
            PaintPanelBanner(slot, surface, rect.left, rect.top);
        });
        Panels[slot] = panel;
    }
    OnKeyDown = [this](uint32_t& key, uint32_t shift) { KeyDown(key, shift); };
    OnMouseDown = [this](int button, uint32_t, int x, int y) { MouseDown(button, x, y); };
    OnMouseMove = [this](uint32_t, int x, int y) { MouseMove(x, y); };
    OnUpdate = [this](DXWin::TDXControl*) { Update(); };
    OnDraw = [this](Platform::Surface* surface, const TRect& rect) { Paint(surface, rect); };
    MarkerFinished = true;
    Reset();
}

// The preparation thread is stopped first: PrepareSpell takes a casting set and writes
// PreparedSpell in this object, so it must not run while these are being released.
TFightDialog::~TFightDialog() {
    StopPreparation();
    ReleaseFightSprites();
    SoundQueue.Clear();
    SpellQueue.Clear();
}

// Gives the defender in every phase after the attackers' orders, not only in fpDefenderOrders. A
// caller that needs a real order phase must test Phase too, as IsSideLocal does.
GameData::TGroup* TFightDialog::OrderingGroup() const {
    return Phase == fpAttackerOrders ? Fight.Attacker : Fight.Defender;
}

GameData::TPlayer* TFightDialog::ActingPlayer() const {
    TScenario* s = ScenarioOf(Fight);
    return s ? s->GetCurrentPlayer() : nullptr;
}

// False for a side without a group or player, for a side no human controls, and in every phase
// outside the two order phases.
bool TFightDialog::IsSideLocal() const {
    TGroup* g = OrderingGroup();
    TPlayer* p = g ? g->GetPlayer() : nullptr;
    return p && p->Controller == kControllerHuman && (Phase == fpAttackerOrders || Phase == fpDefenderOrders);
}

// City is cleared before Start, which reads it for the defence bonus and the background.
void TFightDialog::StartGroupFight(TGroup* attacker, TGroup* defender) {
    City = nullptr;
    Start(attacker, defender);
}

// The defender is the city's own FightGroup, filled here for the given row and only lent to the
// fight; Finish hands it back through ReturnFightGroup. City must be set before Start, which reads
// it.
void TFightDialog::StartCityFight(TGroup* attacker, TCity* city, int32_t row) {
    city->FillFightGroup(row);
    City = city;
    Start(attacker, city->FightGroup.get());
}

// Reset comes before SetGroups because it clears the fight state. FightRunning is raised here and
// stays up until Finish lowers it.
void TFightDialog::Start(TGroup* attacker, TGroup* defender) {
    if (TScenario* s = attacker ? attacker->Scenario : nullptr) s->FightRunning = true;
    Reset();
    Fight.SetGroups(attacker, defender);
    for (DXWin::TDXButton* b : {ConfirmButton, LeaveButton, AutoButton}) b->Show();
    Fight.SetDefenceBonus(City ? RuleConstant(Data2::rcCityDefenceBonus) : 0);
    // ShowUnits, called from ChooseBackground, skips panels that are already visible. Hiding them
    // all first makes it fill every occupied slot with the new fight's units.
    HideUnitPanels();
    ChooseBackground();
    // The records keep their held sprites (taken just now); everything else starts afresh.
    for (int s = 0; s < kFightSlots; ++s) {
        TUnitData& u = Units[s];
        const int i = s % kFightSideSlots;
        const bool attackerSide = IsAttackerSlot(s);
        // Each side stands on a diagonal of tile centres: attackers at (32, 224), (96, 288) and so
        // on, defenders at (224, 32), (288, 96) and so on. The 32 is half a tile of 64.
        u.X = attackerSide ? 32 + 64 * i : 224 + 64 * i;
        u.Y = attackerSide ? 224 + 64 * i : 32 + 64 * i;
        // Facing 3 steps by (1, -1), up and to the right towards the defenders; facing 7 steps by
        // (-1, 1), back towards the attackers.
        u.Facing = attackerSide ? 3 : 7;
        u.Animation = faStanding, u.Target = -1, u.Frame = 0, u.Sprite = nullptr;
        u.PreviousTileX = u.PreviousTileY = u.EarlierTileX = u.EarlierTileY = -1;
    }
    UpdateButtons();
    RedrawBackground();
    if (WindowSystem) {
        // The forced cursor is remembered so that Finish can set it again.
        SavedCursor = WindowSystem->ForcedCursor;
        WindowSystem->SetCursor(nullptr);
    }
    SetCursor(FightCursor(kFightCursorNormal));
    SoundQueue.Clear();
}

// Silences and hides the session before the modal window appears; Finish undoes this with
// EndFightMusic and ShowWindows.
void TFightDialog::Open() {
    if (Game) {
        Game->StopSounds();
        Game->HideWindows();
        Game->StartFightMusic();
    }
    ShowModal(false);
}

// The order matters: the scenario is looked up while the groups are still set, and the thread is
// stopped before the sprites go, since it may be taking a casting set. The sprites are released
// while the units can still be reached through Fight.
void TFightDialog::Finish() {
    TScenario* s = ScenarioOf(Fight);
    StopPreparation();
    HideUnitPanels();
    ReleaseFightSprites();
    Fight.EndCombatEffects();
    Fight.UpdateUnitSprites();
    if (s) {
        s->EndFight(Fight.Attacker, Fight.Defender);
        if (City) City->ReturnFightGroup();
        s->FightRunning = false;
        s->RemoveDeadUnits();
        if (Game && Game->GroupPanel) Game->GroupPanel->Refresh();
        // The fight may have changed the acting player's selected group, so its range is computed
        // anew, but only if the group is the player's own.
        if (TPlayer* acting = s->GetCurrentPlayer())
            if (TGroup* own = acting->GetSelectedGroup(); own && acting->GetRelationToGroup(own) == kRelationSelf)
                s->ComputeRange(own->Column(), own->Row(), own);
    }
    // This also wipes SpriteFlags, so it must follow ReleaseFightSprites; earlier, the record of
    // the held sets would be lost and they would never be given back.
    for (TUnitData& u : Units) u = TUnitData{};
    Reset();
    City = nullptr;
    // The window is closed only if it was really opened as a modal one.
    if (IsModal() && IsVisible()) Close();
    if (Game) {
        Game->EndFightMusic();
        Game->ShowWindows();
    }
    if (WindowSystem) WindowSystem->SetCursor(SavedCursor);
}

// Leaves City, Units, Background and SoundQueue alone. Start depends on this, since City is set
// before it calls Reset. The preparation thread is not stopped here either; Finish does that
// beforehand.
void TFightDialog::Reset() {
    Fight.Reset();
    Phase = fpAttackerOrders;
    Selected = -1;
    HoverSlot = -1;
    PendingSpell = 0;
    Decision = fdNone;
    OrdersLocked = false;
    SpellQueue.Clear();
    CurrentSpell.reset();
    PreparedSpell.reset();
}

void TFightDialog::RedrawBackground() {
    // The background is drawn at every paint from the held sprite; nothing is kept elsewhere.
}

// May be called repeatedly: a visible panel marks a slot as done. RunSpells calls it after a spell
// has taken effect, so a slot filled in the meantime gets its panel and sprites.
void TFightDialog::ShowUnits() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.HasUnit(s) || Panels[s]->IsVisible()) continue;
        Panels[s]->SetUnit(Fight.GetUnit(s));
        Panels[s]->Show();
        // The standing and dying sets are taken as soon as a unit appears, because idling, hits
        // and deaths can need them in several phases. The casting set is taken only for its spell.
        AcquireSet(s, kHeldStanding, 0);
        AcquireSet(s, kHeldDying, 0);
    }
    ResetClock();
}

// The unit pointer is cleared as well, so that a hidden panel does not keep one to a unit removed
// after the fight.
void TFightDialog::HideUnitPanels() {
    for (TUnitInfoControl* panel : Panels) {
        panel->SetUnit(nullptr);
        panel->Hide();
    }
}

void TFightDialog::SetPanelButtons(int slot, bool select, bool spellBook, bool active) {
    TUnitInfoControl* panel = Panels[slot];
    panel->PortraitButton->SetEnabled(select);
    panel->SpellBookButton->SetEnabled(spellBook);
    panel->ActiveFrame = active;
}

// Tries all five sets for every slot, as ReleaseSet ignores those not held. With either group
// missing it does nothing, so it has to run before the groups are cleared.
void TFightDialog::ReleaseFightSprites() {
    if (!Fight.Attacker || !Fight.Defender) return;
    for (int s = 0; s < kFightSlots; ++s)
        for (uint32_t flag : {kHeldStanding, kHeldDying, kHeldWalking, kHeldMelee, kHeldCasting}) ReleaseSet(s, flag);
    if (Background) {
        // The sprite goes back to the list ChooseBackground took it from. Clearing the pointer
        // lets the next fight choose again.
        if (TScenario* scenario = ScenarioOf(Fight); scenario && scenario->PlayerSprites)
            scenario->PlayerSprites->Release(Background);
        Background = nullptr;
    }
    ResetClock();
}

// Shows the units even when a background is already held. The choice falls to the city's extra
// area first, then to an area around the defender, then to a random entry of the scenario's list;
// 0 means none.
void TFightDialog::ChooseBackground() {
    ShowUnits();
    if (Background) return;
    TScenario* s = ScenarioOf(Fight);
    if (!s) return;
    // A city's own background is the one its extra area names.
    int32_t id = City && City->ExtraArea ? City->ExtraArea->FightBackground : 0;
    if (id == 0) {
        // Cosmetic: never the game's generator.
        if (s->FightBackgrounds.Count() > 0) id = s->FightBackgrounds[Platform::RandomNext() % s->FightBackgrounds.Count()];
        // The first area that has a background and contains the defender's cell replaces the
        // random pick: with 12 drawn and an area naming 7, the result is 7.
        if (TGroup* d = Fight.Defender)
            for (TArea* area : s->Areas)
                if (area->FightBackground != 0 && area->ContainsCell(d->Column(), d->Row())) {
                    id = area->FightBackground;
                    break;
                }
    }
    if (id != 0 && s->PlayerSprites) Background = s->PlayerSprites->TryGet(uint32_t(id));
}

}  // namespace Main
