#include "engine/game_label.h"

#include "engine/font.h"

namespace Main {

TGameLabel::TGameLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, uint32_t flags)
    : DXWin::TDXControl(owner, parent, flags | DXWin::cfEnabled | DXWin::cfVisible) {}

TRect ProvidedClip(const TClipProvider& provider, const DXWin::TDXControl& control) {
    // Without a provider, calling it would throw out of the frame; the label's own rectangle
    // is what it would be drawn in anyway.
    TRect clip = control.GetScreenRect();
    if (provider) provider(clip);
    return clip;
}

void DrawLabelText(Platform::Surface* surface, const DXWin::TDXControl& control, Gfx::TFont& font,
                   const std::string& text, bool wordWrap, const TRect& clip, uint32_t color) {
    const TRect screen = control.GetScreenRect();
    if (wordWrap)
        font.DrawTextWrapped(surface, screen, &clip, color, text);
    else
        font.DrawText(surface, screen.left, &clip, color, text, screen.top);
}

void TGameLabel::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    const TRect clip = ProvidedClip(ClipProvider, *this);
    if (!Font) return;
    DrawLabelText(surface, *this, *Font, Text, WordWrap, clip, 0);
}

}  // namespace Main
