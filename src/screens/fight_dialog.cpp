// The fight screen's round: its start and end, the phase machine stepped once per tick, the
// spells shown one at a time, the walk to the targets, the melee and the animations of standing,
// hit and dying units.
#include "screens/fight_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/map_spells.h"
#include "combat/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/spell_prototype.h"
#include "definitions/unit_prototype.h"
#include "engine/action_thread.h"
#include "engine/dx_application.h"
#include "engine/dx_button.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "engine/window_system.h"
#include "platform/random.h"
#include "session/game.h"
#include "session/game_settings.h"
#include "session/group_panel.h"
#include "session/session_hotkeys.h"
#include "session/unit_panel.h"
#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;

namespace {

constexpr int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kResistedSound = 3;  // the interface sound of a spell without effect

int32_t TileOf(int32_t v) { return v >= 0 ? v / kFightTile : -((-v + kFightTile - 1) / kFightTile); }
bool AtTileCentre(int32_t v) { return ((v % kFightTile) + kFightTile) % kFightTile == kFightTile / 2; }

TScenario* ScenarioOf(const TFightState& fight) {
    if (fight.Attacker) return fight.Attacker->Scenario;
    return fight.Defender ? fight.Defender->Scenario : nullptr;
}

Gfx::TSprite* SetSprite(TUnit* unit, int set, int facing) {
    return unit ? unit->Sprites.Sets[set][facing & 7] : nullptr;
}

int32_t FramesOf(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

int32_t Sfx() { return GameSettings.SFXVolume; }

void ResetClock() {
    if (DXApp::Application) DXApp::Application->ClockReset = true;
}

}  // namespace

TFightDialog::TFightDialog(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0x110000) {
    SetPosition(0, 0);
    SetSize(800, 600);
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
        panel->SetPosition(left ? 0 : 800 - panel->Width, 200 + 140 * row - panel->Height / 2);
        panel->SetDetailPosition(left ? 240 : 20, 20);
        panel->PortraitButton->Hint = SessionHotKey(hkFightSlot1 + slot).Hint(FightText("Vyber jednotku"));
        panel->SpellBookButton->Hint = SessionHotKey(hkFightSpellBook).Hint(FightText("Kúzelná kniha"));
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

TFightDialog::~TFightDialog() {
    StopPreparation();
    delete CurrentSpell;
    delete PreparedSpell;
    ReleaseFightSprites();
    SoundQueue.Clear();
    SpellQueue.Clear();
}

GameData::TGroup* TFightDialog::OrderingGroup() const { return Phase == 0 ? Fight.Attacker : Fight.Defender; }

GameData::TPlayer* TFightDialog::ActingPlayer() const {
    TScenario* s = ScenarioOf(Fight);
    return s ? s->GetCurrentPlayer() : nullptr;
}

bool TFightDialog::IsSideLocal() const {
    TGroup* g = OrderingGroup();
    TPlayer* p = g ? g->GetPlayer() : nullptr;
    return p && p->Controller == kControllerHuman && (Phase == 0 || Phase == 1);
}

void TFightDialog::StartGroupFight(TGroup* attacker, TGroup* defender) {
    City = nullptr;
    Start(attacker, defender);
}

void TFightDialog::StartCityFight(TGroup* attacker, TCity* city, int32_t row) {
    city->FillFightGroup(row);
    City = city;
    Start(attacker, city->FightGroup.get());
}

void TFightDialog::Start(TGroup* attacker, TGroup* defender) {
    if (TScenario* s = attacker ? attacker->Scenario : nullptr) s->FightRunning = true;
    Reset();
    Fight.SetGroups(attacker, defender);
    for (DXWin::TDXButton* b : {ConfirmButton, LeaveButton, AutoButton}) b->Show();
    Fight.SetDefenceBonus(City ? RuleConstant(Data2::rcCityDefenceBonus) : 0);
    HideUnitPanels();
    ChooseBackground();
    // The records keep their held sprites (taken just now); everything else starts afresh.
    for (int s = 0; s < kFightSlots; ++s) {
        TUnitData& u = Units[s];
        const int i = s % kFightSideSlots;
        const bool attackerSide = IsAttackerSlot(s);
        u.X = attackerSide ? 32 + 64 * i : 224 + 64 * i;
        u.Y = attackerSide ? 224 + 64 * i : 32 + 64 * i;
        u.Facing = attackerSide ? 3 : 7;
        u.Animation = faStanding, u.Target = -1, u.Frame = 0, u.Sprite = nullptr;
        u.PreviousTileX = u.PreviousTileY = u.EarlierTileX = u.EarlierTileY = -1;
    }
    UpdateButtons();
    RedrawBackground();
    if (WindowSystem) {
        SavedCursor = WindowSystem->ForcedCursor;
        WindowSystem->SetCursor(nullptr);
    }
    SetCursor(FightCursor(kFightCursorNormal));
    SoundQueue.Clear();
}

void TFightDialog::Open() {
    if (Game) {
        Game->StopSounds();
        Game->HideWindows();
        Game->StartFightMusic();
    }
    ShowModal(false);
}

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
        if (TPlayer* acting = s->GetCurrentPlayer())
            if (TGroup* own = acting->GetSelectedGroup(); own && acting->GetRelationToGroup(own) == kRelationSelf)
                s->ComputeRange(own->Column(), own->Row(), own);
    }
    for (TUnitData& u : Units) u = TUnitData{};
    Reset();
    City = nullptr;
    if (IsModal() && IsVisible()) Close();
    if (Game) {
        Game->EndFightMusic();
        Game->ShowWindows();
    }
    if (WindowSystem) WindowSystem->SetCursor(SavedCursor);
}

