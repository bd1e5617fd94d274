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

// A 32-bit target takes each channel as the pixel turned right by the channel's amount and
// masked; channels turned alike share one turn. r and l = (32 - r) mod 32 turn without a branch
// (r = 0 gives v | v).
struct Turn {
    uint32_t right, left, mask;
};

inline uint32_t Turned(uint32_t v, const Turn& t) { return ((v >> t.right) | (v << t.left)) & t.mask; }

// Source pixels are read as bytes, so that frame buffers of bytes upload without a copy.
inline uint32_t PixelAt(const uint8_t* src, int x) {
    uint32_t v;
    std::memcpy(&v, src + size_t(x) * 4, 4);
    return v;
}

template <int Turns>
void PackRow32(const uint8_t* src, uint8_t* row, int w, const Turn* turns) {
    for (int x = 0; x < w; ++x) {
        const uint32_t v = PixelAt(src, x);
        uint32_t out = Turned(v, turns[0]);
        if constexpr (Turns > 1) out |= Turned(v, turns[1]);
        if constexpr (Turns > 2) out |= Turned(v, turns[2]);
        if constexpr (Turns > 3) out |= Turned(v, turns[3]);
        std::memcpy(row + size_t(x) * 4, &out, 4);
    }
}

// Narrower targets take the top (8 - loss) bits of each byte to the mask's position.
inline uint32_t Packed(uint32_t v, const Channel& r, const Channel& g, const Channel& b, const Channel& a) {
    return ((((v >> 16) & 0xFF) >> r.loss) << r.shift & r.mask) + ((((v >> 8) & 0xFF) >> g.loss) << g.shift & g.mask) +
           (((v & 0xFF) >> b.loss) << b.shift & b.mask) + ((((v >> 24) & 0xFF) >> a.loss) << a.shift & a.mask);
}

template <int Bytes>
void PackRow(const uint8_t* src, uint8_t* row, int w, const Channel& r, const Channel& g, const Channel& b,
             const Channel& a) {
    for (int x = 0; x < w; ++x) {
        const uint32_t out = Packed(PixelAt(src, x), r, g, b, a);
        std::memcpy(row + size_t(x) * Bytes, &out, Bytes);
    }
}

}  // namespace

void UploadARGB(Platform::Surface& target, const uint32_t* pixels, int width, int height) {
    UploadARGB(target, reinterpret_cast<const uint8_t*>(pixels), width, height);
}

void UploadARGB(Platform::Surface& target, const uint8_t* pixels, int width, int height) {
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
    const int w = std::max(0, std::min<int>(width, int(locked.width))), h = std::min<int>(height, int(locked.height));
    Turn turns[4];
    int turnCount = 0;
    if (bytes == 4) {
        // The top (8 - loss) bits of each byte go to the mask's position.
        const std::pair<const Channel*, int> channels[4] = {{&r, 16}, {&g, 8}, {&b, 0}, {&a, 24}};
        for (const auto& [c, at] : channels) {
            if (c->mask == 0) continue;
            const uint32_t right = uint32_t(at + c->loss - c->shift) & 31;
            int k = 0;
            while (k < turnCount && turns[k].right != right) ++k;
            if (k == turnCount) turns[turnCount++] = {right, (32 - right) & 31, 0};
            turns[k].mask |= c->mask;
        }
    }
    const bool copies = turnCount == 1 && turns[0].right == 0 && turns[0].mask == 0xFFFFFFFFu;
    uint8_t* base = static_cast<uint8_t*>(locked.surface);
    const size_t rowBytes = size_t(locked.width) * size_t(bytes);
    for (uint32_t y = 0; y < locked.height; ++y) {
        uint8_t* row = base + size_t(y) * size_t(locked.pitch);
        // Only what the picture does not cover is cleared.
        if (int(y) >= h) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        const uint8_t* src = pixels + size_t(y) * size_t(width) * 4;
        if (copies)
            std::memcpy(row, src, size_t(w) * 4);
        else if (bytes == 4)
            switch (turnCount) {
                case 0: std::memset(row, 0, size_t(w) * 4); break;
                case 1: PackRow32<1>(src, row, w, turns); break;
                case 2: PackRow32<2>(src, row, w, turns); break;
                case 3: PackRow32<3>(src, row, w, turns); break;
                default: PackRow32<4>(src, row, w, turns); break;
            }
        else if (bytes == 2)
            PackRow<2>(src, row, w, r, g, b, a);
        else if (bytes == 3)
            PackRow<3>(src, row, w, r, g, b, a);
        else
            PackRow<1>(src, row, w, r, g, b, a);
        std::memset(row + size_t(w) * size_t(bytes), 0, rowBytes - size_t(w) * size_t(bytes));
    }
    written->Unlock();
    if (staging) target.Blt(nullptr, staging.get(), nullptr, BLT_WAIT, nullptr);
}

}  // namespace Gfx
