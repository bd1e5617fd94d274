/*
 * Builds the colour functions that a solid model's material asks for the look of a surface point.
 * Each builder returns a closure that holds copies of its parameters, so it stays valid after the
 * call and changes nothing between points. The closure picks coordinates along the surface, cuts
 * them into cells or feeds them to noise, and turns the result into a brightness factor for the
 * base colour.
 */
#include "surface_textures.h"

#include <cmath>

#include "noise.h"

namespace MkData {

namespace {
// The two coordinates along a wall: across it (horizontal) and up.
void WallCoordinates(const Vec3& p, const Vec3& n, float& u, float& v) {
    // A wall facing mainly east or west runs along y, so y is its horizontal coordinate; other
    // walls use x.
    u = std::abs(n.x) > std::abs(n.y) ? p.y : p.x;
    v = p.z;
}
float Noise3(const Vec3& p, float scale, uint32_t seed) {
    // Height is mixed into both coordinates by different amounts, because the noise takes only
    // two; without it a wall would show the same value all the way up.
    return FractalNoise(p.x + p.z * 0.61f, p.y - p.z * 0.37f, scale, 3, seed);
}
}  // namespace

SurfaceColor StoneBlocks(uint32_t stone, float course, float length, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float u, v;
        WallCoordinates(p, n, u, v);
        // On a nearly level face z hardly changes and the whole top would fall into one course, so
        // the blocks are laid out over x and y instead.
        if (std::abs(n.z) > 0.7f) {
            u = p.x;
            v = p.y;
        }
        // Rounding down, not towards zero, keeps blocks the same size below the origin: v = -1
        // with course 5 gives row -1 and fv 0.8.
        int row = int(std::floor(v / course));
        float shift = (row & 1) ? length / 2 : 0;
        int col = int(std::floor((u + shift) / length));
        float fu = (u + shift) / length - float(col), fv = v / course - float(row);
        float block = LatticeValue(col, row, seed);
        uint32_t c = ScaleColor(stone, 0.86f + 0.26f * block + 0.1f * (Noise3(p, 2.5f, seed) - 0.5f));
        // Dividing by the block's size keeps the joints 1.1 pixels wide at any size; for a course
        // of 5 that is fv below 0.22.
        bool mortar = fv < 1.1f / course || fu < 1.1f / length;
        return mortar ? ScaleColor(stone, 0.62f) : c;
    };
}

SurfaceColor RoughStone(uint32_t stone, float grain, uint32_t seed) {
    return [=](const Vec3& p, const Vec3&) {
        float f = Noise3(p, grain, seed);
        float crack = Noise3(p, grain * 0.5f, seed + 1);
        uint32_t c = ScaleColor(stone, 0.78f + 0.44f * f);
        // Cracks run where the second noise passes close to 0.5, which makes thin lines instead of
        // patches.
        return std::abs(crack - 0.5f) < 0.025f ? ScaleColor(stone, 0.6f) : c;
    };
}

SurfaceColor RoofTiles(uint32_t tile, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float along = std::abs(n.x) > std::abs(n.y) ? p.y : p.x;
        float up = p.z;
        // Rows are counted by height, not along the slope, so tiles look longer on a flatter roof.
        int row = int(std::floor(up / 3.0f));
        float shift = (row & 1) ? 2.0f : 0.0f;
        int col = int(std::floor((along + shift) / 4.0f));
        float fv = up / 3.0f - float(row), fu = (along + shift) / 4.0f - float(col);
        float var = LatticeValue(col, row, seed);
        // Each tile is darker at its lower edge, where it overlaps the next row.
        float f = 0.8f + 0.25f * fv + 0.14f * var;
        if (fu < 0.18f) f *= 0.82f;
        return ScaleColor(tile, f);
    };
}

SurfaceColor Thatch(uint32_t straw, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float along = std::abs(n.x) > std::abs(n.y) ? p.y : p.x;
        // The noise is sampled quickly along the wall and slowly with height, which stretches it
        // into upright streaks.
        float streak = ValueNoise(along * 1.1f, p.z * 0.15f, seed);
        float bands = std::fmod(std::abs(p.z), 4.0f) < 0.7f ? 0.85f : 1.0f;
        return ScaleColor(straw, (0.78f + 0.36f * streak) * bands);
    };
}

SurfaceColor Planks(uint32_t wood, float width, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float u, v;
        WallCoordinates(p, n, u, v);
        int board = int(std::floor(u / width));
        float fu = u / width - float(board);
        float grain = ValueNoise(u * 2.0f, v * 0.2f, seed);
        float f = 0.85f + 0.2f * LatticeValue(board, 0, seed) + 0.12f * (grain - 0.5f);
        if (fu < 0.2f) f *= 0.65f;
        return ScaleColor(wood, f);
    };
}

SurfaceColor Foliage(uint32_t leaf, float clump, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float f = Noise3(p, clump, seed);
        float fine = Noise3(p, clump * 0.3f, seed + 5);
        // Clumps catch the light on top, hollows between them stay dark.
        float tone = 0.62f + 0.62f * f + 0.22f * (fine - 0.5f) + 0.12f * n.z;
        uint32_t c = ScaleColor(leaf, tone);
        if (fine > 0.72f) c = MixColor(c, 0xFFD8E070, 0.18f);
        return c;
    };
}

SurfaceColor Bark(uint32_t wood, uint32_t seed) {
    return [=](const Vec3& p, const Vec3&) {
        // The angle is taken about the model's z axis, so the furrows go evenly round a trunk that
        // stands at the origin.
        float angle = std::atan2(p.y, p.x);
        float furrow = ValueNoise(angle * 5.0f, p.z * 0.25f, seed);
        return ScaleColor(wood, 0.7f + 0.45f * furrow);
    };
}

SurfaceColor TimberFrame(uint32_t plaster, uint32_t timber, uint32_t seed) {
    return [=](const Vec3& p, const Vec3& n) {
        float u, v;
        WallCoordinates(p, n, u, v);
        // std::fmod keeps the sign of its input, so 1000 is added to keep the remainder positive
        // down to -1000: u = -3 gives 997 and a bay position of 7.
        float bay = std::fmod(u + 1000.0f, 10.0f), storey = std::fmod(v + 1000.0f, 9.0f);
        bool beam = bay < 1.4f || storey < 1.4f;
        // A brace across every other bay.
        float du = bay / 10.0f, dv = storey / 9.0f;
        bool brace = (int(std::floor((u + 1000.0f) / 10.0f)) & 1) && std::abs(du - dv) < 0.13f;
        if (beam || brace) return ScaleColor(timber, 0.9f + 0.2f * ValueNoise(u, v, seed));
        return ScaleColor(plaster, 0.92f + 0.12f * ValueNoise(u * 0.5f, v * 0.5f, seed + 1));
    };
}

SurfaceColor Mottled(uint32_t color, float scale, float amount, uint32_t seed) {
    // Noise of 0.5 leaves the colour as it is; 0.75 with amount 0.12 gives a factor of 1.06.
    return [=](const Vec3& p, const Vec3&) { return ScaleColor(color, 1.0f + amount * (2 * Noise3(p, scale, seed) - 1)); };
}

}  // namespace MkData
