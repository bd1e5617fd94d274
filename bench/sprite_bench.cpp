// Software drawing of a screen's worth of typical map sprites into the 800x600 back buffer, set
// against a warm copy of the frame in the same run (frame_baseline.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/gfx_encode.h"
#include "engine/sprite.h"
#include "frame_baseline.h"
#include "platform/bitmap.h"

namespace {

using Gfx::TSprite;

constexpr int ScreenW = 800, ScreenH = 600;
constexpr uint16_t Key = 0xF81F;

// shadowed: a mask that halves a band of the transparent pixels below the figure's middle.
std::unique_ptr<TSprite> MakeSprite(int encoding, int bits, int blend, int w, int h, bool keyed,
                                    bool shadowed = false) {
    auto s = std::make_unique<TSprite>(0);
    s->EncodingWord = uint16_t(encoding);
    s->FormatWord = uint16_t(bits | blend << 8);
    s->Width = int16_t(w);
    s->Height = int16_t(h);
    s->ColorKey = keyed ? Key : Gfx::NoColorKey;
    if (shadowed) s->ShadowKey = 0;
    std::vector<uint8_t> px, dark;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = x - w / 2, dy = y - h / 2;
            bool inside = dx * dx + dy * dy < (w / 2) * (h / 2);
            if (blend) {
                uint8_t a = inside ? uint8_t(255 - (dx * dx + dy * dy) * 255 / ((w / 2) * (h / 2))) : 0;
                px.insert(px.end(), {uint8_t(a / 2), uint8_t(a / 3), a, a});
            } else {
                uint16_t v = keyed && !inside ? Key : uint16_t(0x4208 + ((x / 4 + y / 4) & 3) * 0x0841);
                px.push_back(uint8_t(v));
                px.push_back(uint8_t(v >> 8));
            }
            dark.push_back(!inside && y > h / 2 && dx > -w / 3 && dx < w / 3);
        }
    s->Frames.push_back(Gfx::EncodeFrame(*s, px.data(), shadowed ? dark.data() : nullptr));
    return s;
}

struct Scene {
    std::unique_ptr<TSprite> tile = MakeSprite(Gfx::encRaw, 16, 0, 40, 40, true);
    std::unique_ptr<TSprite> figure = MakeSprite(Gfx::encByteRun, 16, 0, 48, 48, true);
    std::unique_ptr<TSprite> glow = MakeSprite(Gfx::encRaw, 32, 0x80, 48, 48, false);

    // 20 x 15 keyed cells, 60 run-encoded figures and 20 blended glows, some at the screen edges.
    void Draw(Platform::Bitmap& screen) const {
        for (int j = 0; j < 15; ++j)
            for (int i = 0; i < 20; ++i) tile->DrawToBitmap(screen, 0, i * 40, j * 40, nullptr);
        for (int k = 0; k < 60; ++k) figure->DrawToBitmap(screen, 0, (k * 137) % 820 - 20, (k * 71) % 620 - 20, nullptr);
        for (int k = 0; k < 20; ++k) glow->DrawToBitmap(screen, 0, (k * 211) % 800, (k * 97) % 560, nullptr);
    }
};

void BM_MemcpyFrame(benchmark::State& state) {
    BenchSupport::FrameCopy copy;
    for (auto _ : state) copy.Copy();
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawMapFrame(benchmark::State& state) {
    Scene scene;
    Platform::Bitmap screen(ScreenW, ScreenH);
    BenchSupport::AgainstFrameCopy(state, [&] {
        scene.Draw(screen);
        benchmark::DoNotOptimize(screen.Bits());
    });
}
BENCHMARK(BM_DrawMapFrame)->Unit(benchmark::kMicrosecond);

// The map's figures: keyed word-run frames with shadow masks, most drawn whole, some cut by the
// screen's edges.
void BM_DrawWordRunFigures(benchmark::State& state) {
    const std::unique_ptr<TSprite> figure = MakeSprite(Gfx::encWordRun, 16, 0, 48, 48, true, true);
    Platform::Bitmap screen(ScreenW, ScreenH);
    BenchSupport::AgainstFrameCopy(state, [&] {
        for (int k = 0; k < 200; ++k)
            figure->DrawToBitmap(screen, 0, (k * 137) % 820 - 20, (k * 71) % 620 - 20, nullptr);
        benchmark::DoNotOptimize(screen.Bits());
    });
}
BENCHMARK(BM_DrawWordRunFigures)->Unit(benchmark::kMicrosecond);

}  // namespace