void TFightDialog::Reset() {
    Fight.Reset();
    Phase = 0;
    Selected = -1;
    HoverSlot = -1;
    PendingSpell = 0;
    Decision = fdNone;
    OrdersLocked = false;
    SpellQueue.Clear();
    delete CurrentSpell;
    CurrentSpell = nullptr;
    delete PreparedSpell;
    PreparedSpell = nullptr;
}

void TFightDialog::NextPhase() {
    OrdersLocked = false;
    TickCounter = 0;
    ++Phase;
    UpdateButtons();
}

void TFightDialog::RedrawBackground() {
    // The background is drawn at every paint from the held sprite; nothing is kept elsewhere.
}

void TFightDialog::QueueSound(Astreams::TAudioStream* stream, int32_t volume) {
    // Cosmetic: the C run-time generator, never the game's.
    SoundQueue.Add(TSoundInfo{int32_t(std::rand() % 15), volume, stream});
}

void TFightDialog::PlayDueSounds() {
    for (int i = SoundQueue.Count() - 1; i >= 0; --i) {
        if (SoundQueue[i].Delay == 0) {
            PlaySpellSound(SoundQueue[i].Stream, SoundQueue[i].Volume);
            SoundQueue.Delete(i);
        } else {
            --SoundQueue[i].Delay;
        }
    }
}

int32_t TFightDialog::FacingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const float dx = float(x2 - x1), dy = float(y1 - y2);
    if (dx == 0 && dy == 0) return 0;
    const float pi = 3.14159265358979f;
    float a = std::acos(dx / std::sqrt(dx * dx + dy * dy));
    if (dy < 0) a = 2 * pi - a;
    int k = int(a / (pi / 8));
    if (k == 0) k = 16;
    static const int32_t kSector[8] = {3, 4, 5, 6, 7, 0, 1, 2};
    for (int i = 0; i < 8; ++i)
        if (2 * i + 1 <= k && k < 2 * i + 3) return kSector[i];
    return 2;  // k = 16 lies in the last sector's upper half: right
}

bool TFightDialog::IsAdjacent(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::abs(ax - bx) <= 1 && std::abs(ay - by) <= 1;
}

void TFightDialog::DestTile(int slot, int32_t& tileX, int32_t& tileY) const {
    const TUnitData& u = Units[slot];
    int32_t x = u.X, y = u.Y;
    if (u.Animation != faStanding) {
        // The first tile centre ahead along the facing.
        const int32_t sx = kStepX[u.Facing & 7], sy = kStepY[u.Facing & 7];
        for (int k = 0; k < 2 * kFightTile; ++k) {
            x += sx, y += sy;
            if ((sx == 0 || AtTileCentre(x)) && (sy == 0 || AtTileCentre(y))) break;
        }
    }
    tileX = TileOf(x);
    tileY = TileOf(y);
}

int32_t TFightDialog::DestTileX(int slot) const {
    int32_t x, y;
    DestTile(slot, x, y);
    return x;
}

int32_t TFightDialog::DestTileY(int slot) const {
    int32_t x, y;
    DestTile(slot, x, y);
    return y;
}

