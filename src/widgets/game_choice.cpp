/*
 * Draws an answer line in a colour that depends on the mouse, and holds the one colour source
 * shared by the whole program. Draw asks that source on each call with a font set, so a newly
 * installed one takes effect at the next drawing.
 */
#include "widgets/game_choice.h"

#include "engine/pixel_rows.h"

namespace Main {

namespace {
TCurrentPlayerColorSource& ColorSource() {
    static TCurrentPlayerColorSource source;
    return source;
}
}  // namespace

void SetCurrentPlayerColorSource(TCurrentPlayerColorSource source) { ColorSource() = std::move(source); }

std::optional<uint32_t> CurrentPlayerColor() {
    // Calling an empty std::function would throw.
    if (!ColorSource()) return std::nullopt;
    return ColorSource()();
}

TGameChoice::TGameChoice(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXButton(owner, parent, DXWin::cfEnabled | DXWin::cfVisible) {}

void TGameChoice::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    const TRect clip = ProvidedClip(*this);
    if (!Font) return;
    const std::optional<uint32_t> playerColor = CurrentPlayerColor();
    // Without a player colour no text is drawn, even when the line is not hot.
    if (!playerColor) return;
    // Fonts take RGB565 and convert it for a 555 display themselves.
    const uint32_t color = Gfx::PackRGB565(IsHot() ? *playerColor : kChoiceColor);
    DrawClippedText(surface, *this, clip, color);
}

}  // namespace Main
