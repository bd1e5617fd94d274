// The ground picture of a map: textured ground kinds that blend into one another along ragged
// borders, the relief of the height layer lit from the same side as every sprite (with the shadows
// that ridges cast), water with its shores, and roads and rivers over it all. The picture is one
// function of the map pixel, so the tiles cut from it join without seams.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "noise.h"
#include "raster.h"
#include "ground_art.h"
#include "sample_art.h"
#include "sample_pictures.h"
#include "solid_render.h"

namespace MkData::Art {

namespace {

constexpr int kCell = 40;
constexpr int kTile = 160;
constexpr int kKinds = 10;
constexpr int kPeriod = 256;     // the ground textures repeat after this many pixels
constexpr int kGrid = 4;         // pixels between the points of the coarse fields
constexpr float kRise = 3.0f;    // pixels of relief per unit of height

// One ground kind's texture, repeating every kPeriod pixels.
using Texture = std::vector<uint32_t>;

float Noise(float x, float y, float scale, int octaves, uint32_t seed) {
    return FractalNoise(x, y, scale, octaves, seed, kPeriod);
}

// A small dot pattern: one feature per cell of the given size, placed by the hash.
bool Speck(int x, int y, int size, uint32_t seed, float chance, float radius, uint32_t& hash) {
    int cx = x / size, cy = y / size;
    hash = HashPoint(cx, cy, seed);
    if (float(hash & 0xFFFF) / 65535.0f > chance) return false;
    float px = float(cx * size) + float((hash >> 16) & 0xFF) / 255.0f * float(size);
    float py = float(cy * size) + float((hash >> 24) & 0xFF) / 255.0f * float(size);
    float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
    return dx * dx + dy * dy < radius * radius;
}

uint32_t GroundTexel(int kind, int x, int y, uint32_t seed) {
    const float fx = float(x), fy = float(y);
    uint32_t h = 0;
    switch (kind) {
        case grGrass:
        case grMeadow: {
            float n = Noise(fx, fy, 32, 4, seed + 1), fine = Noise(fx, fy, 4, 2, seed + 2);
            // Blades: short strokes leaning one way, lighter at the tips.
            float blade = ValueNoise(fx * 0.9f + fy * 0.35f, fy * 0.22f, seed + 3, 0);
            uint32_t c = MixColor(0xFF4C7A2A, 0xFF78A23C, n);
            c = ScaleColor(c, 0.86f + 0.22f * fine + (blade > 0.7f ? 0.12f : 0.0f) - (blade < 0.2f ? 0.1f : 0.0f));
            if (kind == grMeadow) {
                static const uint32_t petals[4] = {0xFFF0E070, 0xFFF2F0E8, 0xFFD078B8, 0xFF90A8E8};
                if (Speck(x, y, 10, seed + 4, 0.22f, 1.0f, h)) c = MixColor(c, petals[(h >> 8) & 3], 0.55f);
            } else if (Speck(x, y, 9, seed + 5, 0.2f, 1.0f, h)) {
                c = ScaleColor(c, 1.18f);
            }
            return c;
        }
        case grForest: {
            float n = Noise(fx, fy, 24, 4, seed + 6), fine = Noise(fx, fy, 3, 2, seed + 7);
            uint32_t c = MixColor(0xFF2E4420, 0xFF4E5A2A, n);
            c = ScaleColor(c, 0.8f + 0.35f * fine);
            if (Speck(x, y, 6, seed + 8, 0.35f, 1.4f, h)) c = MixColor(c, 0xFF7A5A30, 0.6f);  // needles, cones
            return c;
        }
        case grDirt: {
            float n = Noise(fx, fy, 20, 4, seed + 9), fine = Noise(fx, fy, 3, 2, seed + 10);
            uint32_t c = MixColor(0xFF7A5C3A, 0xFF9C7A50, n);
            c = ScaleColor(c, 0.85f + 0.3f * fine);
            if (Speck(x, y, 8, seed + 11, 0.4f, 1.6f, h)) c = ((h >> 9) & 1) ? ScaleColor(c, 1.3f) : ScaleColor(c, 0.7f);
            return c;
        }
        case grSand: {
            float n = Noise(fx, fy, 28, 3, seed + 12);
            float ripple = std::sin((fx * 0.35f + fy * 0.9f + 6 * Noise(fx, fy, 40, 2, seed + 13)) * 1.2f);
            uint32_t c = MixColor(0xFFC8AE74, 0xFFE0CC94, n);
            return ScaleColor(c, 0.94f + 0.06f * ripple + 0.08f * (Noise(fx, fy, 3, 1, seed + 14) - 0.5f));
        }
        case grSnow: {
            float n = Noise(fx, fy, 40, 3, seed + 15), fine = Noise(fx, fy, 6, 2, seed + 16);
            uint32_t c = MixColor(0xFFE2E8F0, 0xFFF4F6F8, n);
            c = ScaleColor(c, 0.97f + 0.04f * fine);
            if (Speck(x, y, 11, seed + 17, 0.15f, 0.8f, h)) c = 0xFFFFFFFF;
            return c;
        }
        case grRock: {
            // Weathered slabs: large stones with soft joints, lighter and darker by turns, and
            // grey-green lichen here and there.
            const int size = 32;
            float warpX = (Noise(fx, fy, 24, 3, seed + 18) - 0.5f) * 26, warpY = (Noise(fx, fy, 24, 3, seed + 19) - 0.5f) * 26;
            float wx = fx + warpX, wy = fy + warpY;
            int cx = int(std::floor(wx / size)), cy = int(std::floor(wy / size));
            float best = 1e9f, second = 1e9f;
            uint32_t slab = 0;
            const int cells = kPeriod / size + 1;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int gx = cx + i, gy = cy + j;
                    uint32_t k = HashPoint(((gx % cells) + cells) % cells, ((gy % cells) + cells) % cells, seed + 20);
                    float px = float(gx * size) + (0.15f + 0.7f * float(k & 0xFF) / 255.0f) * size;
                    float py = float(gy * size) + (0.15f + 0.7f * float((k >> 8) & 0xFF) / 255.0f) * size;
                    float d = std::hypot(wx - px, wy - py);
                    if (d < best) second = best, best = d, slab = k;
                    else if (d < second) second = d;
                }
            float n = Noise(fx, fy, 12, 3, seed + 21), fine = Noise(fx, fy, 3, 2, seed + 22);
            uint32_t c = MixColor(0xFF726A60, 0xFF9C968C, 0.3f + 0.4f * float((slab >> 16) & 0xFF) / 255.0f + 0.3f * (n - 0.5f));
            c = ScaleColor(c, 0.92f + 0.14f * fine);
            // Joints only in places: the rock is whole elsewhere.
            float joint = second - best, open = Noise(fx, fy, 30, 2, seed + 24);
            if (open > 0.45f) {
                if (joint < 1.3f) c = ScaleColor(c, 0.78f + 0.16f * joint);
                else if (joint < 2.6f) c = ScaleColor(c, 1.05f);  // the lit lip of a slab
            }
            if (Speck(x, y, 5, seed + 25, 0.3f, 1.1f, h)) c = ScaleColor(c, ((h >> 9) & 1) ? 1.18f : 0.8f);  // grit
            if (Speck(x, y, 7, seed + 23, 0.25f, 1.5f, h)) c = MixColor(c, 0xFF8A9A6A, 0.45f);
            return c;
        }
        case grShallows:
        case grWater: {
            float n = Noise(fx, fy, 48, 3, seed + 21);
            uint32_t c = kind == grWater ? MixColor(0xFF1C4674, 0xFF2A5C8C, n) : MixColor(0xFF3C7886, 0xFF54908E, n);
            // Short wavelets catching the sky here and there.
            float ridge = 1 - std::abs(2 * Noise(fx * 0.5f, fy * 1.6f, 10, 2, seed + 22) - 1);
            float patch = Noise(fx, fy, 40, 2, seed + 23);
            if (ridge > 0.9f && patch > 0.5f) c = MixColor(c, 0xFFC8E0EC, (ridge - 0.9f) * 4.5f);
            return c;
        }
        case grPaving: {
            // Cobbles: jittered cells, each a rounded stone with a dark joint.
            const int size = 7;
            int cx = x / size, cy = y / size;
            float best = 1e9f, second = 1e9f;
            uint32_t stone = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    uint32_t k = HashPoint(((cx + i) % (kPeriod / size) + kPeriod / size) % (kPeriod / size),
                                           ((cy + j) % (kPeriod / size) + kPeriod / size) % (kPeriod / size), seed + 23);
                    float px = float((cx + i) * size) + (0.2f + 0.6f * float(k & 0xFF) / 255.0f) * size;
                    float py = float((cy + j) * size) + (0.2f + 0.6f * float((k >> 8) & 0xFF) / 255.0f) * size;
                    float d = std::hypot(fx + 0.5f - px, fy + 0.5f - py);
                    if (d < best) {
                        second = best, best = d, stone = k;
                    } else if (d < second) {
                        second = d;
                    }
                }
            uint32_t c = MixColor(0xFF8A8278, 0xFFB0A898, float((stone >> 16) & 0xFF) / 255.0f);
            float edge = second - best;
            if (edge < 1.2f) return ScaleColor(c, 0.55f);
            return ScaleColor(c, 0.9f + 0.12f * std::min(1.0f, edge / 4));
        }
    }
    return 0xFFFF00FF;
}

