/*
 * Turns integer lattice points into repeatable pseudo-random values and blends them into smooth
 * noise. FractalNoise calls ValueNoise once per octave, and ValueNoise mixes four Corner hashes
 * with weights eased by Smooth. HashPoint and LatticeValue give single unblended values from a
 * separate, stronger hash, so they do not match the noise at the same point.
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

float LatticeValue(int x, int y, uint32_t seed) { return float(HashPoint(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }

namespace {

// Brings v into 0..period-1 for negative input too: with period 4, -1 % 4 is -1, which becomes 3.
inline int Wrap(int v, int period) {
    if (period <= 0) return v;
    v %= period;
    return v < 0 ? v + period : v;
}

// The slope is zero at t = 0 and t = 1, so neighbouring cells join without a crease.
inline float Smooth(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The lattice hash of ValueNoise, cheaper than HashPoint: noise needs no more mixing than this.
inline float Corner(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = (x * 0x27D4EB2Du) ^ (y * 0x165667B1u) ^ seed;
    h = (h ^ (h >> 15)) * 0x85EBCA6Bu;
    h ^= h >> 13;
    return float(h & 0xFFFFFF) * (1.0f / float(0xFFFFFF));
}

}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int period) {
    int ix = int(x), iy = int(y);
    // The cast truncates towards zero, so negative fractions need one less: -0.25 gives cell -1
    // with offset 0.75.
    ix -= x < float(ix);
    iy -= y < float(iy);
    float tx = Smooth(x - float(ix)), ty = Smooth(y - float(iy));
    int x0 = ix, x1 = ix + 1, y0 = iy, y1 = iy + 1;
    // Both corners wrap, so with period 4 the last cell blends columns 3 and 0.
    if (period > 0) x0 = Wrap(x0, period), x1 = Wrap(x1, period), y0 = Wrap(y0, period), y1 = Wrap(y1, period);
    const uint32_t s = seed * 0x9E3779B9u;
    float a = Corner(uint32_t(x0), uint32_t(y0), s), b = Corner(uint32_t(x1), uint32_t(y0), s);
    float c = Corner(uint32_t(x0), uint32_t(y1), s), d = Corner(uint32_t(x1), uint32_t(y1), s);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float FractalNoise(float x, float y, float scale, int octaves, uint32_t seed, int period) {
    float sum = 0, weight = 1, total = 0;
    float step = scale;
    for (int o = 0; o < octaves; ++o) {
        // The period in lattice steps of this octave: the texture's period over the step.
        int p = period > 0 ? std::max(1, int(float(period) / step + 0.5f)) : 0;
        float inv = 1.0f / step;
        sum += ValueNoise(x * inv, y * inv, seed + uint32_t(o) * 7919u, p) * weight;
        total += weight;
        weight *= 0.5f;
        step *= 0.5f;
        if (step < 0.5f) break;
    }
    // Dividing by the summed weights keeps the result in 0..1 even after an early break; octaves
    // must be at least 1.
    return sum / total;
}

}  // namespace MkData
