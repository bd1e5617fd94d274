// The interface sprites drawn on the adventure map: selection corners, ground markers, the group
// badges, fog edges, camps and their unfolding, city flags, the minimap's panel and the mist
// overlay.
#pragma once

#include <vector>

#include "canvas.h"

namespace MkData {

// Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, size x size.
Canvas SelectionCorner(int corner, int size);
// The ring under a selected group in a player colour, frames of its turning highlight.
std::vector<Canvas> GroundMarker(int colour, int frames);
// Badges in five rows (player colours 0 .. 4) and three columns (one to three units).
Canvas BadgeSheet(int cellWidth, int cellHeight);
// The edge of the fog over one cell from the bits of its 3 x 3 neighbourhood that are clear (bit 4
// the cell itself); black for cells never seen, else the half shade of cells seen before. Tiles of
// neighbouring cells join along their edges.
Canvas FogEdge(int clearBits, bool black);
// A camp of variant 0 .. 4 (4: the den of beasts and the dead), and its unfolding: frames from the
// packed bundles to the camp. Hot spot at (hotX, hotY) of the canvas.
Canvas Camp(int variant, int& hotX, int& hotY);
std::vector<Canvas> CampUnfolding(int variant, int frames, int& hotX, int& hotY);
// A city's flag of type 0 .. 3 in a player colour, waving through its frames; the hot spot is the
// foot of its pole.
std::vector<Canvas> CityFlag(int type, int colour, int frames, int& hotX, int& hotY);
// The frame behind the minimap.
Canvas MinimapPanel(int w, int h);
// Drifting mist, drawn stretched over the view (alpha only where the mist is).
Canvas WeatherMist(int size);

}  // namespace MkData
