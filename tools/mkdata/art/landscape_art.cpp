/*
 * Paints a landscape of sky, clouds, three ranges of hills and a strip of ground on one canvas.
 * The work goes from back to front and each stage paints over the one before, so the stages can't
 * be reordered. The scenery picks only the colours, while the shapes come from noise, with a
 * different offset added to the seed for clouds, each range and the ground.
 */
#include "landscape_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"

namespace MkData {

namespace {

struct Palette {
    // skyLow serves twice: as the sky's colour at the horizon and as the haze mixed into the
    // hills.
    uint32_t skyTop, skyLow, cloud, far, mid, near, ground;
};

Palette PaletteOf(Scenery s) {
    switch (s) {
        case Scenery::Forest: return {0xFF5A7EB0, 0xFFC4D4DC, 0xFFF4F2EC, 0xFF7A8CA0, 0xFF3E5A3A, 0xFF2A4226, 0xFF38502A};
        case Scenery::Snow: return {0xFF6C8CB8, 0xFFDCE4EC, 0xFFFFFFFF, 0xFFB4C0D0, 0xFFD8E0EA, 0xFFC8D2DE, 0xFFE8EEF4};
        case Scenery::Dusk: return {0xFF2C3058, 0xFFE0906C, 0xFFF0B890, 0xFF5A4A66, 0xFF3E3848, 0xFF2A2630, 0xFF30302A};
        default: return {0xFF4C78B4, 0xFFCCDCE4, 0xFFFAF8F0, 0xFF8496A8, 0xFF5A7E40, 0xFF4A6C30, 0xFF5C8236};
    }
}

// Height of a ridge line at x: a few octaves of noise between low and high (fractions of h).
float Ridge(float x, float scale, float low, float high, uint32_t seed) {
    // Rows count downwards, so low is the highest the ridge can climb in the picture. Between 0.36
    // and 0.56, noise of 0.5 gives 0.46, which is row 92 of 200.
    return low + (high - low) * FractalNoise(x, 0.5f, scale, 5, seed);
}

}  // namespace

Canvas PaintLandscape(int w, int h, Scenery scenery, uint32_t seed) {
    const Palette p = PaletteOf(scenery);
    Canvas c(w, h);
    const float horizon = float(h) * 0.58f;
    for (int y = 0; y < h; ++y) {
        float t = std::min(1.0f, float(y) / horizon);
        // Squaring t holds the top colour longer: halfway to the horizon only a quarter of the low
        // colour is mixed in.
        uint32_t sky = MixColor(p.skyTop, p.skyLow, t * t);
        for (int x = 0; x < w; ++x) c.At(x, y) = sky;
    }
    // Clouds: soft noise bands lit from the upper left, worked out at half size.
    const int cw = w / 2 + 2, ch = int(horizon) / 2 + 2;
    std::vector<float> cover(size_t(cw) * ch), lit(size_t(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            float px = float(x * 2), py = float(y * 2);
            float n = FractalNoise(px * 0.6f, py * 1.6f, 160, 5, seed + 1);
            // Clouds are thickest at 0.3 of the way to the horizon and gone by about 0.75, since 1
            // / 2.2 is about 0.45.
            float band = 1 - std::abs(py / horizon - 0.3f) * 2.2f;
            cover[size_t(y) * cw + x] = std::clamp((n - 0.52f) * 4.0f, 0.0f, 1.0f) * std::clamp(band, 0.0f, 1.0f);
            float m = FractalNoise((px - 6) * 0.6f, (py - 6) * 1.6f, 160, 4, seed + 1);
            lit[size_t(y) * cw + x] = std::clamp((m - n) * 6 + 0.5f, 0.0f, 1.0f);
        }
    auto half = [&](const std::vector<float>& f, int x, int y) {
        float fx = float(x) / 2, fy = float(y) / 2;
        int ix = std::min(int(fx), cw - 2), iy = std::min(int(fy), ch - 2);
        float tx = fx - float(ix), ty = fy - float(iy);
        // p0 points at the upper left of four neighbouring cells, and p0[cw] is the cell below it.
        const float* p0 = &f[size_t(iy) * cw + ix];
        return (p0[0] * (1 - tx) + p0[1] * tx) * (1 - ty) + (p0[cw] * (1 - tx) + p0[cw + 1] * tx) * ty;
    };
    for (int y = 0; y < int(horizon); ++y)
        for (int x = 0; x < w; ++x) {
            float k = half(cover, x, y);
            if (k <= 0) continue;
            uint32_t cloud = ScaleColor(p.cloud, 0.82f + 0.25f * half(lit, x, y));
            c.At(x, y) = MixColor(c.Get(x, y), cloud, k * 0.9f);
        }
    // Layers of land from far to near, each darker and more textured; each pixel is worked out
    // for the nearest layer that covers it only.
    struct Layer {
        uint32_t color;
        float scale, low, high, haze, grain;
    } layers[] = {{p.far, 220, 0.36f, 0.56f, 0.45f, 0.05f},
                  {p.mid, 140, 0.52f, 0.66f, 0.18f, 0.12f},
                  {p.near, 90, 0.64f, 0.76f, 0.0f, 0.2f}};
    for (int x = 0; x < w; ++x) {
        float tops[3], slopes[3];
        for (int i = 0; i < 3; ++i) {
            const Layer& l = layers[i];
            uint32_t ls = seed + 11 + uint32_t(i);
            tops[i] = Ridge(float(x), l.scale, l.low, l.high, ls) * float(h);
            // Measured over 6 pixels as a fraction of h. A ridge climbing to the right gives a
            // negative slope, which raises the light further down.
            slopes[i] = Ridge(float(x + 3), l.scale, l.low, l.high, ls) - Ridge(float(x - 3), l.scale, l.low, l.high, ls);
        }
        for (int y = std::max(0, int(tops[0])); y < h; ++y) {
            // The nearest range is tested first, so it wins wherever ranges overlap.
            int i = float(y) >= tops[2] ? 2 : float(y) >= tops[1] ? 1 : 0;
            const Layer& l = layers[i];
            float depth = (float(y) - tops[i]) / float(h);
            float n = FractalNoise(float(x), float(y) * 1.8f, 18, 3, seed + 111 + uint32_t(i));
            // Lit on the left flanks of the ridge, shaded on the right.
            float light = 1.0f - slopes[i] * 18 + l.grain * (n - 0.5f) - depth * 0.6f;
            uint32_t col = ScaleColor(l.color, std::clamp(light, 0.55f, 1.3f));
            // Haze is strongest at the ridge line and thins with depth: the far range has 0.45
            // there and 0.27 at a depth of 0.1.
            c.At(x, y) = MixColor(col, p.skyLow, l.haze * (1 - depth * 4));
        }
    }
    // Foreground ground with a little grass texture.
    const float groundTop = float(h) * 0.8f;
    for (int y = int(groundTop); y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The noise moves the border by up to 3 percent of h. Pixels above it keep the hills
            // painted before.
            float edge = groundTop + (FractalNoise(float(x), 0, 60, 4, seed + 30) - 0.5f) * float(h) * 0.06f;
            if (float(y) < edge) continue;
            // Squeezing x and stretching y turns the noise into upright streaks, like blades of
            // grass.
            float n = FractalNoise(float(x) * 1.5f, float(y) * 0.5f, 6, 3, seed + 31);
            c.At(x, y) = ScaleColor(p.ground, 0.75f + 0.4f * n + 0.15f * (float(y) - edge) / float(h));
        }
    return c;
}

}  // namespace MkData
