// TButtonWindow: the pad of seven round buttons in the bottom-right corner of the map screen (end
// turn, next group, next group with action points, camp, bestiary, diary, main menu). Commands that
// change the game post player actions; the others open windows. While another player moves, the
// pad hides its buttons and shows that player's picture instead.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/dx_button.h"
#include "widgets/game_window.h"

namespace GameData {
class TScenario;
class TGroup;
}  // namespace GameData

namespace Main {

enum TPadButton { pbEndTurn = 0, pbNextGroup, pbNextGroupWithAP, pbCamp, pbBestiary, pbDiary, pbMainMenu, pbCount };

// The next own group of the player after the selected one in the scenario's object list, wrapping
// round; with needsStep only groups that can still pay for one step. Null when there is none
// other than the selected group.
GameData::TGroup* FindNextGroup(const GameData::TScenario& scenario, bool needsStep);

class TButtonWindow : public TGameWindow {
public:
    explicit TButtonWindow(DXWin::TDXWindowSystem* system);

    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void SetScenario(GameData::TScenario* scenario) { Scenario = scenario; }
    void EndTurn();
    void NextGroup();
    void NextGroupWithAP();
    void ToggleCamp();
    void OpenDiary();
    void OpenMainMenu();

    GameData::TScenario* Scenario = nullptr;
    DXWin::TDXButton* Buttons[pbCount] = {};

private:
    // The commands' guard: the viewing local human's turn, no action pending; then the click.
    bool MayCommand();
    void DrawIcon(int button, Platform::Surface* surface, const TRect& rect);
};

}  // namespace Main