// The ground textures, made once; maps differ by where they start in them.
const std::array<Texture, kKinds>& Textures() {
    static const std::array<Texture, kKinds> textures = [] {
        std::array<Texture, kKinds> t;
        for (int k = 0; k < kKinds; ++k) {
            t[size_t(k)].resize(size_t(kPeriod) * kPeriod);
            for (int y = 0; y < kPeriod; ++y)
                for (int x = 0; x < kPeriod; ++x) t[size_t(k)][size_t(y) * kPeriod + x] = GroundTexel(k, x, y, 131);
        }
        return t;
    }();
    return textures;
}

// Catmull-Rom weights of the four neighbours around t in [0, 1).
std::array<float, 4> CubicWeights(float t) {
    float t2 = t * t, t3 = t2 * t;
    return {(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2, (t3 - t2) / 2};
}

// The fields of the whole map on a coarse grid, shared by its tiles.
struct GroundFields {
    const GroundPlan& plan;
    int gw, gh;                   // grid points across and down
    std::vector<float> height;    // relief in pixels
    std::vector<float> light;     // 0..about 1.3: the shading of the relief, shadows included
    std::vector<float> slope;     // steepness 0.. (1 = 45 degrees)
    std::vector<float> warpX, warpY, tint;

    explicit GroundFields(const GroundPlan& p) : plan(p) {
        gw = p.width * kCell / kGrid + 1;
        gh = p.height * kCell / kGrid + 1;
        const size_t n = size_t(gw) * gh;
        height.resize(n), light.resize(n), slope.resize(n), warpX.resize(n), warpY.resize(n), tint.resize(n);
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                float x = float(gx * kGrid), y = float(gy * kGrid);
                size_t at = size_t(gy) * gw + gx;
                height[at] = CellHeight(x, y) * kRise + (FractalNoise(x, y, 24, 3, p.seed + 40) - 0.5f) * 3.0f;
                warpX[at] = (FractalNoise(x, y, 36, 3, p.seed + 41) - 0.5f) * 26;
                warpY[at] = (FractalNoise(x, y, 36, 3, p.seed + 42) - 0.5f) * 26;
                tint[at] = FractalNoise(x, y, 200, 3, p.seed + 43);
            }
        const Vec3 sun = LightDirection();
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                auto hAt = [&](int x, int y) {
                    return height[size_t(std::clamp(y, 0, gh - 1)) * gw + std::clamp(x, 0, gw - 1)];
                };
                float dx = (hAt(gx + 1, gy) - hAt(gx - 1, gy)) / (2 * kGrid);
                float dy = (hAt(gx, gy + 1) - hAt(gx, gy - 1)) / (2 * kGrid);
                Vec3 normal = Normalize({-dx, -dy, 1});
                size_t at = size_t(gy) * gw + gx;
                slope[at] = std::sqrt(dx * dx + dy * dy);
                // Flat ground gets exactly 1, so that the ground's own colours hold there.
                float flat = Dot({0, 0, 1}, sun);
                float diffuse = Dot(normal, sun) / flat;
                // Hollows a little darker than crests.
                float around = (hAt(gx - 3, gy) + hAt(gx + 3, gy) + hAt(gx, gy - 3) + hAt(gx, gy + 3)) / 4;
                float hollow = std::clamp((around - hAt(gx, gy)) * 0.04f, -0.12f, 0.12f);
                light[at] = std::clamp(1.0f + 0.8f * (diffuse - 1) - hollow, 0.55f, 1.35f) * Shadowed(gx, gy, ShadowDirection());
            }
    }

    // The plan's height, smoothed between cell centres.
    float CellHeight(float x, float y) const {
        float cx = x / kCell - 0.5f, cy = y / kCell - 0.5f;
        int ix = int(std::floor(cx)), iy = int(std::floor(cy));
        auto wx = CubicWeights(cx - float(ix)), wy = CubicWeights(cy - float(iy));
        float sum = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                int c = std::clamp(ix - 1 + i, 0, plan.width - 1), r = std::clamp(iy - 1 + j, 0, plan.height - 1);
                sum += wx[size_t(i)] * wy[size_t(j)] * float(plan.heights[size_t(r) * plan.width + c]);
            }
        return sum;
    }

    // 1 in the open, less where higher ground lies between the point and the light.
    float Shadowed(int gx, int gy, Vec3 sun) const {
        const float stepXY = float(kGrid);
        const float rise = sun.z / std::sqrt(sun.x * sun.x + sun.y * sun.y) * stepXY;
        const float ux = sun.x / std::sqrt(sun.x * sun.x + sun.y * sun.y), uy = sun.y / std::sqrt(sun.x * sun.x + sun.y * sun.y);
        float h = height[size_t(gy) * gw + gx];
        float x = float(gx), y = float(gy);
        for (int s = 1; s <= 40; ++s) {
            x += ux, y += uy, h += rise;
            int ix = int(std::lround(x)), iy = int(std::lround(y));
            if (ix < 0 || iy < 0 || ix >= gw || iy >= gh) break;
            float over = height[size_t(iy) * gw + ix] - h;
            if (over > 0) return std::max(0.8f, 1.0f - over * 0.03f);
        }
        return 1.0f;
    }

    // A coarse field at a map pixel, bilinear between grid points.
    float At(const std::vector<float>& f, float x, float y) const {
        float gx = std::clamp(x / kGrid, 0.0f, float(gw - 1)), gy = std::clamp(y / kGrid, 0.0f, float(gh - 1));
        int ix = std::min(int(gx), gw - 2), iy = std::min(int(gy), gh - 2);
        float tx = gx - float(ix), ty = gy - float(iy);
        const float* p = &f[size_t(iy) * gw + ix];
        float top = p[0] + (p[1] - p[0]) * tx, bottom = p[gw] + (p[gw + 1] - p[gw]) * tx;
        return top + (bottom - top) * ty;
    }
};

