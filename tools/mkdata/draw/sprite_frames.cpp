/*
 * Cuts a sprite's frames by one shared rectangle, so that a single hot spot stays right for all of
 * them, and multiplies colours by their alpha.
 */
#include "sprite_frames.h"

#include <algorithm>

namespace MkData {

SpriteFrames CropTogether(std::vector<Canvas> frames, int hotX, int hotY, int minAlpha) {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (const Canvas& c : frames) {
        int x, y, w, h;
        c.UsedArea(x, y, w, h, minAlpha);
        if (w == 0) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
    }
    SpriteFrames out;
    if (x1 < 0) {
        x0 = y0 = 0, x1 = y1 = 1;
    } else {
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        // Some frame was shown, so frames[0] exists; its size limits the cut for all of them,
        // which needs frames of one size.
        x1 = std::min(frames[0].Width(), x1 + 1), y1 = std::min(frames[0].Height(), y1 + 1);
    }
    for (const Canvas& c : frames) out.frames.push_back(c.Cropped(x0, y0, x1 - x0, y1 - y0));
    out.hotX = hotX - x0;
    out.hotY = hotY - y0;
    return out;
}

Canvas MultipliedByAlpha(Canvas c) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            uint32_t& p = c.At(x, y);
            const uint32_t a = p >> 24;
            // Adding 127 before dividing rounds to the nearest value: 100 at alpha 128 gives 12927
            // / 255 = 50.
            auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
            p = a << 24 | channel(16) | channel(8) | channel(0);
        }
    return c;
}

std::vector<Canvas> MultipliedByAlpha(std::vector<Canvas> frames) {
    for (Canvas& c : frames) c = MultipliedByAlpha(std::move(c));
    return frames;
}

}  // namespace MkData
