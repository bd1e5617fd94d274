/*
 * Paints a whole landscape from back to front: a sky gradient, clouds, three layers of hills and a
 * strip of ground, each pass painting over the last. The scenery chooses the colours and the seed
 * the shapes, so the same arguments give the same picture. Each pass shifts the seed by its own
 * offset, so that clouds, hills and grass do not share one pattern.
 */
#include "landscape_art.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace MkData {

namespace {

struct Palette {
    uint32_t skyTop, skyLow, cloud, far, mid, near, ground;
};

// The values fill Palette by position, so their order must follow its fields. Meadow has no case
// and takes the default.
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
    return low + (high - low) * FractalNoise(x, 0.5f, scale, 5, seed);
}

}  // namespace

Canvas PaintLandscape(int w, int h, Scenery scenery, uint32_t seed) {
    const Palette p = PaletteOf(scenery);
    Canvas c(w, h);
    const float horizon = float(h) * 0.58f;
    for (int y = 0; y < h; ++y) {
        float t = std::min(1.0f, float(y) / horizon);
        // Squaring t holds the top colour longer: with h = 600 the horizon is at 348, and row 174
        // has t = 0.5 but a mix of only 0.25.
        uint32_t sky = MixColor(p.skyTop, p.skyLow, t * t);
        for (int x = 0; x < w; ++x) c.At(x, y) = sky;
    }
    // Clouds: soft noise bands, lit from the upper left.
    for (int y = 0; y < int(horizon); ++y)
        for (int x = 0; x < w; ++x) {
            float n = FractalNoise(float(x) * 0.6f, float(y) * 1.6f, 160, 5, seed + 1);
            float band = 1 - std::abs(float(y) / horizon - 0.3f) * 2.2f;
            float cover = std::clamp((n - 0.52f) * 4.0f, 0.0f, 1.0f) * std::clamp(band, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // The same noise field read 6 pixels up and left; its difference from n gives the
            // cloud's slope, so seed and scales must match those of n.
            float lit = FractalNoise(float(x - 6) * 0.6f, float(y - 6) * 1.6f, 160, 5, seed + 1);
            uint32_t cloud = ScaleColor(p.cloud, 0.82f + 0.25f * std::clamp((lit - n) * 6 + 0.5f, 0.0f, 1.0f));
            c.At(x, y) = MixColor(c.Get(x, y), cloud, cover * 0.9f);
        }
    // Layers of land from far to near, each darker and more textured.
    struct Layer {
        uint32_t color;
        float scale, low, high, haze, grain;
    } layers[] = {{p.far, 220, 0.36f, 0.56f, 0.45f, 0.05f},
                  {p.mid, 140, 0.52f, 0.66f, 0.18f, 0.12f},
                  {p.near, 90, 0.64f, 0.76f, 0.0f, 0.2f}};
    uint32_t layerSeed = seed + 10;
    for (const Layer& l : layers) {
        ++layerSeed;
        for (int x = 0; x < w; ++x) {
            float top = Ridge(float(x), l.scale, l.low, l.high, layerSeed) * float(h);
            // Filling down to the bottom edge leaves no gap above the nearer layer painted next.
            for (int y = std::max(0, int(top)); y < h; ++y) {
                float depth = (float(y) - top) / float(h);
                float n = FractalNoise(float(x), float(y) * 1.8f, 18, 3, layerSeed + 100);
                // Lit on the left flanks of the ridge, shaded on the right.
                float slope = Ridge(float(x + 3), l.scale, l.low, l.high, layerSeed) - Ridge(float(x - 3), l.scale, l.low, l.high, layerSeed);
                // A positive slope means the ridge falls to the right, since y grows downwards; a
                // drop of 0.01 of h over the 6 pixels takes 0.18 off the light.
                float light = 1.0f - slope * 18 + l.grain * (n - 0.5f) - depth * 0.6f;
                uint32_t col = ScaleColor(l.color, std::clamp(light, 0.55f, 1.3f));
                col = MixColor(col, p.skyLow, l.haze * (1 - depth * 4));
                c.At(x, y) = col;
            }
        }
    }
    // Foreground ground with a little grass texture.
    const float groundTop = float(h) * 0.8f;
    for (int y = int(groundTop); y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float edge = groundTop + (FractalNoise(float(x), 0, 60, 4, seed + 30) - 0.5f) * float(h) * 0.06f;
            // With h = 600 the edge waves between 462 and 498. Rows from 480 down to it keep the
            // near hills, which start no lower than 456.
            if (float(y) < edge) continue;
            float n = FractalNoise(float(x) * 1.5f, float(y) * 0.5f, 6, 3, seed + 31);
            c.At(x, y) = ScaleColor(p.ground, 0.75f + 0.4f * n + 0.15f * (float(y) - edge) / float(h));
        }
    return c;
}

}  // namespace MkData
