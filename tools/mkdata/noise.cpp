/*
 * Repeatable noise built from a hash instead of stored random numbers. Lattice points get hashed
 * values, ValueNoise blends the four around a point, and FractalNoise sums ever finer layers of
 * that. A positive period makes the pattern repeat.
 */
#include "noise.h"

#include <algorithm>
#include <cmath>

namespace MkData {

uint32_t HashPoint(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
float LatticeValue(int x, int y, uint32_t seed) { return float(HashPoint(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }

namespace {
int Wrap(int v, int period) {
    if (period <= 0) return v;
    v %= period;
    // The remainder keeps the sign of v: with period 8, -1 stays -1 and becomes 7 here.
    return v < 0 ? v + period : v;
}
float Smooth(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = Smooth(x - fx), ty = Smooth(y - fy);
    int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period), y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    float a = LatticeValue(x0, y0, seed), b = LatticeValue(x1, y0, seed);
    float c = LatticeValue(x0, y1, seed), d = LatticeValue(x1, y1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float FractalNoise(float x, float y, float scale, int octaves, uint32_t seed, int period) {
    float sum = 0, weight = 1, total = 0;
    float step = scale;
    for (int o = 0; o < octaves; ++o) {
        // The period in lattice steps of this octave: the texture's period over the step.
        int p = period > 0 ? std::max(1, int(std::lround(float(period) / step))) : 0;
        sum += ValueNoise(x / step, y / step, seed + uint32_t(o) * 7919u, p) * weight;
        total += weight;
        weight *= 0.5f;
        step *= 0.5f;
        if (step < 0.5f) break;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the result within 0 to 1. At
    // least one octave is needed, or this is 0 / 0.
    return sum / total;
}

}  // namespace MkData
