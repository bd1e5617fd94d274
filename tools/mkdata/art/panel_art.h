// The pictures of the map screen's panels: the path arrows, the command pad with its seven icons,
// the unit panels' backgrounds, gauges and overlays, the owner-coloured portrait frames and the
// small spell-book button.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace MkData {

// 0 reachable (green), 1 reachable but too far to attack afterwards (amber), 2 beyond this turn
// (red); pointing north, size x size with the centre as hot spot.
Canvas PathArrow(int kind, int size);
// The round pad of the command buttons: carved wood, a gilt rim and a socket under each button.
Canvas CommandPadBackground(int size);
// Icon of pad button 0 .. 6 (end turn, next group, next with points, camp, bestiary, diary, menu);
// disabled icons are greyed and dimmer.
Canvas CommandPadIcon(int button, bool enabled, int size);
// A unit panel's background by side (0 the map, 1 and 2 the fight screen's left and right).
Canvas UnitPanelBackground(int side, int w, int h);
// The groove behind a gauge, and a gauge's fill in its colour, frames of its shimmer.
Canvas GaugeGroove(int w, int h);
std::vector<Canvas> GaugeFill(uint32_t color, int w, int h, int frames);
// Overlays laid over an 80 x 80 portrait (alpha): a dead unit, a unit marked to stay behind, the
// glow round a portrait that can be clicked (size with the portrait at (inset, inset)).
Canvas DeathOverlay(int size);
Canvas DimmingOverlay(int size);
Canvas HighlightOverlay(int size, int inset);
// A narrow frame round a portrait, rim pixels wide: gilt (lacquer 0) or lacquered in a player's
// colour (ARGB).
Canvas PanelFrame(int size, int rim, uint32_t lacquer);
// A small closed spell book.
Canvas SpellBookButton(int size, bool enabled);

}  // namespace MkData
