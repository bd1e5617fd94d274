/*
 * Shows the active group's units in a window that slides over the map's edge, and turns clicks
 * into orders. Each Update runs Refresh, which picks the group from the scenario, fills and moves
 * the three rows, sizes the window to fit them and advances the window's slide. The window and
 * each row have a state of in or out, kept apart from whether a slide is still running. Clicks do
 * not change the group here: marks are posted as a player action, and a chosen spell is left with
 * the game.
 */
#include "definitions/screen_size.h"
#include "session/group_panel.h"

#include <cstdlib>
#include <memory>

#include "engine/window_system.h"
#include "platform/codepage.h"
#include "session/game.h"
#include "session/map_window.h"
#include "session/session_hotkeys.h"
#include "session/spell_book.h"
#include "session/unit_panel.h"
#include "widgets/game_widgets.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

TGroupInfoWindow::TGroupInfoWindow(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0) {
    // Starts just past the right screen edge, which matches the initial psOut state. The height
    // covers three rows of 104, so the window spans y 140 to 452.
    SetBounds(TRect{kScreenWidth, 140, kScreenWidth + kGroupPanelWidth, 140 + 3 * kGroupPanelRowHeight});
    // Made from the bottom up, so that each panel's lower edge (its unit's name) lies over the top
    // of the panel below it.
    for (int i = 2; i >= 0; --i) {
        auto* panel = new TUnitInfoControl(this, this, 0, DXWin::cfEnabled | DXWin::cfVisible);
        // Each row is parked one panel width to the right, outside the window, in line with its
        // psOut entry in PanelStates.
        panel->SetPosition(kGroupPanelWidth, kGroupPanelRowHeight * i);
        panel->SetDetailPosition(20, 20);
        panel->SpellBookButton->Hint = SessionHotKey(hkSpellBook1 + i).Hint(Platform::Utf8ToCp1250("Kúzelná kniha"));
        panel->PortraitButton->OnClick = [this, i](DXWin::TDXControl*) { ToggleUnitMark(i); };
        panel->SpellBookButton->OnClick = [this, i](DXWin::TDXControl*) { OpenSpellBook(i); };
        Panels[i] = panel;
    }
}

void TGroupInfoWindow::MouseDown(int button, uint32_t shift, int x, int y) {
    DXWin::TDXGroup::MouseDown(button, shift, x, y);
}

void TGroupInfoWindow::SetVisible(bool visible) {
    if (!visible) return TGameWindow::SetVisible(false);
    Flags |= DXWin::cfVisible;
    FocusFirst();
}

void TGroupInfoWindow::SlideTo(int32_t x, int32_t y, int32_t duration) {
    if (X == x && Y == y) return;
    Slide.Begin(*this, x, y, duration);
}

void TGroupInfoWindow::SlideIn() {
    if (WindowState == psIn) return;
    SlideTo(Side == 2 ? kScreenWidth - PanelWidth : 0, Y, kPanelSlideMs);
    // The state changes when the slide starts, not when it ends, so psIn also covers a window
    // still on its way in. Refresh looks at Slide.Active to tell the two apart.
    WindowState = psIn;
}

void TGroupInfoWindow::SlideOut() {
    if (WindowState == psOut) return;
    SlideTo(Side == 2 ? kScreenWidth : -PanelWidth, Y, kPanelSlideMs);
    WindowState = psOut;
}

// Gives row i working buttons only when the viewer is the human player whose turn it is and the
// group is that player's own. Otherwise the portrait stays visible but dead, without a hint, and
// the spell book is hidden.
void TGroupInfoWindow::SetUpButtons(int i) {
    TUnitInfoControl* panel = Panels[i];
    GameData::TPlayer* viewer = Scenario ? Scenario->ViewingPlayer : nullptr;
    GameData::TPlayer* current = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    const bool own = current && Group && current->GetRelationToGroup(Group) == GameData::kRelationSelf;
    if (!own || !viewer || viewer->Controller != GameData::kControllerHuman || viewer != current) {
        panel->PortraitButton->Disable();
        panel->PortraitButton->Hint.clear();
        panel->SpellBookButton->Hide();
        return;
    }
    panel->PortraitButton->Enable();
    panel->PortraitButton->Hint =
        Platform::Utf8ToCp1250(panel->Side == 0 ? "Odznač/Zaznač jednotku" : "Vyber jednotku");
    panel->SpellBookButton->SetVisible(panel->Unit && panel->Unit->HasUsableSpell());
}

void TGroupInfoWindow::SetScenario(GameData::TScenario* scenario) {
    // Group and unit pointers belong to the old scenario, so they are dropped before the new one
    // is stored. CloseScenario detaches first and frees afterwards, which keeps the rows from
    // pointing at freed units.
    if (scenario != Scenario) {
        Group = nullptr;
        for (TUnitInfoControl* panel : Panels)
            if (panel) panel->SetUnit(nullptr);
    }
    Scenario = scenario;
}