// Weights of the ground kinds at a map pixel: the kinds of the cells around it, spread by a
// smooth kernel over borders that the warp makes ragged, then sharpened so that the borders stay
// narrow.
void KindWeights(const GroundFields& f, float x, float y, float (&w)[kKinds]) {
    const GroundPlan& p = f.plan;
    float wx = x + f.At(f.warpX, x, y), wy = y + f.At(f.warpY, x, y);
    float cx = wx / kCell - 0.5f, cy = wy / kCell - 0.5f;
    int ix = int(std::lround(cx)), iy = int(std::lround(cy));
    float tx = cx - float(ix), ty = cy - float(iy);
    // Quadratic B-spline weights of the cells at -1, 0, +1.
    const float bx[3] = {0.5f * (0.5f - tx) * (0.5f - tx), 0.75f - tx * tx, 0.5f * (0.5f + tx) * (0.5f + tx)};
    const float by[3] = {0.5f * (0.5f - ty) * (0.5f - ty), 0.75f - ty * ty, 0.5f * (0.5f + ty) * (0.5f + ty)};
    std::fill(std::begin(w), std::end(w), 0.0f);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            int c = std::clamp(ix - 1 + i, 0, p.width - 1), r = std::clamp(iy - 1 + j, 0, p.height - 1);
            int kind = std::min<int>(p.ground[size_t(r) * p.width + c], kKinds - 1);
            w[kind] += bx[i] * by[j];
        }
}

