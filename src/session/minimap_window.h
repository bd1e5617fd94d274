// TSmallMapWindow: the small panel in the top-right corner of the map screen: the whole map's
// picture with the viewing player's fog, the rectangle of the part in view, and a line with the
// current player's gold, the day and the current player's number. Clicking or dragging on the
// picture scrolls the map there.
#pragma once

#include <cstdint>

#include "widgets/game_window.h"

namespace GameData {
class TScenario;
}

namespace Main {

// The picture's bounds in the window for a map of width x height cells: fitted into 137 x 110 at
// (22, 18), keeping the map's proportions, centred.
TRect MinimapPictureBounds(int32_t mapWidth, int32_t mapHeight);
// The view's rectangle on a picture of w x h for a map of mw x mh cells (relative to the picture).
TRect MinimapViewRect(int32_t scrollX, int32_t scrollY, int32_t viewWidth, int32_t viewHeight, int32_t mapWidth,
                      int32_t mapHeight, int32_t w, int32_t h);

class TSmallMapWindow : public TGameWindow {
public:
    explicit TSmallMapWindow(DXWin::TDXWindowSystem* system);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void SetScenario(GameData::TScenario* scenario);

    GameData::TScenario* Scenario = nullptr;
    bool Dragging = false;
    DXWin::TDXControl* Picture = nullptr;

private:
    void PaintPicture(Platform::Surface* surface, const TRect& rect);
    void PictureDown(int button, int x, int y);
    void RefreshHint();
};

}  // namespace Main
