// TGameLabel: black text in a font, drawn only inside the rectangle its owner's clip provider
// gives, so that a parchment shows just the part of its text that is already unrolled.
#pragma once

#include <string>

#include "engine/dx_control.h"
#include "engine/game_widgets.h"

namespace Gfx {
class TFont;
}

namespace Main {

class TGameLabel : public DXWin::TDXControl {
public:
    TGameLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, uint32_t flags = 0);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void SetText(const std::string& text) { Text = text; }
    void SetFont(Gfx::TFont* font) { Font = font; }
    void SetClipHandler(TClipProvider provider) { ClipProvider = std::move(provider); }

    // Line breaks may be '\n' or '\r'.
    std::string Text;
    Gfx::TFont* Font = nullptr;
    TClipProvider ClipProvider;
    // Off: the text's own line breaks only; on: wrapped to the label's width as it is drawn.
    bool WordWrap = false;
};

// The clip a label or answer line draws in: the provider's, or its own rectangle without one.
TRect ProvidedClip(const TClipProvider& provider, const DXWin::TDXControl& control);

// Draws text like a label: wrapped into the control's screen rectangle or from its top-left.
void DrawLabelText(Platform::Surface* surface, const DXWin::TDXControl& control, Gfx::TFont& font,
                   const std::string& text, bool wordWrap, const TRect& clip, uint32_t color);

}  // namespace Main