int32_t TFightDialog::FreeNeighbour(int slot, int32_t tx, int32_t ty) const {
    const TUnitData& u = Units[slot];
    const int32_t x = TileOf(u.X), y = TileOf(u.Y);
    auto occupied = [&](int32_t nx, int32_t ny) {
        for (int s = 0; s < kFightSlots; ++s)
            if (s != slot && Fight.IsUnitAlive(s) && DestTileX(s) == nx && DestTileY(s) == ny) return true;
        return false;
    };
    auto best = [&](auto&& allowed) {
        int32_t bestDirection = -1, bestDistance = 1000000;
        for (int i = 0; i < 8; ++i) {
            const int32_t nx = x + kStepX[i], ny = y + kStepY[i];
            if (!allowed(nx, ny) || occupied(nx, ny)) continue;
            const int32_t d = (nx - tx) * (nx - tx) + (ny - ty) * (ny - ty);
            if (d < bestDistance) bestDistance = d, bestDirection = i;
        }
        return bestDirection;
    };
    int32_t d = best([&](int32_t nx, int32_t ny) {
        return !(nx == u.PreviousTileX && ny == u.PreviousTileY) && !(nx == u.EarlierTileX && ny == u.EarlierTileY);
    });
    if (d < 0) d = best([&](int32_t nx, int32_t ny) { return nx == u.EarlierTileX || ny == u.EarlierTileY; });
    if (d < 0) d = best([&](int32_t nx, int32_t ny) { return nx == u.PreviousTileX || ny == u.PreviousTileY; });
    return d < 0 ? 0 : d;
}

void TFightDialog::AcquireSet(int slot, uint32_t flag, int direction) {
    TUnit* unit = Fight.GetUnit(slot);
    TUnitData& u = Units[slot];
    if (!unit || (u.SpriteFlags & flag)) return;
    switch (flag) {
        case kHeldStanding: unit->AcquireFightIdleSprites(); break;
        case kHeldDying: unit->AcquireFightDeathSprites(); break;
        case kHeldWalking: unit->AcquireFightWalkSprites(); break;
        case kHeldMelee: unit->AcquireFightAttackSprite(direction); break;
        case kHeldCasting: unit->AcquireFightCastSprite(direction); break;
    }
    u.SpriteFlags |= flag;
}

void TFightDialog::ReleaseSet(int slot, uint32_t flag) {
    TUnit* unit = Fight.GetUnit(slot);
    TUnitData& u = Units[slot];
    if (!unit || !(u.SpriteFlags & flag)) return;
    switch (flag) {
        case kHeldStanding: unit->ReleaseFightIdleSprites(); break;
        case kHeldDying: unit->ReleaseFightDeathSprites(); break;
        case kHeldWalking: unit->ReleaseFightWalkSprites(); break;
        case kHeldMelee: unit->ReleaseFightAttackSprites(); break;
        case kHeldCasting: unit->ReleaseFightCastSprites(); break;
    }
    u.SpriteFlags &= ~flag;
}

void TFightDialog::ShowUnits() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.HasUnit(s) || Panels[s]->IsVisible()) continue;
        Panels[s]->SetUnit(Fight.GetUnit(s));
        Panels[s]->Show();
        AcquireSet(s, kHeldStanding, 0);
        AcquireSet(s, kHeldDying, 0);
    }
    ResetClock();
}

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

void TFightDialog::ReleaseFightSprites() {
    if (!Fight.Attacker || !Fight.Defender) return;
    for (int s = 0; s < kFightSlots; ++s)
        for (uint32_t flag : {kHeldStanding, kHeldDying, kHeldWalking, kHeldMelee, kHeldCasting}) ReleaseSet(s, flag);
    if (Background) {
        if (TScenario* scenario = ScenarioOf(Fight); scenario && scenario->PlayerSprites)
            scenario->PlayerSprites->Release(Background);
        Background = nullptr;
    }
    ResetClock();
}

void TFightDialog::ChooseBackground() {
    ShowUnits();
    if (Background) return;
    TScenario* s = ScenarioOf(Fight);
    if (!s) return;
    // A city's own background is the one its extra area names.
    int32_t id = City && City->ExtraArea ? City->ExtraArea->FightBackground : 0;
    if (id == 0) {
        // Cosmetic: the C run-time generator.
        if (s->FightBackgrounds.Count() > 0) id = s->FightBackgrounds[std::rand() % s->FightBackgrounds.Count()];
        if (TGroup* d = Fight.Defender)
            for (TArea* area : s->Areas)
                if (area->FightBackground != 0 && area->ContainsCell(d->Column(), d->Row())) {
                    id = area->FightBackground;
                    break;
                }
    }
    if (id != 0 && s->PlayerSprites) Background = s->PlayerSprites->TryGet(uint32_t(id));
}

void TFightDialog::StopPreparation() {
    if (!PreparationThread) return;
    PreparationThread->Stop();
    delete PreparationThread;
    PreparationThread = nullptr;
}

