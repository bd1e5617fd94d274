// Text drawing in a font's cached colour (keyed blits) against any other colour (locked glyph
// rectangles), and the line breaking of a long text.
#include <benchmark/benchmark.h>

#include "engine/font.h"
#include "platform/surface.h"

namespace {

// Measures drawing one fixed line of text down an 800 x 600 surface, in the cached colour or
// another one, and wrapping a long text built from the same line. All the benchmarks share one
// synthetic font, which BenchFont fills on its first call. DrawText installs the surface factory
// before it creates the font's cache.
const char* const Line = "Nedostatok akcnych bodov! The quick brown fox jumps over the lazy dog 0123456789";

Gfx::TFont& BenchFont() {
    static Gfx::TFont font;
    if (font.Pixels.empty()) {
        Gfx::TFont& f = font;
        f.BitsPerPixel = 16;
        f.CellWidth = 10;
        f.CellHeight = 14;
        f.KeyColor = 0xF81F;
        for (auto& w : f.Widths) w = 8;
        f.Pixels.resize(size_t(f.CellWidth) * 256 * f.CellHeight * 2);
        // Two bytes per pixel, low byte first, in RGB565; pixels not set to 0 hold the key colour.
        for (size_t i = 0; i < f.Pixels.size(); i += 2) {
            uint16_t v = (i / 2) % 3 ? 0xF81F : 0;  // a third of the cell is ink
            f.Pixels[i] = uint8_t(v);
            f.Pixels[i + 1] = uint8_t(v >> 8);
        }
    }
    return font;
}

void DrawText(benchmark::State& state, bool cached) {
    auto& display = Gfx::FontDisplay();
    display.exists = true;
    display.createOffscreenSurface = [](int w, int h) { return Platform::Surface::Create(w, h, Platform::FormatRGB565); };
    Gfx::TFont& font = BenchFont();
    font.CreateCache(0, 0);
    auto surface = Platform::Surface::Create(800, 600, Platform::FormatRGB565);
    // Colour 0 is the one the cache was made for; any other value takes the locked path.
    const uint32_t colour = cached ? 0 : 0x1234;
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 20) font.DrawText(surface.get(), 0, nullptr, colour, Line, y);
        benchmark::ClobberMemory();
    }
    // Steps of 20 from y = 0 to 580 draw 30 lines, so the rate is in characters.
    state.SetItemsProcessed(state.iterations() * 30 * int64_t(std::string(Line).size()));
}

void BM_DrawTextCached(benchmark::State& state) { DrawText(state, true); }
void BM_DrawTextLocked(benchmark::State& state) { DrawText(state, false); }

void BM_WrapText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(Line) + " ";
    for (auto _ : state) benchmark::DoNotOptimize(BenchFont().WrapText(300, text));
}

}  // namespace

BENCHMARK(BM_DrawTextCached);
BENCHMARK(BM_DrawTextLocked);
BENCHMARK(BM_WrapText);