// Land kinds sharpened among themselves.
void Sharpen(float (&w)[kKinds]) {
    float total = 0;
    for (int k = 0; k < kKinds; ++k) {
        if (k == grWater || k == grShallows) continue;
        total += w[k] = w[k] * w[k] * w[k] * w[k];
    }
    if (total > 0)
        for (int k = 0; k < kKinds; ++k)
            if (k != grWater && k != grShallows) w[k] /= total;
}

struct LineSegment {
    float x0, y0, x1, y1, half;
    bool river;
};

std::vector<LineSegment> Segments(const GroundPlan& p) {
    std::vector<LineSegment> out;
    for (const GroundLine& l : p.lines)
        for (size_t i = 1; i < l.points.size(); ++i)
            out.push_back({float(l.points[i - 1].first), float(l.points[i - 1].second), float(l.points[i].first),
                           float(l.points[i].second), float(l.width) / 2, l.river});
    return out;
}

// The colour of one map pixel.
uint32_t GroundPixel(const GroundFields& f, const std::array<Texture, kKinds>& tex, const std::vector<LineSegment>& lines,
                     int x, int y) {
    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    float w[kKinds];
    KindWeights(f, fx, fy, w);
    const uint32_t shift = f.plan.seed * 0x9E3779B9u;
    const size_t texel = size_t((uint32_t(y) + (shift >> 8)) % kPeriod) * kPeriod + size_t((uint32_t(x) + shift) % kPeriod);
    // Water lies flat behind a shore line; the land under and around it takes the relief's light.
    const float wet = w[grWater] + w[grShallows];
    const float deep = wet > 0 ? w[grWater] / wet : 0;
    Sharpen(w);
    float r = 0, g = 0, b = 0, landTotal = 0;
    for (int k = 0; k < kKinds; ++k) {
        if (k == grWater || k == grShallows || w[k] < 0.002f) continue;
        uint32_t c = tex[size_t(k)][texel];
        r += w[k] * float(Red(c)), g += w[k] * float(Green(c)), b += w[k] * float(Blue(c));
        landTotal += w[k];
    }
    uint32_t c = landTotal > 0 ? Rgb(int(r / landTotal), int(g / landTotal), int(b / landTotal)) : tex[grSand][texel];
    // Steep slopes show bare rock, whatever lies on them.
    float slope = f.At(f.slope, fx, fy);
    float rock = std::clamp((slope - 0.32f) * 3.0f, 0.0f, 0.85f);
    if (rock > 0) c = MixColor(c, tex[grRock][texel], rock);
    // Large patches of lighter and darker ground break up wide fields.
    float tint = f.At(f.tint, fx, fy);
    c = ScaleColor(c, 0.95f + 0.1f * tint);
    float light = f.At(f.light, fx, fy);
    if (wet > 0.25f) {
        float shore = wet + (FractalNoise(fx, fy, 9, 2, f.plan.seed + 44) - 0.5f) * 0.22f;
        float edge = std::clamp((shore - 0.5f) * 14 + 0.5f, 0.0f, 1.0f);
        if (edge < 1) c = ScaleColor(c, 1 - 0.35f * std::clamp((shore - 0.32f) * 6, 0.0f, 1.0f));  // wet ground
        if (edge > 0) {
            uint32_t water = MixColor(tex[grShallows][texel], tex[grWater][texel], std::clamp(deep * 1.4f - 0.2f, 0.0f, 1.0f));
            // Deeper away from the shore.
            water = ScaleColor(water, 1.08f - 0.2f * std::clamp((shore - 0.5f) * 2, 0.0f, 1.0f));
            float foam = std::clamp(1 - std::abs(shore - 0.56f) * 22, 0.0f, 1.0f);
            water = MixColor(water, 0xFFE4EEF0, foam * 0.7f);
            c = MixColor(c, water, edge);
            light = light * (1 - edge) + (0.96f + 0.04f * light) * edge;
        }
    }

    // Roads and rivers over the ground.
    for (const LineSegment& s : lines) {
        float reach = s.half + 6;
        if (fx < std::min(s.x0, s.x1) - reach || fx > std::max(s.x0, s.x1) + reach ||
            fy < std::min(s.y0, s.y1) - reach || fy > std::max(s.y0, s.y1) + reach)
            continue;
        float wobble = (FractalNoise(fx, fy, 14, 2, f.plan.seed + 50) - 0.5f) * 5;
        float d = SegmentDistance(fx, fy, s.x0, s.y0, s.x1, s.y1) + wobble;
        if (d > s.half + 3) continue;
        if (s.river) {
            if (d < s.half) {
                uint32_t deep = tex[grWater][texel];
                float depth = 1 - d / s.half;
                c = MixColor(tex[grShallows][texel], deep, std::min(1.0f, depth * 1.6f));
                light = 1.0f;
            } else {
                c = ScaleColor(c, 0.7f);  // the wet bank
            }
        } else {
            uint32_t road = tex[grDirt][texel];
            if (d < s.half) {
                // Two ruts along the middle.
                float across = std::abs(d - s.half * 0.45f);
                road = across < 1.2f ? ScaleColor(road, 0.78f) : ScaleColor(road, 1.05f);
                c = MixColor(c, road, std::clamp(s.half - d, 0.0f, 1.0f));
            } else {
                c = ScaleColor(c, 0.9f);  // trodden edge
            }
        }
    }
    // Shade is cool, light is warm.
    c = ScaleColor(c, light);
    if (light < 1) c = MixColor(c, 0xFF203458, (1 - light) * 0.25f);
    return c;
}

