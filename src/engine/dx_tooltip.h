// TDXTooltip: the hint bubble the window system drives once per tick and draws above everything.
// It shows the hint of the control under the mouse once the mouse has rested there for more than
// 500 ms of game time, follows the mouse while shown, and stays away while a button is held.
// Showing, placing and painting are left to the game's tooltip class.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {
class Surface;
}

namespace DXWin {

class TDXControl;

// Game time the mouse must rest on a control, exceeded, before its hint shows.
constexpr int32_t kTooltipDelayMs = 500;

class TDXTooltip {
public:
    TDXTooltip() = default;
    TDXTooltip(const TDXTooltip&) = delete;
    TDXTooltip& operator=(const TDXTooltip&) = delete;

    virtual ~TDXTooltip() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetPosition(int mouseX, int mouseY) = 0;
    virtual void Update() = 0;
    virtual void Draw(Platform::Surface* surface) = 0;

    void Enable() { Armed = true; }
    void Disable();
    // control: the control under the mouse, or null.
    void TrackControl(TDXControl* control, int mouseX, int mouseY);

    // Only compared, never followed: the control may be gone by the next tick.
    TDXControl* TrackedControl = nullptr;
    int32_t HoverStart = 0;
    bool Armed = true;
    std::string ShownText;
};

}  // namespace DXWin
