// Filled and framed rectangles on a surface, clipped to it and to an optional clip rectangle.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace Gfx {

// colour is RGB565; it is converted for a 555 display.
void FillSurfaceRect(Platform::Surface* surface, int x, int y, int width, int height, uint32_t color,
                     const Platform::TRect* clip);
// The four one-pixel edges of the rectangle.
void FrameSurfaceRect(Platform::Surface* surface, int x, int y, int width, int height, uint32_t color,
                      const Platform::TRect* clip);

}  // namespace Gfx