void CheckPlan(const GroundPlan& p) {
    if (p.width <= 0 || p.height <= 0 || p.width % 4 || p.height % 4)
        throw std::invalid_argument("the ground needs a size in multiples of 4 cells");
    const size_t cells = size_t(p.width) * p.height;
    if (p.ground.size() != cells || p.heights.size() != cells)
        throw std::invalid_argument("the ground needs a kind and a height for every cell");
}

std::unique_ptr<Gfx::TSprite> OpaqueSprite(Canvas c) {
    DitherFor565(c);
    auto s = MakeSprite(0, {c}, 0, 0, false, Gfx::encRaw);
    s->ColorKey = Gfx::NoColorKey;
    return s;
}

}  // namespace

Canvas GroundPicture(const GroundPlan& plan, int x0, int y0, int w, int h) {
    CheckPlan(plan);
    GroundFields fields(plan);
    const auto& textures = Textures();
    const auto lines = Segments(plan);
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.At(x, y) = GroundPixel(fields, textures, lines, std::max(0, x0 + x), std::max(0, y0 + y));
    return c;
}

std::vector<std::unique_ptr<Gfx::TSprite>> BackgroundTiles(const GroundPlan& plan) {
    CheckPlan(plan);
    GroundFields fields(plan);
    const auto& textures = Textures();
    const auto lines = Segments(plan);
    std::vector<std::unique_ptr<Gfx::TSprite>> tiles;
    for (int ty = 0; ty < plan.height / 4; ++ty)
        for (int tx = 0; tx < plan.width / 4; ++tx) {
            Canvas c(kTile, kTile);
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    c.At(x, y) = GroundPixel(fields, textures, lines, tx * kTile + x, ty * kTile + y);
            auto tile = OpaqueSprite(std::move(c));
            tile->ID = ty * (plan.width / 4) + tx + 1;
            tiles.push_back(std::move(tile));
        }
    return tiles;
}