void TGroupInfoWindow::Refresh() {
    GameData::TPlayer* viewer = Scenario ? Scenario->ViewingPlayer : nullptr;
    GameData::TPlayer* current = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    // Outside the viewer's own turn there is no group, which sends the panel out through the
    // branch below.
    Group = viewer && viewer == current ? current->GetActiveGroup() : nullptr;
    const int32_t outside = OutsideX();
    if (Group) {
        const int count = Group->GetUnitCount();
        const bool highlight = Group->GetPlayer() == viewer && viewer->Controller == GameData::kControllerHuman;
        for (int i = 0; i < count; ++i) {
            Panels[i]->Highlight = highlight;
            Panels[i]->Marked = Group->SplitMarks[i] != 0;
        }
        // With the window out and at rest, rows are put straight into place, since the window's
        // own slide carries them in. If it is still sliding out, neither branch runs and a later
        // Refresh brings the group in.
        if (WindowState == psOut && !Slide.Active) {
            for (int i = 0; i < 3; ++i) {
                TUnitInfoControl* panel = Panels[i];
                if (i < count) {
                    panel->SetUnit(Group->Units[i]);
                    panel->Marked = Group->SplitMarks[i] != 0;
                    SetUpButtons(i);
                    panel->SetPosition(0, PanelHeight * i);
                    PanelStates[i] = psIn;
                } else {
                    panel->SetUnit(nullptr);
                    panel->SetPosition(outside, PanelHeight * i);
                    PanelStates[i] = psOut;
                }
            }
            SlideIn();
        } else if (WindowState == psIn) {
            for (int i = 0; i < 3; ++i) {
                TUnitInfoControl* panel = Panels[i];
                if (i < count) {
                    panel->SetUnit(Group->Units[i]);
                    panel->Marked = Group->SplitMarks[i] != 0;
                    SetUpButtons(i);
                    // Only a row that was out slides in; a row already in just gets its unit
                    // refreshed.
                    if (PanelStates[i] == psOut) {
                        panel->SlideTo(0, PanelHeight * i, kPanelSlideMs);
                        PanelStates[i] = psIn;
                    }
                } else if (panel->Unit) {
                    // The unit is dropped at once, though the row may still be sliding away. Later
                    // passes find no unit and park the row once its slide has ended.
                    panel->SetUnit(nullptr);
                    if (PanelStates[i] == psIn)
                        panel->SlideTo(outside, PanelHeight * i, kPanelSlideMs);
                    else
                        panel->SetPosition(outside, PanelHeight * i);
                    PanelStates[i] = psOut;
                } else if (!panel->Slide.Active) {
                    panel->SetPosition(outside, PanelHeight * i);
                }
            }
        }
    } else {
        // A slide already under way is left to finish before the window is sent out, so a group
        // lost during the slide in takes effect on a later pass.
        if (!Slide.Active) SlideOut();
        for (int i = 0; i < 3; ++i) {
            TUnitInfoControl* panel = Panels[i];
            panel->SetUnit(nullptr);
            // With outside at 238, a row at x 0 is exactly one width away and slides. One farther
            // off is placed directly.
            if (std::abs(panel->X - outside) > PanelWidth)
                panel->SetPosition(outside, PanelHeight * i);
            else
                panel->SlideTo(outside, PanelHeight * i, kPanelSlideMs);
            PanelStates[i] = psOut;
        }
    }
    // The panels move first, so that the height below sees which are still sliding.
    TGameWindow::Update();
    // The height must reach the lowest row still moving, or it would be cut off: one unit left
    // while row 1 slides away gives n = 2 and a height of 208. With no group and no sliding row it
    // falls to 0.
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (Panels[i]->Slide.Active) n = i + 1;
    if (Group && n < Group->GetUnitCount()) n = Group->GetUnitCount();
    SetSize(PanelWidth, PanelHeight * n);
    if (Slide.Active) Slide.Step(*this);
    const bool busy = Scenario && Scenario->IsBusy();
    for (TUnitInfoControl* panel : Panels) {
        // The portrait keeps its disabled state when not busy, because SetUpButtons may have
        // switched it off for a group the viewer cannot order. The spell book needs no such test,
        // as it is hidden in that case.
        panel->PortraitButton->SetEnabled(!busy && panel->PortraitButton->IsEnabled());
        panel->SpellBookButton->SetEnabled(!busy);
    }
}

void TGroupInfoWindow::ToggleUnitMark(int i) {
    if (!Scenario || !Group || i < 0 || i > 2) return;
    if (Game && Game->MapWindow && Game->MapWindow->IsCityGroupSelected()) return;
    GameData::TPlayer* viewer = Scenario->ViewingPlayer;
    if (!viewer || Group->GetPlayer() != viewer || viewer->Controller != GameData::kControllerHuman) return;
    // The button is disabled only on the next tick: a second click before it must not post twice.
    if (Scenario->IsBusy()) return;
    // The action carries all three marks, so the other two are copied unchanged: 1, 0, 1 with i =
    // 1 is posted as 1, 1, 1. The row shows the change only once SplitMarks itself has changed.
    uint8_t marks[3] = {Group->SplitMarks[0], Group->SplitMarks[1], Group->SplitMarks[2]};
    marks[i] = marks[i] ? 0 : 1;
    viewer->PostAction(true, GameData::MakeMarkUnitsAction(marks[0], marks[1], marks[2]));
    PlayInterfaceSound(isClick);
}

void TGroupInfoWindow::OpenSpellBook(int i) {
    if (!Group || Group->IsInSelectedCity() || i < 0 || i >= Group->GetUnitCount()) return;
    GameData::TUnit* unit = Group->Units[i];
    if (!unit || !unit->HasUsableSpell()) return;
    PlayInterfaceSound(isClick);
    if (!Scenario || !Game) return;
    auto* book = new TSpellSelectDialog(WindowSystem);
    book->FreeWhenClosed = true;
    book->SetUnit(unit, kSpellBookMapMode);
    const int32_t result = book->ShowModal(false);
    // Results above 1000 carry the spell: 1007 means spell 7. Anything else gives 0, which also
    // clears a spell and caster slot left pending from before.
    const int32_t spell = result > 1000 ? result - 1000 : 0;
    Game->PendingSpell = spell;
    Game->PendingCasterSlot = spell ? i : 0;
}

}  // namespace Main
