/*
 * Turns clicks on a small pad into player actions or into windows opened over the map. Each tick
 * Update shows the buttons only on the viewing human's turn and greys them while the scenario is
 * busy; each command tests the same conditions again before it acts. Commands that concern the
 * game change nothing themselves: they post an action with the current player. The scenario
 * pointer is borrowed through SetScenario and may be null, which leaves the pad without buttons.
 */
#include "definitions/screen_size.h"
#include "session/command_pad.h"

#include "engine/sprite.h"
#include "engine/pixel_rows.h"
#include "platform/codepage.h"
#include "session/diary.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "session/map_window.h"
#include "session/panel_sprites.h"
#include "session/session_hotkeys.h"
#include "widgets/game_widgets.h"
#include "widgets/message_dialog.h"
#include "widgets/text_button.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

struct TPadButtonLayout {
    int x, y;
    const char* hint;
    int hotKey;
};

// Indexed by TPadButton, so the rows must keep the order of that enum; a row left out would leave
// a null hint for the constructor to convert. Positions are relative to the pad's own corner.
const TPadButtonLayout kLayout[pbCount] = {
    {6, 26, "Koniec kola", hkEndTurn},
    {53, -1, "Ďalšia skupina", hkNextGroup},
    {99, 24, "Ďalšia skupina s dostatkom AB", hkNextGroupWithAP},
    {99, 76, "Rozlož/Zlož skupinu", hkToggleCamp},
    {5, 79, "Obludárium", hkBestiary},
    {53, 104, "Denník", hkDiary},
    {53, 51, "Hlavné menu", hkMainMenu},
};

// A true result also promises that the scenario, its viewing player and its current player are not
// null; the commands below dereference them on the strength of it.
bool IsViewerTurn(const GameData::TScenario* s) {
    if (!s || !s->ViewingPlayer) return false;
    GameData::TPlayer* current = s->GetCurrentPlayer();
    return current == s->ViewingPlayer && current->Controller == GameData::kControllerHuman;
}

}  // namespace

GameData::TGroup* FindNextGroup(const GameData::TScenario& scenario, bool needsStep) {
    GameData::TPlayer* player = scenario.GetCurrentPlayer();
    if (!player) return nullptr;
    const int n = scenario.Objects.Count();
    GameData::TGroup* selected = player->GetSelectedGroup();
    // A selected group that is not in the list gives a negative index too and is then treated like
    // no selection.
    const int start = selected ? scenario.Objects.IndexOf(selected) : -1;
    // Without a selection every object is looked at once; with one, every other object.
    const int steps = start >= 0 ? n - 1 : n;
    for (int k = 1; k <= steps; ++k) {
        // With 5 objects and the selection at index 3, k runs from 1 to 4 and visits 4, 0, 1, 2.
        // Without a selection start is -1, so k = 1 begins at index 0. An empty list never gets
        // here, so there is no division by zero.
        GameData::TMapObject* object = scenario.Objects[((start + k) % n + n) % n];
        if (!object || object->Kind != GameData::kMapObjectGroup) continue;
        auto* group = static_cast<GameData::TGroup*>(object);
        if (group->GetPlayer() != player) continue;
        // Tested last, after the cast and the owner check, so that only the player's own groups
        // are asked about their movement.
        if (needsStep && !group->CanMoveOneStep()) continue;
        return group;
    }
    return nullptr;
}

TButtonWindow::TButtonWindow(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0) {
    SetBounds(TRect{655, 455, kScreenWidth, kScreenHeight});
    for (int i = 0; i < pbCount; ++i) {
        // The buttons are created with the window as their parent; the array keeps plain pointers
        // for the handlers, Update and DrawIcon.
        auto* button = new DXWin::TDXButton(this, this, DXWin::cfEnabled | DXWin::cfVisible);
        button->SetBounds(TRect{kLayout[i].x, kLayout[i].y, kLayout[i].x + 40, kLayout[i].y + 40});
        const std::string text = Platform::Utf8ToCp1250(kLayout[i].hint);
        button->Hint = SessionHotKey(kLayout[i].hotKey).Hint(text);
        // The index is captured by value because the drawing callback runs long after the loop
        // variable is gone.
        button->OnDraw = [this, i](Platform::Surface* surface, const TRect& rect) { DrawIcon(i, surface, rect); };
        Buttons[i] = button;
    }
    Buttons[pbEndTurn]->OnClick = [this](DXWin::TDXControl*) { EndTurn(); };
    Buttons[pbNextGroup]->OnClick = [this](DXWin::TDXControl*) { NextGroup(); };
    Buttons[pbNextGroupWithAP]->OnClick = [this](DXWin::TDXControl*) { NextGroupWithAP(); };
    Buttons[pbCamp]->OnClick = [this](DXWin::TDXControl*) { ToggleCamp(); };
    // Needs only a running Game, so it captures nothing of the window; the turn test and the click
    // of MayCommand are not part of this path.
    Buttons[pbBestiary]->OnClick = [](DXWin::TDXControl*) {
        if (Game) Game->ShowBestiary();
    };
    Buttons[pbDiary]->OnClick = [this](DXWin::TDXControl*) { OpenDiary(); };
    Buttons[pbMainMenu]->OnClick = [this](DXWin::TDXControl*) { OpenMainMenu(); };
}

