// TGroupInfoWindow: the panel at the right edge of the map screen with one unit panel per unit of
// the group the current player gives orders to. A portrait click toggles the unit's split mark; a
// unit's spell-book button opens the spell book to aim a map spell. The panel slides in when a
// group is selected and out when the selection goes; unit panels slide as units come and go.
#pragma once

#include <cstdint>

#include "session/panel_slide.h"
#include "widgets/game_window.h"

namespace GameData {
class TScenario;
class TGroup;
}  // namespace GameData

namespace Main {

class TUnitInfoControl;

constexpr int32_t kGroupPanelWidth = 238;
constexpr int32_t kGroupPanelRowHeight = 104;
constexpr int32_t kPanelSlideMs = 100;

// Window and panel states.
constexpr int32_t psIn = 1;
constexpr int32_t psOut = 2;

class TGroupInfoWindow : public TGameWindow {
public:
    explicit TGroupInfoWindow(DXWin::TDXWindowSystem* system);

    void Update() override { Refresh(); }
    // Neither a click nor showing it brings the panel to the front: its top row lies under the
    // minimap's gold, day and player row, which stays in front of it. Shown again while a modal
    // screen still held the activation (the end of a fight), a raise would come later than the
    // minimap's and put the panel over it.
    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void SetVisible(bool visible) override;

    // The group and units shown belong to the scenario: a new one, or none, lets go of them.
    void SetScenario(GameData::TScenario* scenario);
    void Refresh();
    void SlideTo(int32_t x, int32_t y, int32_t duration);
    void SlideIn();
    void SlideOut();
    void ToggleUnitMark(int i);
    void OpenSpellBook(int i);

    GameData::TScenario* Scenario = nullptr;
    GameData::TGroup* Group = nullptr;
    TPanelSlide Slide;
    int32_t Side = 2;
    int32_t WindowState = psOut;
    TUnitInfoControl* Panels[3] = {};
    int32_t PanelStates[3] = {psOut, psOut, psOut};
    int32_t PanelWidth = kGroupPanelWidth;
    int32_t PanelHeight = kGroupPanelRowHeight;

private:
    void SetUpButtons(int i);
    int32_t OutsideX() const { return Side == 2 ? PanelWidth : -PanelWidth; }
};

}  // namespace Main
