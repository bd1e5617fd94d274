// TGameWindow: the common base of the game's own windows. It paints nothing itself: its OnDraw
// closure and its children do, and the windows derived from it add their pictures.
#pragma once

#include "engine/dx_window.h"

namespace Main {

using Platform::TRect;

class TGameWindow : public DXWin::TDXWindow {
public:
    TGameWindow(DXWin::TDXWindowSystem* system, uint32_t flags, int dragStripHeight = 0)
        : DXWin::TDXWindow(system, flags, dragStripHeight) {}

    void Draw(Platform::Surface* surface, const TRect& rect) override { DXWin::TDXGroup::Draw(surface, rect); }
};

}  // namespace Main
