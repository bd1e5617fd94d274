// Painted landscapes for the full-screen pictures (briefing, loading, city screens, fight
// backgrounds): a sky with clouds, far mountains paled by the air, rolling hills and a foreground.
#pragma once

#include <cstdint>

#include "canvas.h"

namespace MkData {

enum class Scenery { Meadow, Forest, Snow, Dusk };

Canvas PaintLandscape(int w, int h, Scenery scenery, uint32_t seed);

}  // namespace MkData
