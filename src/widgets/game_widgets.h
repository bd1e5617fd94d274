// What the game's own widgets share: the definitions' fonts, interface sprites and sounds by
// position, the game clock, and the closure through which labels learn how much of their window
// is open.
#pragma once

#include <cstdint>
#include <functional>

#include "definitions/interface_art.h"
#include "platform/pixel_format.h"
#include "services/game_clock.h"

namespace Gfx {
class TSprite;
}  // namespace Gfx

namespace Main {

using Platform::TRect;

// Fills the rectangle that a label or an answer line may draw in, in screen coordinates.
using TClipProvider = std::function<void(TRect& clip)>;

// Frames a sprite animates through: all of them, less the base frame that composition 2 keeps
// last. 0 for no sprite (and for a lone base frame), which callers must not divide by.
int AnimationFrameCount(const Gfx::TSprite* sprite);

// Positions of the interface sounds in the definitions' table.
constexpr int isScrollOpen = 0;
constexpr int isScrollClose = 1;
constexpr int isClick = 2;

// Plays interface sound `index` once at the interface volume through the sound front; nothing
// for a position outside the table.
void PlayInterfaceSound(int index);

}  // namespace Main
