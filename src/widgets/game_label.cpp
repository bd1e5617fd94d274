#include "widgets/game_label.h"

#include "engine/font.h"

namespace Main {

TRect TClippedText::ProvidedClip(const DXWin::TDXControl& control) const {
    // Without a provider, calling it would throw out of the frame; the control's own rectangle
    // is what it would be drawn in anyway.
    TRect clip = control.GetScreenRect();
    if (ClipProvider) ClipProvider(clip);
    return clip;
}

void TClippedText::DrawClippedText(Platform::Surface* surface, const DXWin::TDXControl& control, const TRect& clip,
                                   uint32_t color) const {
    if (!Font) return;
    const TRect screen = control.GetScreenRect();
    if (WordWrap)
        Font->DrawTextWrapped(surface, screen, &clip, color, Text);
    else
        Font->DrawText(surface, screen.left, &clip, color, Text, screen.top);
}

TGameLabel::TGameLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, uint32_t flags)
    : DXWin::TDXControl(owner, parent, flags | DXWin::cfEnabled | DXWin::cfVisible) {}

void TGameLabel::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    const TRect clip = ProvidedClip(*this);
    DrawClippedText(surface, *this, clip, 0);
}

}  // namespace Main
