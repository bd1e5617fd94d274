// Speed of the per-frame display paths, each measured against a warm copy of the 800x600 frame in
// the same run (frame_baseline.h): the counter "vs_memcpy" is how many such copies one operation
// costs.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/d3d_framework.h"
#include "frame_baseline.h"
#include "platform/window.h"

using namespace Platform;

namespace {

// Times three ways of filling an 800 x 600 frame: presenting it, blitting a colour-keyed sprite
// over it and drawing a blended textured quad. Each benchmark builds its own Display, which
// selects the headless backend before making the framework, prepares its surfaces, and hands only
// the drawing call to AgainstFrameCopy, so the pixel filling stays out of the ratio.
struct Display {
    Display() {
        SelectBackend(BackendKind::Headless);
        // The presenter only marks the pointer as used, so showing the frame adds no work of its
        // own. It is set outside this object, which is why the destructor has to clear it.
        SetFramePresenter([](const uint16_t* p, int, int, int, bool) { benchmark::DoNotOptimize(p); });
        framework = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "bench", 3, 800, 600, 16, nullptr);
        framework->SelectFullScreen(-1);
    }
    ~Display() { SetFramePresenter(nullptr); }
    std::unique_ptr<D3DFrame::TD3DFramework> framework;
};

void BM_PresentBackBuffer(benchmark::State& state) {
    Display d;
    BenchSupport::AgainstFrameCopy(state, [&] { d.framework->Present(); });
}
BENCHMARK(BM_PresentBackBuffer);

void BM_KeyedBlitFullScreen(benchmark::State& state) {
    Display d;
    SurfacePtr sprite = d.framework->CreateOffscreenSurface(800, 600);
    SurfaceDesc desc;
    sprite->Lock(nullptr, desc, LOCK_WAIT);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Every third 8 x 8 block along a row takes the key colour. The other values reach at
            // most 799 * 31 + 599 = 25368, below 0xF81F (63519), so none is transparent by
            // accident.
            const uint16_t v = (x / 8 + y / 8) % 3 == 0 ? 0xF81F : uint16_t(x * 31 + y);
            std::memcpy(static_cast<uint8_t*>(desc.surface) + y * desc.pitch + x * 2, &v, 2);
        }
    sprite->Unlock();
    ColorKey key{0xF81F, 0xF81F};
    sprite->SetColorKey(CKEY_SRCBLT, &key);
    SurfacePtr back = d.framework->GetBackBuffer();
    BenchSupport::AgainstFrameCopy(state,
                  [&] { back->Blt(nullptr, sprite.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr); });
}
BENCHMARK(BM_KeyedBlitFullScreen);

void BM_BlendedQuadFullScreen(benchmark::State& state) {
    Display d;
    SurfacePtr texture = d.framework->CreateTexture(800, 600, 0, &FormatA8R8G8B8);
    SurfaceDesc desc;
    texture->Lock(nullptr, desc, LOCK_WAIT);
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x) {
            // Alpha runs along the diagonals and wraps at 256: x = 300, y = 10 gives 310 & 0xFF =
            // 54.
            const uint32_t v = ((x + y) & 0xFF) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
            std::memcpy(static_cast<uint8_t*>(desc.surface) + y * desc.pitch + x * 4, &v, 4);
        }
    texture->Unlock();
    Device3DPtr device = d.framework->GetDevice();
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d.framework->SetTexture(texture, 0);
    TLVertex quad[4];
    const float xs[4] = {0, 800, 800, 0}, ys[4] = {0, 0, 600, 600};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        // Dividing by the texture's real size keeps one texel per pixel even if it is larger than
        // asked: with a width of 1024, u would end at 800 / 1024 = 0.78125.
        quad[i].u = xs[i] / float(texture->Width());
        quad[i].v = ys[i] / float(texture->Height());
    }
    BenchSupport::AgainstFrameCopy(state, [&] { device->DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, quad, 4, 0); });
}
BENCHMARK(BM_BlendedQuadFullScreen);

}  // namespace
