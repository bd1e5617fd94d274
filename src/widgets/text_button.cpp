/*
 * Both widgets draw in the same order: OnDraw paints first, then the caption goes on top, and
 * without a Font no caption is drawn. The button works out its colour and shift afresh from its
 * state on each draw.
 */
#include "widgets/text_button.h"

#include "engine/font.h"
#include "engine/pixel_rows.h"

namespace Main {

TTextLabel::TTextLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXControl(owner, parent, DXWin::cfEnabled | DXWin::cfVisible) {}

void TTextLabel::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    if (!Font) return;
    const TRect screen = GetScreenRect();
    Font->DrawText(surface, screen.left, &screen, Gfx::PackRGB565(Color), Caption, screen.top);
}

TTextButton::TTextButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXButton(owner, parent, DXWin::cfEnabled | DXWin::cfVisible) {}

void TTextButton::SetColors(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled) {
    NormalColor = normal;
    HoverColor = hover;
    PressedColor = pressed;
    DisabledColor = disabled;
}

void TTextButton::AutoSize() {
    if (!Font) return;
    // The spare pixel leaves room for the pressed shift: a caption 30 wide gets a button 31 wide.
    SetSize(Font->GetMaxLineWidth(Caption) + 1, Font->GetTextHeight(Caption) + 1);
}

void TTextButton::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    if (!Font) return;
    const bool pressed = LooksPressed(*this);
    uint32_t color = NormalColor;
    // The order sets the priority: disabled beats pressed, and pressed must precede hot because a
    // pressed look implies hot.
    if (!IsEnabled())
        color = DisabledColor;
    else if (pressed)
        color = PressedColor;
    else if (IsHot())
        color = HoverColor;
    const TRect screen = GetScreenRect();
    // The clip stays put while the pressed text moves inside it.
    const TRect clip = UseClipRect ? ClipRect : screen;
    const int shift = pressed ? 1 : 0;
    Font->DrawText(surface, screen.left + shift, &clip, Gfx::PackRGB565(color), Caption, screen.top + shift);
}

}  // namespace Main
