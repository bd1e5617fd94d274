// The textured quad an upright blended frame is drawn as, and where such quads take one texel a
// pixel, remembered for a pass of many frames: working it out costs about as much as blending a
// small frame.
#pragma once

#include <cstdint>

#include "platform/d3d_device.h"
#include "platform/rasterizer.h"
#include "platform/surface.h"

namespace Gfx {

class TSprite;

struct QuadVertex {
    float x, y, u, v;
};

// The quad of a blended frame of s on source drawn upright at (x, y), cut to visible, and its filter.
uint32_t UprightQuad(const TSprite& s, const Platform::Surface& source, int x, int y, const Platform::TRect& visible,
                     QuadVertex (&q)[4]);
void ToVertices(const QuadVertex (&q)[4], Platform::TLVertex (&v)[4]);

// What Platform::OneTexelAPixelMapping answers for the quads UprightQuad makes, drawn into one
// target within one viewport at one pixel centre. The answer depends only on the size, layout and
// scale of the frame's texture, the texel offset, the pixel centre, the visible part relative to
// the frame's place and how the target and viewport cut it: it is remembered by those (a few
// hundred answers a thread, kept from one pass to the next) and moved to each place it is asked for.
class TUprightMappings {
public:
    // Until Reset, every answer is false.
    void Reset(const Platform::Surface& target, const Platform::TRect& viewport, float pixelCenter);

    // For s drawn at (x, y) from texture, cut to visible (within the frame, not empty): true and
    // the mapping when the rasteriser takes one texel a pixel; filter is the quad's either way.
    bool Find(const TSprite& s, const Platform::Surface& texture, int x, int y, const Platform::TRect& visible,
              Platform::TexelMapping& out, uint32_t& filter) const;
    // The same worked out afresh, as the rasteriser's set-up does it.
    bool Work(const TSprite& s, const Platform::Surface& texture, int x, int y, const Platform::TRect& visible,
              Platform::TexelMapping& out, uint32_t& filter) const;

private:
    const Platform::Surface* target_ = nullptr;
    Platform::TRect viewport_{}, clip_{};
    float pixelCenter_ = 0.5f;
    bool remembers_ = false;  // a pixel centre and target for which the answer moves with the frame
};

}  // namespace Gfx