void TFightDialog::PrepareSpell() {
    if (SpellQueue.Count() == 0) return;
    const int slot = SpellQueue[0];
    const TFightOrder& order = Fight.Orders[slot];
    if (order.Kind != foSpell) return;
    const TSpellPrototype* prototype = FindSpellPrototype(order.SpellID);
    if (!prototype) return;
    auto* spell = new TSpell;
    spell->SetPrototype(prototype, Sfx());
    const int target = IsFightSlot(order.Target) ? order.Target : slot;
    const int direction = FacingTo(TileOf(Units[slot].X), TileOf(Units[slot].Y), TileOf(Units[target].X),
                                   TileOf(Units[target].Y));
    AcquireSet(slot, kHeldCasting, direction);
    PreparedSpell = spell;
}

void TFightDialog::BuildSpellQueue() {
    // Every spell order in the round's casting order; whether its unit casts is decided when
    // its turn comes, as the quick fight decides it.
    SpellQueue.Clear();
    const TSpellCastingOrder order = Fight.SpellCastingOrder();
    for (int i = 0; i < order.Count; ++i) SpellQueue.Add(order.Slots[i]);
}

void TFightDialog::Turn(TUnitData& u, int32_t to, bool towardsLeftWhenCloser) {
    const int32_t left = ((u.Facing - to) % 8 + 8) % 8, right = ((to - u.Facing) % 8 + 8) % 8;
    if (towardsLeftWhenCloser)
        u.Facing = left < right ? (u.Facing + 7) % 8 : (u.Facing + 1) % 8;
    else
        u.Facing = right > 3 ? (u.Facing + 7) % 8 : (u.Facing + 1) % 8;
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
            delete CurrentSpell;
            CurrentSpell = nullptr;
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
        delete PreparedSpell;
        PreparedSpell = nullptr;
        return;
    }
    if (!PreparationThread && !PreparedSpell) {
        PreparationThread = new DXApp::TActionThread;
        PreparationThread->SetActionMethod([this] { PrepareSpell(); });
        try {
            PreparationThread->Start(0);
        } catch (...) {
            delete PreparationThread;
            PreparationThread = nullptr;
            PrepareSpell();
        }
        return;
    }
    if (PreparationThread) {
        if (PreparationThread->IsRunning()) return;
        delete PreparationThread;
        PreparationThread = nullptr;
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
            CurrentSpell = PreparedSpell;
            PreparedSpell = nullptr;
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
            delete PreparedSpell;
            PreparedSpell = nullptr;
        }
        ReleaseSet(slot, kHeldCasting);
    }
}

void TFightDialog::SetUpWalking() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnitData& u = Units[s];
        u.Target = Fight.Orders[s].Kind == foAttack ? Fight.Orders[s].Target : -1;
        u.PreviousTileX = u.PreviousTileY = u.EarlierTileX = u.EarlierTileY = -1;
        AcquireSet(s, kHeldWalking, 0);
    }
    ResetClock();
}

bool TFightDialog::StepWalking() {
    bool done = true;
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnitData& u = Units[s];
        if (u.Animation == faWalking) {
            const int t = IsFightSlot(u.Target) ? u.Target : s;
            const int32_t dx = DestTileX(t), dy = DestTileY(t);
            u.X += kStepX[u.Facing], u.Y += kStepY[u.Facing];
            done = false;
            if (TickCounter % 6 == 0) ++u.Frame;
            if (AtTileCentre(u.X) && AtTileCentre(u.Y)) {
                if (IsAdjacent(TileOf(u.X), TileOf(u.Y), dx, dy) || TickCounter > 499) {
                    u.Facing = FacingTo(TileOf(u.X), TileOf(u.Y), dx, dy);
                    u.Animation = faStanding, u.Frame = 0;
                } else {
                    u.Facing = FreeNeighbour(s, dx, dy);
                    u.EarlierTileX = u.PreviousTileX, u.EarlierTileY = u.PreviousTileY;
                    u.PreviousTileX = TileOf(u.X), u.PreviousTileY = TileOf(u.Y);
                }
            }
        } else if (u.Animation == faStanding && IsFightSlot(u.Target)) {
            const int32_t dx = DestTileX(u.Target), dy = DestTileY(u.Target);
            if (IsAdjacent(TileOf(u.X), TileOf(u.Y), dx, dy) || TickCounter > 499) {
                const int32_t d = FacingTo(TileOf(u.X), TileOf(u.Y), dx, dy);
                if (u.Facing != d) {
                    done = false;
                    if (TickCounter % 12 == 0) Turn(u, d, false);
                }
            } else {
                u.Facing = FreeNeighbour(s, dx, dy);
                u.Animation = faWalking, u.Frame = 0;
                done = false;
            }
        }
    }
    return done;
}