std::unique_ptr<Gfx::TSprite> GroundThumbnail(const GroundPlan& plan, int w, int h) {
    CheckPlan(plan);
    GroundFields fields(plan);
    const auto& textures = Textures();
    const auto lines = Segments(plan);
    const int mapW = plan.width * kCell, mapH = plan.height * kCell;
    // The whole map fitted into the picture, a dark frame where the proportions leave room.
    const float scale = std::min(float(w) / float(mapW), float(h) / float(mapH));
    const float offX = (float(w) - float(mapW) * scale) / 2, offY = (float(h) - float(mapH) * scale) / 2;
    Canvas c(w, h, 0xFF1A140E);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0;
            int n = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    float mx = (float(x) + 0.25f + 0.5f * float(i) - offX) / scale;
                    float my = (float(y) + 0.25f + 0.5f * float(j) - offY) / scale;
                    if (mx < 0 || my < 0 || mx >= float(mapW) || my >= float(mapH)) continue;
                    uint32_t p = GroundPixel(fields, textures, lines, int(mx), int(my));
                    r += float(Red(p)), g += float(Green(p)), b += float(Blue(p));
                    ++n;
                }
            if (n) c.At(x, y) = Rgb(int(r / n), int(g / n), int(b / n));
        }
    return OpaqueSprite(std::move(c));
}

}  // namespace MkData::Art
