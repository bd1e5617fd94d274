// TGameChoice: one answer line of the talk dialog. Dark blue, and the current player's colour
// while the mouse is over it; clicking it does not close the window (the dialog sends Answer).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/dx_button.h"
#include "engine/game_widgets.h"

namespace Gfx {
class TFont;
}

namespace Main {

// Answer lines are numbered from this value.
constexpr int32_t kFirstAnswer = 2000;
// Colour of an answer line the mouse is not over (0x00RRGGBB).
constexpr uint32_t kChoiceColor = 0x0000A0;

// The game session answers with the current player's colour (0x00RRGGBB) while a game with a
// scenario runs, and with nothing otherwise. The session installs it; until then no game runs.
using TCurrentPlayerColorSource = std::function<std::optional<uint32_t>()>;
void SetCurrentPlayerColorSource(TCurrentPlayerColorSource source);
std::optional<uint32_t> CurrentPlayerColor();

class TGameChoice : public DXWin::TDXButton {
public:
    TGameChoice(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void SetText(const std::string& text) { Text = text; }
    void SetFont(Gfx::TFont* font) { Font = font; }
    void SetClipHandler(TClipProvider provider) { ClipProvider = std::move(provider); }

    std::string Text;
    Gfx::TFont* Font = nullptr;
    TClipProvider ClipProvider;
    bool WordWrap = false;
    // What the talk dialog sends when the line is clicked: kFirstAnswer + the line's number.
    int32_t Answer = 0;
};

}  // namespace Main