void TFightDialog::SetUpMelee(int first) {
    if (first == 0)
        for (int s = 0; s < kFightSlots; ++s) ReleaseSet(s, kHeldWalking);
    for (int s = first; s < first + kFightSideSlots; ++s)
        if (Fight.IsUnitAlive(s) && Fight.Orders[s].Kind == foAttack) AcquireSet(s, kHeldMelee, Units[s].Facing);
    ResetClock();
    for (int s = first; s < first + kFightSideSlots; ++s) {
        if (!Fight.HasUnit(s)) continue;
        if (Fight.IsUnitAlive(s) && Fight.Orders[s].Kind == foAttack) {
            Units[s].Animation = faMelee, Units[s].Frame = 0;
            if (const TUnitPrototype* p = Fight.GetUnit(s)->Prototype) QueueSound(p->FightCry, Sfx());
        } else if (!Fight.IsUnitAlive(s)) {
            Fight.Orders[s].Kind = foNone;
        }
    }
}

bool TFightDialog::StepMelee(int first) {
    bool any = false;
    for (int s = first; s < first + kFightSideSlots; ++s) {
        TUnitData& u = Units[s];
        if (u.Animation != faMelee) continue;
        any = true;
        if (TickCounter % 6 == 0) ++u.Frame;
        TUnit* unit = Fight.GetUnit(s);
        if (u.Frame >= FramesOf(SetSprite(unit, ussFightMelee, u.Facing))) {
            TUnit* target = Fight.GetUnit(Fight.Orders[s].Target);
            if (unit && target && unit->Prototype && target->Prototype && Data2::GlobalData)
                QueueSound(Data2::GlobalData->HitSound(unit->Prototype->WeaponClass, target->Prototype->ArmourClass),
                           Sfx());
            u.Animation = faStanding, u.Frame = 0;
        }
    }
    return any;
}

bool TFightDialog::AnimateDeaths() {
    bool none = true;
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        TUnitData& u = Units[s];
        if (unit->IsDead() && u.Animation != faDying && u.Animation != faDead) {
            u.Animation = faDying, u.Frame = 0;
            if (const TUnitPrototype* p = unit->Prototype) {
                QueueSound(p->DeathSound1, Sfx());
                QueueSound(p->DeathSound2, Sfx());
            }
        }
        if (u.Animation != faDying) continue;
        none = false;
        const int32_t frames = FramesOf(SetSprite(unit, ussFightDying, u.Facing));
        if (frames == 0) {
            u.Animation = faDead, u.Frame = 0;
            continue;
        }
        if (TickCounter % 8 == 0) ++u.Frame;
        if (u.Frame >= frames) u.Animation = faDead, u.Frame = frames - 1;
    }
    return none;
}

bool TFightDialog::AnimateHits() {
    bool none = true;
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnit* unit = Fight.GetUnit(s);
        TUnitData& u = Units[s];
        if (u.Animation == faStanding)
            for (const TWoundInfo& w : unit->Wounds)
                if (w.Age == 0) u.Animation = faHit, u.Frame = 0;
        if (u.Animation != faHit) continue;
        if (u.Frame > 2 || !SetSprite(unit, ussFightDying, u.Facing)) {
            u.Animation = faStanding, u.Frame = 0;
            continue;
        }
        none = false;
        if (TickCounter % 4 == 0) ++u.Frame;
    }
    return none;
}

void TFightDialog::AnimateIdle() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s) || Units[s].Animation != faStanding) continue;
        TUnit* unit = Fight.GetUnit(s);
        TUnitData& u = Units[s];
        const TUnitPrototype* p = unit->Prototype;
        const int32_t mode = p ? p->IdleAnimationMode : 0, period = p ? p->IdleAnimationPeriod : 0;
        const int32_t frames = FramesOf(SetSprite(unit, ussFightStanding, u.Facing));
        if (mode == 0 || period <= 0 || frames <= 0) {
            u.Frame = 0;
            continue;
        }
        if (mode == 1) {
            if (TickCounter % period == 0) u.Frame = (u.Frame + 1) % frames;
        } else if (u.Frame != 0) {
            if (TickCounter % period == 0) u.Frame = (u.Frame + 1) % frames;
        } else if (TickCounter % period == 0 && std::rand() % 30 == 0) {
            u.Frame = 1 % frames;
        }
    }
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
            delete CurrentSpell;
            CurrentSpell = nullptr;
            delete PreparedSpell;
            PreparedSpell = nullptr;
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
