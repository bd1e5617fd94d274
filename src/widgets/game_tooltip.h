// TGameTooltip: the tooltip the interface installs in the window system. White text in font 3 on
// the stretched tooltip background, 40 pixels below the pointer, kept inside the screen.
#pragma once

#include <string>

#include "engine/dx_tooltip.h"

namespace Main {

// Tooltips sit this far below the pointer.
constexpr int kTooltipOffsetY = 40;
// The background reaches this far left of the text.
constexpr int kTooltipMargin = 3;
// The gilt of the frame round the background (0x00RRGGBB).
constexpr uint32_t kTooltipFrameColor = 0xA07428;

class TGameTooltip : public DXWin::TDXTooltip {
public:
    TGameTooltip() = default;

    void SetVisible(bool visible) override;
    bool IsVisible() override { return Shown; }
    void SetText(const std::string& text) override;
    void SetPosition(int mouseX, int mouseY) override;
    void Update() override {}
    void Draw(Platform::Surface* surface) override;

    // Places the tip for the last pointer position; only while shown.
    void UpdatePosition();

    bool Shown = false;
    int32_t TipX = 0;
    int32_t TipY = 0;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    std::string Text;
};

}  // namespace Main
