// Small pictures drawn with smooth shapes: the mouse cursors of the front-end list and the spells'
// icons and their cast, travel and impact animations.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace MkData {

// The cursor of a front-end slot (0 wait, 1 arrow, 2 walk, 3 attack, 4 and 5 a spell's target out
// of reach and within, 6 talk, 7 enter, 9 blocked, 10 another player's turn, 11 the city's
// screen, 13 .. 20 scrolling south first and clockwise, 21 drag anchor, 22 page turning, 23
// protect a team mate in a fight), 32 x 32; the hot spot is its tip for arrows, its middle otherwise.
Canvas CursorPicture(int slot, int& hotX, int& hotY);
// The click marker on the map, blended: frames of a ring spreading out.
std::vector<Canvas> ClickMarker(int frames);

// A spell's icon, 32 x 32, by the spell's number.
Canvas SpellIcon(int spell);
// A spell's animation (phase 2 cast, 3 travel, 4 impact), frames of 48 x 48 with alpha.
std::vector<Canvas> SpellAnimation(int spell, int phase, int frames);

}  // namespace MkData
