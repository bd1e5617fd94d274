// TGameChoice: one answer line of the talk dialog. Dark blue, and the current player's colour
// while the mouse is over it; clicking it does not close the window (the dialog sends Answer).
#pragma once

#include <functional>
#include <optional>

#include "engine/dx_button.h"
#include "widgets/game_label.h"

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

class TGameChoice : public DXWin::TDXButton, public TClippedText {
public:
    TGameChoice(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    // What the talk dialog sends when the line is clicked: kFirstAnswer + the line's number.
    int32_t Answer = 0;
};

}  // namespace Main
