// Uploading 32-bit ARGB pixels into textures and surfaces of any uncompressed format.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"
#include "platform/surface.h"

namespace Gfx {

namespace {

struct Channel {
    uint32_t mask;
    int shift;  // lowest set bit
    int loss;   // 8 - width of the mask
};

Channel ChannelOf(uint32_t mask) {
    if (mask == 0) return {0, 0, 8};
    int low = __builtin_ctz(mask), high = 31 - __builtin_clz(mask);
    return {mask, low, 8 - (high - low + 1)};
}

inline uint32_t RotateRight(uint32_t v, int r) {
    r &= 31;
    return r ? (v >> r) | (v << (32 - r)) : v;
}

}  // namespace

void UploadARGB(Platform::Surface& target, const uint32_t* pixels, int width, int height) {
    using namespace Platform;
    SurfaceDesc desc;
    target.GetSurfaceDesc(desc);
    Surface* written = &target;
    SurfacePtr staging;
    if (desc.pixelFormat.flags & PF_FOURCC) {
        // Compressed targets get the pixels through a 32-bit staging surface and a blit.
        const PixelFormat* argb = nullptr;
        std::vector<PixelFormat> formats;
        if (D3DFrame::D3DFramework) formats = D3DFrame::D3DFramework->CurrentTextureFormats();
        for (const PixelFormat& f : formats)
            if (!argb && f.rgbBitCount == 32 && (f.flags & PF_ALPHAPIXELS)) argb = &f;
        if (!argb) throw EGraphicsError("32 ARGB format not found!");
        SurfaceCaps caps;
        caps.caps = SCAPS_SYSTEMMEMORY | SCAPS_OFFSCREENPLAIN;
        staging = Surface::Create(int(desc.width), int(desc.height), *argb, caps);
        written = staging.get();
    }
    SurfaceDesc locked;
    if (Failed(written->Lock(nullptr, locked, LOCK_WAIT))) throw Platform::Exception("Surface lock failed.");
    const PixelFormat& f = locked.pixelFormat;
    const Channel r = ChannelOf(f.rMask), g = ChannelOf(f.gMask), b = ChannelOf(f.bMask), a = ChannelOf(f.aMask);
    const int bytes = int(f.rgbBitCount / 8);
    // Never more than the surface holds.
    const int w = std::min<int>(width, int(locked.width)), h = std::min<int>(height, int(locked.height));
    uint8_t* base = static_cast<uint8_t*>(locked.surface);
    for (uint32_t y = 0; y < locked.height; ++y) {
        uint8_t* row = base + size_t(y) * size_t(locked.pitch);
        std::memset(row, 0, size_t(locked.width) * size_t(bytes));
        if (int(y) >= h) continue;
        const uint32_t* src = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < w; ++x) {
            uint32_t v = src[x], out;
            if (bytes == 4) {
                // The top (8 - loss) bits of each byte go to the mask's position.
                out = (RotateRight(v, 16 + r.loss - r.shift) & r.mask) | (RotateRight(v, 8 + g.loss - g.shift) & g.mask) |
                      (RotateRight(v, b.loss - b.shift) & b.mask) | (RotateRight(v, 24 + a.loss - a.shift) & a.mask);
            } else {
                out = ((((v >> 16) & 0xFF) >> r.loss) << r.shift & r.mask) + ((((v >> 8) & 0xFF) >> g.loss) << g.shift & g.mask) +
                      (((v & 0xFF) >> b.loss) << b.shift & b.mask) + ((((v >> 24) & 0xFF) >> a.loss) << a.shift & a.mask);
            }
            std::memcpy(row + size_t(x) * size_t(bytes), &out, size_t(bytes));
        }
    }
    written->Unlock();
    if (staging) target.Blt(nullptr, staging.get(), nullptr, BLT_WAIT, nullptr);
}

}  // namespace Gfx
