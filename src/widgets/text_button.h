// Text widgets drawn with a bitmap font: TTextLabel shows its caption in one colour, TTextButton
// in a colour by state (normal, hot, pressed, disabled), one pixel down and right while pressed.
// Colours are 0x00RRGGBB; fonts are borrowed.
#pragma once

#include "engine/dx_button.h"

namespace Gfx {
class TFont;
}

namespace Main {

using Platform::TRect;

// The pressed look: the left button went down on the control and the pointer is still on it.
inline bool LooksPressed(const DXWin::TDXControl& c) { return c.IsPressed() && c.IsHot(); }

class TTextLabel : public DXWin::TDXControl {
public:
    TTextLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    Gfx::TFont* Font = nullptr;
    uint32_t Color = 0;
};

class TTextButton : public DXWin::TDXButton {
public:
    TTextButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void SetFont(Gfx::TFont* font) { Font = font; }
    void SetColors(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled);
    // Fits the size to the caption (with a font).
    void AutoSize();

    Gfx::TFont* Font = nullptr;
    uint32_t NormalColor = 0;
    uint32_t HoverColor = 0;
    uint32_t PressedColor = 0;
    uint32_t DisabledColor = 0;
    // Drawn inside ClipRect instead of the button's own rectangle while UseClipRect is set.
    TRect ClipRect;
    bool UseClipRect = false;
};

}  // namespace Main
