// Sprite records from a damaged archive: reading must fail cleanly or give a sprite that draws
// without touching memory outside its target, whole or clipped.
#include <cstdint>
#include <vector>

#include "engine/sprite.h"
#include "platform/stream.h"

namespace {

void DrawAround(const Gfx::TSprite& s) {
    const int bytes = s.IsBlended() ? 2 : s.BitsPerPixel() / 8;
    const int w = 48, h = 40;
    std::vector<uint8_t> area(size_t(w) * h * bytes, 0x5A);
    Platform::SurfaceDesc locked;
    locked.surface = area.data();
    locked.pitch = w * bytes;
    locked.width = w;
    locked.height = h;
    locked.pixelFormat.rgbBitCount = uint32_t(bytes * 8);
    const int places[][2] = {{0, 0}, {-7, -3}, {w - 5, h - 4}, {3, -20}};
    const int frames = s.FrameCount() < 4 ? s.FrameCount() + 1 : 4;
    for (int f = -1; f < frames; ++f)
        for (const auto& p : places) s.DrawToLockedSurface(locked, f, p[0], p[1], nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    Gfx::TSprite sprite;
    try {
        sprite.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    DrawAround(sprite);
    Platform::MemoryStream out;
    sprite.SaveToStream(out);
    return 0;
}
