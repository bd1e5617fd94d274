// The software rasteriser behind the 3D device: convex triangle fans with pixel centres at +0.5,
// the top-left fill rule, affine texture coordinates, clamp addressing, point and bilinear
// filtering, and the blend factor pairs the game uses. On 16-bit targets blending follows the same
// per-channel rules as the software sprite drawing, so both paths give the same pixels.
#pragma once

#include <cstdint>

#include "platform/d3d_device.h"
#include "platform/surface.h"

namespace Platform {

struct RasterState {
    bool alphaBlend = false;
    uint32_t srcBlend = BLEND_ONE;
    uint32_t destBlend = BLEND_ZERO;
    uint32_t minFilter = TFILTER_POINT;
    uint32_t magFilter = TFILTER_POINT;
    float pixelCenter = 0.5f;
};

// Draws the fan (v[0], v[i], v[i + 1]) into target within clip. texture may be null (the diffuse
// colour is drawn then). Targets must be 16 or 32 bits per pixel.
HResult RasterizeTriangleFan(Surface& target, const TRect& clip, const TLVertex* v, int count,
                             const Surface* texture, const RasterState& state);

// Where a fan drawn by RasterizeTriangleFan takes one texel a pixel: an upright rectangle of
// unmodulated texels point sampled from a 32-bit ARGB texture at their own size, whose pixels
// (never empty) take the texels from (column, row) on, side by side in rows side by side. False
// for any other fan (and for one that draws nothing).
struct TexelMapping {
    TRect pixels;
    int column, row;
};
bool OneTexelAPixelMapping(const Surface& target, const TRect& clip, const TLVertex* v, int count,
                           const Surface& texture, const RasterState& st, TexelMapping& out);

// One channel of the blend, exposed for tests: source s and destination d in 0..255, alpha 0..255.
uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t alpha, uint32_t srcBlend, uint32_t destBlend);

}  // namespace Platform
