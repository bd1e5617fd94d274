/*
 * Draws solid rectangles with the surface's colour-fill blit, after cutting them to the surface
 * and the optional clip. Framing is built from four such fills, so it gets the same clipping and
 * colour conversion.
 */
#include "engine/rect_draw.h"

#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"

namespace Gfx {

void FillSurfaceRect(Platform::Surface* surface, int x, int y, int width, int height, uint32_t color,
                     const Platform::TRect* clip) {
    if (!surface || width < 1 || height < 1) return;
    if (!DisplayIs565) color = RGB565To555(color);
    // Bars and frames are a few pixels each: the surface's own bounds, not a filled-in description.
    Platform::TRect r = Platform::IntersectRect(Platform::TRect{x, y, x + width, y + height}, surface->Bounds());
    // Cutting can leave nothing, for instance when the clip lies elsewhere, so the emptiness test
    // comes after both cuts.
    if (clip) r = Platform::IntersectRect(r, *clip);
    if (r.IsEmpty()) return;
    Platform::BltFx fx;
    fx.fillColor = color;
    surface->Blt(&r, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
}

void FrameSurfaceRect(Platform::Surface* surface, int x, int y, int width, int height, uint32_t color,
                      const Platform::TRect* clip) {
    FillSurfaceRect(surface, x, y, width, 1, color, clip);
    // Bounds exclude the far side: y 5 with height 10 puts this edge on row 14.
    FillSurfaceRect(surface, x, y + height - 1, width, 1, color, clip);
    FillSurfaceRect(surface, x, y, 1, height, color, clip);
    FillSurfaceRect(surface, x + width - 1, y, 1, height, color, clip);
}

}  // namespace Gfx