void TButtonWindow::DrawIcon(int button, Platform::Surface* surface, const TRect& rect) {
    const bool enabled = Buttons[button]->IsEnabled();
    // The icons lie in pairs, disabled before enabled: button 3 uses offset 6 when disabled and 7
    // when enabled.
    Gfx::TSprite* icon = InterfaceSprite(kCommandPadIcons + 2 * button + (enabled ? 1 : 0));
    if (!icon) return;
    // A pressed button moves its icon one pixel right and down; a disabled one stays put even when
    // held.
    const int shift = enabled && Buttons[button]->IsPressed() ? 1 : 0;
    icon->Draw(surface, 0, rect.left + (rect.Width() - icon->Width) / 2 + shift,
               rect.top + (rect.Height() - icon->Height) / 2 + shift, nullptr);
}

void TButtonWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    if (Gfx::TSprite* back = InterfaceSprite(kCommandPadBackground)) back->Draw(surface, 0, rect.left, rect.top, nullptr);
    TGameWindow::Draw(surface, rect);
    GameData::TPlayer* current = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    // Drawn after the base class, so the picture lies on top of the background and the controls.
    if (current && current->Controller != GameData::kControllerHuman)
        if (Gfx::TSprite* picture = current->GetPictureSprite())
            picture->Draw(surface, 0, rect.left + 10, rect.top + 10, &rect);
}

void TButtonWindow::Update() {
    const bool show = IsViewerTurn(Scenario);
    // The scenario is asked only when show is true, which is what guards against a null Scenario
    // here. Hidden buttons keep the enabled state they had last.
    const bool busy = show && Scenario->IsBusy();
    for (DXWin::TDXButton* button : Buttons) {
        button->SetVisible(show);
        if (show) button->SetEnabled(!busy);
    }
    TGameWindow::Update();
}

bool TButtonWindow::MayCommand() {
    // Tested when posting, not only through the buttons' state of the last tick: two clicks
    // handled before the next tick must not post twice.
    if (!IsViewerTurn(Scenario) || Scenario->IsBusy()) return false;
    // The click sounds as part of a successful test, so a command calls this once; EndTurn repeats
    // the bare conditions after its dialog to avoid a second click.
    PlayInterfaceSound(isClick);
    return true;
}

void TButtonWindow::EndTurn() {
    if (!MayCommand()) return;
    if (GameSettings.ConfirmEndTurn) {
        // The dialog is owned by this block and gone before the action is posted. Any result other
        // than mrYes, such as closing it, leaves the turn running.
        auto dialog = std::make_unique<THorizYesNoDialog>(WindowSystem);
        const uint32_t color = Gfx::PackRGB565(Game ? Game->GetCurrentPlayerColor() : 0);
        if (dialog->YesButton) dialog->YesButton->SetColors(color, color, color, color);
        if (dialog->NoButton) dialog->NoButton->SetColors(color, color, color, color);
        dialog->SetText(Platform::Utf8ToCp1250("Ukončiť kolo?"));
        // Opened by Enter, the character of that same press still waits: it must not answer.
        if (dialog->ShowModal(true) != mrYes) return;
        // The answer took frames: the turn may have changed meanwhile.
        if (!IsViewerTurn(Scenario) || Scenario->IsBusy()) return;
    }
    Scenario->GetCurrentPlayer()->PostAction(true, GameData::MakeAction(GameData::paEndTurn));
}

// The click is heard even when no other group is found; then no action is posted and the selection
// stays.
void TButtonWindow::NextGroup() {
    if (!MayCommand()) return;
    if (GameData::TGroup* group = FindNextGroup(*Scenario, false))
        Scenario->GetCurrentPlayer()->PostAction(true, GameData::MakeAction(GameData::paSelectObject, {group->ID}));
}

void TButtonWindow::NextGroupWithAP() {
    if (!MayCommand()) return;
    if (GameData::TGroup* group = FindNextGroup(*Scenario, true))
        Scenario->GetCurrentPlayer()->PostAction(true, GameData::MakeAction(GameData::paSelectObject, {group->ID}));
}

// Spells out the test instead of calling MayCommand, because the click must wait until the
// selected group is known to be the player's own.
void TButtonWindow::ToggleCamp() {
    if (!IsViewerTurn(Scenario) || Scenario->IsBusy()) return;
    GameData::TPlayer* player = Scenario->GetCurrentPlayer();
    GameData::TGroup* group = player->GetSelectedGroup();
    if (!group || player->GetRelationToGroup(group) != GameData::kRelationSelf) return;
    PlayInterfaceSound(isClick);
    // A group in neither of these two states gets the click but no action, so a change already
    // under way is not disturbed.
    if (group->DeploymentState == GameData::kDeploymentCamp)
        player->PostAction(true, GameData::MakeAction(GameData::paFoldGroup, {group->ID}));
    else if (group->DeploymentState == GameData::kDeploymentPacked)
        player->PostAction(true, GameData::MakeAction(GameData::paUnfoldGroup, {group->ID}));
}

void TButtonWindow::OpenDiary() {
    if (!MayCommand()) return;
    auto* diary = new TDiaryDialog(WindowSystem);
    diary->Build(Scenario);
    // Set before the dialog is shown, since it then frees itself; nothing here may use the pointer
    // after ShowModal.
    diary->FreeWhenClosed = true;
    diary->ShowModal(false);
}

void TButtonWindow::OpenMainMenu() {
    if (!MayCommand()) return;
    if (Game) Game->ReturnToMainMenu(0);
}

}  // namespace Main
