// TGameLabel: black text in a font, drawn only inside the rectangle its owner's clip provider
// gives, so that a parchment shows just the part of its text that is already unrolled.
#pragma once

#include <string>

#include "engine/dx_control.h"
#include "widgets/game_widgets.h"

namespace Gfx {
class TFont;
}

namespace Main {

// What labels and answer lines share: a text in a font, drawn inside the rectangle that the
// owner's clip provider fills.
class TClippedText {
public:
    void SetText(const std::string& text) { Text = text; }
    void SetFont(Gfx::TFont* font) { Font = font; }
    void SetClipHandler(TClipProvider provider) { ClipProvider = std::move(provider); }

    // Line breaks may be '\n' or '\r'.
    std::string Text;
    Gfx::TFont* Font = nullptr;
    TClipProvider ClipProvider;
    // Off: the text's own line breaks only; on: wrapped to the control's width as it is drawn.
    bool WordWrap = false;

protected:
    // The provider's clip, or the control's own rectangle without one.
    TRect ProvidedClip(const DXWin::TDXControl& control) const;
    // Wrapped into the control's screen rectangle, or from its top-left (with a font).
    void DrawClippedText(Platform::Surface* surface, const DXWin::TDXControl& control, const TRect& clip,
                         uint32_t color) const;
};

class TGameLabel : public DXWin::TDXControl, public TClippedText {
public:
    TGameLabel(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, uint32_t flags = 0);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
};

}  // namespace Main
