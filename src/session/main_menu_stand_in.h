// Stand-in for the main menu until the front end's own is built: the least that start-up and the
// session ask of it. It shows the loading picture with one button that quits the game (Esc too).
#pragma once

#include "widgets/game_window.h"

namespace Gfx {
class TFont;
}

namespace Main {

class TTextButton;

class TMainMenuStandIn : public TGameWindow {
public:
    explicit TMainMenuStandIn(DXWin::TDXWindowSystem* system);
    ~TMainMenuStandIn() override;

    // Opens the menu; every page is the one page here.
    void Show(int page);
    void ReleaseSurfaces() {}
    void RestoreSurfaces() {}
    void ReloadSurfaces() {}
    void CaptureThumbnail() {}

private:
    TTextButton* quit_ = nullptr;
    Gfx::TFont* font_ = nullptr;
};

extern TMainMenuStandIn* MainMenu;

}  // namespace Main
