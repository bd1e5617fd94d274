// The scenario's object sprite list: plants, rocks, buildings, towns and the animated doodles and
// one-shot animations, each cast from a solid model in the map's view.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "noise.h"
#include "raster.h"
#include "sample_art.h"
#include "sample_pictures.h"
#include "scenery_models.h"
#include "solid_render.h"
#include "sprite_frames.h"
#include "surface_textures.h"

namespace MkData::Art {

namespace {

// Models the map scenery as solids, renders it through one shared view and packs the pictures into
// a single sprite list record. Builder functions return a Model in ground coordinates, with the
// origin at the hot spot, +y towards the viewer and z up. Cast renders models and crops their
// frames together, Keyed turns the result into a colour-keyed sprite, and ObjectSpriteList
// collects the sprites in order. Towns carry flag positions beside their model, projected later
// with the same view, so picture and flags agree as long as both use DoodleView. Smoke and
// sparkles skip the models and are painted straight onto canvases.
constexpr float kPi = 3.14159265f;

Material Matt(uint32_t c) { return Material{c, 0, false, {}}; }
Material Textured(uint32_t c, SurfaceColor t) { return Material{c, 0, false, std::move(t)}; }
Material Glow(uint32_t c) { return Material{c, 0, true, {}}; }

// Palette shared by the scenery.
constexpr uint32_t kOakLeaf = 0xFF4F7C2C, kPineNeedle = 0xFF2E5836, kBirchLeaf = 0xFF86AC44;
constexpr uint32_t kTrunk = 0xFF6A4A2C, kBirchBark = 0xFFE6E2D4, kDeadWood = 0xFF7C6A58;
constexpr uint32_t kStone = 0xFF8E8C86, kDarkStone = 0xFF6E6A64, kSandstone = 0xFFB8A078;
constexpr uint32_t kWood = 0xFF8A6038, kPlaster = 0xFFDCCCA6, kTimber = 0xFF553621;
constexpr uint32_t kOpening = 0xFF1E1712;

// --- Plants ---------------------------------------------------------------------------------

void Trunk(Model& m, float height, float r0, float r1, uint32_t wood = kTrunk) {
    m.Cone({0, 0, 0}, {0, 0, height}, r0, r1, Textured(wood, Bark(wood)));
}

// The trunk ends at z 24, just inside the main leaf ball, whose lowest point is 36 - 13 = 23.
// Lowering the trunk or raising the crown by more than a unit depends on the two boughs and the
// lower balls to hide the gap.
Model OakTree(uint32_t seed) {
    Model m;
    Trunk(m, 24, 3.4f, 2.2f);
    m.Capsule({0, 0, 16}, {-7, 1, 25}, 1.4f, Textured(kTrunk, Bark(kTrunk)));
    m.Capsule({0, 0, 18}, {6, -1, 27}, 1.3f, Textured(kTrunk, Bark(kTrunk)));
    m.NewPart();
    Material leaf = Textured(kOakLeaf, Foliage(kOakLeaf, 4.5f, seed));
    // Rows are x, y, z and radius.
    const float blobs[][4] = {{0, 0, 36, 13}, {-9, 2, 30, 9.5f}, {9, -1, 31, 10}, {2, 7, 27, 8},
                              {-4, -5, 42, 9}, {5, 3, 43, 8.5f}, {-1, 4, 46, 6.5f}};
    for (const auto& b : blobs) m.Sphere({b[0], b[1], b[2]}, b[3], leaf);
    return m;
}

// Three stacked cones make the crown: at size 1 they span z 7-26, 18-37 and 29-50, so neighbours
// overlap by 8 units and the trunk never shows between them. The size scales heights and radii,
// but not the grain of the needles or the 0.1 tip.
Model PineTree(uint32_t seed, float size = 1.0f) {
    Model m;
    Trunk(m, 14 * size, 2.6f * size, 1.8f * size);
    m.NewPart();
    Material needles = Textured(kPineNeedle, Foliage(kPineNeedle, 3.0f, seed));
    m.Cone({0, 0, 7 * size}, {0, 0, 26 * size}, 12.5f * size, 4 * size, needles);
    m.Cone({0, 0, 18 * size}, {0, 0, 37 * size}, 10 * size, 3 * size, needles);
    m.Cone({0, 0, 29 * size}, {0, 0, 50 * size}, 7.5f * size, 0.1f, needles);
    return m;
}

Model BirchTree(uint32_t seed) {
    Model m;
    // White bark with dark marks.
    SurfaceColor bark = [](const Vec3& p, const Vec3&) {
        // The noise runs over the angle around the z axis and the height, so the marks wrap around
        // a trunk that stands at x = y = 0.
        float mark = ValueNoise(std::atan2(p.y, p.x) * 2.0f, p.z * 0.7f, 77);
        // Noise above 0.72 becomes a dark mark; the rest shades the white bark lightly, by a
        // factor of at most 0.9 + 0.072 = 0.972.
        return mark > 0.72f ? 0xFF2A2622 : ScaleColor(kBirchBark, 0.9f + 0.1f * mark);
    };
    m.Cone({0, 0, 0}, {0, 0, 34}, 2.2f, 1.3f, Textured(kBirchBark, bark));
    m.Capsule({0, 0, 22}, {-5, 1, 30}, 0.9f, Textured(kBirchBark, bark));
    m.NewPart();
    Material leaf = Textured(kBirchLeaf, Foliage(kBirchLeaf, 3.5f, seed));
    m.Ellipsoid({0, 0, 38}, {9, 8, 12}, leaf);
    m.Ellipsoid({-6, 2, 31}, {6, 6, 7}, leaf);
    m.Ellipsoid({5, 1, 33}, {6, 5, 8}, leaf);
    m.Ellipsoid({1, -2, 47}, {5, 5, 6}, leaf);
    return m;
}

Model DeadTree() {
    Model m;
    Material wood = Textured(kDeadWood, Bark(kDeadWood));
    m.Cone({0, 0, 0}, {0, 0, 30}, 3.4f, 1.2f, wood);
    // Rows are the start point and the end point of a branch. The third and fifth start on other
    // branches: (-6, 1, 20) lies about 60% along the first one, (5, -1, 24) close to the middle of
    // the second. Moving a parent branch means moving its twig too.
    const float branches[][6] = {{0, 0, 14, -10, 2, 24}, {0, 0, 18, 9, -1, 28}, {-6, 1, 20, -9, -2, 30},
                                 {0, 0, 24, 3, 3, 36},   {5, -1, 24, 10, 2, 33}};
    for (const auto& b : branches) m.Capsule({b[0], b[1], b[2]}, {b[3], b[4], b[5]}, 1.0f, wood);
    m.Capsule({0, 0, 1}, {-6, 3, 0}, 1.4f, wood);  // roots
    m.Capsule({0, 0, 1}, {5, 4, 0}, 1.3f, wood);
    return m;
}

Model Bush(uint32_t seed) {
    Model m;
    Material leaf = Textured(0xFF4A7430, Foliage(0xFF4A7430, 3.0f, seed));
    const float blobs[][4] = {{0, 0, 7, 8}, {-7, 2, 5, 6}, {7, 1, 5, 6.5f}, {2, 4, 4, 5.5f}, {-2, -3, 10, 5}};
    for (const auto& b : blobs) m.Sphere({b[0], b[1], b[2]}, b[3], leaf);
    m.NewPart();
    // The berries lie at y 4 to 7, the side turned to the viewer. The first is about 7.3 from the
    // centre of the main leaf ball of radius 8, so its own 1.2 lets it stick out by about half a
    // unit.
    const float berries[][3] = {{-4, 6, 8}, {3, 7, 6}, {6, 4, 10}, {-7, 5, 5}, {0, 5, 12}};
    for (const auto& b : berries) m.Sphere({b[0], b[1], b[2]}, 1.2f, Material{0xFFB02828, 0.5f, false, {}});
    return m;
}

Model Reeds() {
    Model m;
    // A clump at the water's edge: blades leaning out from its middle, a few brown heads.
    m.Ellipsoid({0, 0, 1}, {11, 6, 2}, Textured(0xFF3E5A26, Foliage(0xFF3E5A26, 2, 15)));
    const uint32_t greens[3] = {0xFF6E9A3A, 0xFF8AAE48, 0xFFB0A858};
    for (int i = 0; i < 26; ++i) {
        // The lattice value serves as a fixed random number: the blade index picks the row, the
        // second argument the property, so the clump is the same in each run. Reusing a property
        // number would tie two properties together.
        float x = (LatticeValue(i, 1, 5) - 0.5f) * 22, y = (LatticeValue(i, 2, 5) - 0.5f) * 10;
        float h = 10 + LatticeValue(i, 3, 5) * 10;
        // Blades lean away from the middle, by 0.35 of their x, with up to 2 units of scatter
        // either way: one at x = 10 leans between 1.5 and 5.5.
        float lean = x * 0.35f + (LatticeValue(i, 4, 5) - 0.5f) * 4;
        m.NewPart();
        m.Cone({x, y, 0}, {x + lean, y + 1, h}, 1.0f, 0.1f, Matt(greens[i % 3]));
        // Blades 0, 6, 12, 18 and 24 carry a head, set near the upper end and shifted by most of
        // the lean so that it stays on its blade.
        if (i % 6 == 0) m.Ellipsoid({x + lean * 0.8f, y + 0.8f, h * 0.85f}, {1.1f, 1.1f, 2.6f}, Matt(0xFF6A4424));
    }
    return m;
}

Model PineGrove() {
    Model m;
    const float at[][3] = {{-9, -8, 0.85f}, {10, -5, 0.95f}, {0, 6, 1.0f}};
    for (const auto& a : at) {
        // The seed comes from the tree's x. Adding 50 keeps it positive, since converting a
        // negative float to an unsigned integer is undefined: -9, 10 and 0 give the seeds 41, 60
        // and 50.
        Model p = PineTree(uint32_t(a[0] + 50), a[2]);
        // The tree is built at the origin and moved before it is merged; moving after the merge
        // would shift the whole grove.
        p.Move({a[0], a[1], 0});
        m.Add(p);
    }
    return m;
}

// --- Rocks ----------------------------------------------------------------------------------

Model Boulder() {
    Model m;
    Material rock = Textured(kStone, RoughStone(kStone, 5));
    m.Ellipsoid({0, 0, 6}, {12, 9, 8}, rock, 0.3f);
    m.Ellipsoid({-4, -2, 11}, {7, 6, 5}, rock, 0.8f);
    m.NewPart();
    m.Ellipsoid({11, 6, 2.5f}, {5, 4, 3.5f}, rock, 1.2f);
    return m;
}

Model Stones() {
    Model m;
    Material rock = Textured(kStone, RoughStone(kStone, 3, 11));
    for (int i = 0; i < 7; ++i) {
        float x = (LatticeValue(i, 7, 9) - 0.5f) * 28, y = (LatticeValue(i, 8, 9) - 0.5f) * 22;
        float r = 2.2f + LatticeValue(i, 9, 9) * 2.5f;
        m.NewPart();
        // The centre sits lower than the half height, so the stones look sunk in: with r = 3 the
        // centre is at 1.2, the half height is 2.1, and 0.9 lies below the ground.
        m.Ellipsoid({x, y, r * 0.4f}, {r * 1.3f, r, r * 0.7f}, rock, LatticeValue(i, 10, 9) * 3);
    }
    return m;
}

// A faceted rock standing on the ground: planes cut around a centre, their directions and
// distances drawn by the seed, so that no two rocks have the same facets.
void FacetedRock(Model& m, Vec3 base, Vec3 size, uint32_t seed, const Material& mat) {
    // The x and y of size are half widths, while z is the full height, hence the halving here and
    // in the formulas below.
    const Vec3 centre = base + Vec3{0, 0, size.z * 0.5f};
    // A plane is an outward normal n and a distance d that keeps the points with n * p <= d. The
    // first one is the ground: normal (0, 0, -1) with -base.z keeps z >= base.z, which gives the
    // rock a flat foot.
    std::vector<std::pair<Vec3, float>> planes{{{0, 0, -1}, -base.z}};
    for (int i = 0; i < 14; ++i) {
        // The elevation runs from -0.35 to 1.15 radians, so the facets mostly look upwards or
        // sideways and few undercut the rock.
        float a = LatticeValue(i, 1, seed) * 2 * kPi, up = LatticeValue(i, 2, seed) * 1.5f - 0.35f;
        Vec3 dir{std::cos(a) * std::cos(up), std::sin(a) * std::cos(up), std::sin(up)};
        // The support of an ellipsoid of the rock's size in that direction, pulled in a little.
        Vec3 n = Normalize({dir.x / size.x, dir.y / size.y, dir.z / (size.z * 0.5f)});
        // Distance from the centre to the ellipsoid's tangent plane with normal n. Straight up,
        // for a rock 50 high, it is sqrt(50 * 50 * 0.25) = 25, half the height.
        float reach = std::sqrt(n.x * n.x * size.x * size.x + n.y * n.y * size.y * size.y + n.z * n.z * size.z * size.z * 0.25f);
        // The plane is pulled in to between 0.78 and 0.98 of that reach, so it cuts a real facet
        // instead of just touching the ellipsoid. Dot(n, centre) turns the distance from the
        // centre into one from the origin.
        planes.push_back({n, Dot(n, centre) + reach * (0.78f + 0.2f * LatticeValue(i, 3, seed))});
    }
    m.Convex(planes, centre, std::max({size.x, size.y, size.z}) * 1.1f, mat);
}

Model Crag() {
    Model m;
    Material rock = Textured(0xFF847C72, RoughStone(0xFF847C72, 7, 21));
    // Rows are x, y, half width, half depth, height and seed number.
    const float rocks[][6] = {{-6, -6, 15, 12, 50, 1}, {12, -2, 11, 10, 34, 2}, {-22, 3, 9, 8, 22, 3},
                              {4, 9, 8, 6, 12, 4},     {24, 8, 6, 5, 9, 5}};
    for (const auto& r : rocks) {
        m.NewPart();
        FacetedRock(m, {r[0], r[1], 0}, {r[2], r[3], r[4]}, uint32_t(r[5]) * 31, rock);
    }
    return m;
}

// --- Buildings ------------------------------------------------------------------------------

// A window or door: a dark block set into a wall facing south (+y) at the wall's face y.
void Opening(Model& m, float x, float y, float z, float w, float h) {
    // x is the middle and z the lower edge of the opening. The block reaches 0.8 to both sides of
    // y, so it stands out of the wall instead of sharing its surface, where the two would compete
    // for the same pixels.
    m.Box({x, y, z + h / 2}, {w / 2, 0.8f, h / 2}, Matt(kOpening));
}

}  // namespace

// Builds walls, roof, door and window around the foot point at, with w, d and h as full sizes. The
// roof colour also chooses the covering: kStraw gives thatch, other colours give tiles.
void House(Model& m, Vec3 at, float w, float d, float h, uint32_t roof, bool timber, float turn, uint32_t seed) {
    m.NewPart();
    SurfaceColor walls = timber ? TimberFrame(kPlaster, kTimber, seed) : StoneBlocks(kSandstone, 4, 7, seed);
    m.Box(at + Vec3{0, 0, h / 2}, {w / 2, d / 2, h / 2}, Textured(kPlaster, walls), turn);
    m.NewPart();
    // The roof starts half a unit below the top of the walls, which closes the seam, and overhangs
    // them by 1.5 on each side. Its rise follows the depth: 16 deep gives 8.8.
    m.GableRoof(at + Vec3{0, 0, h - 0.5f}, {w / 2 + 1.5f, d / 2 + 1.5f, 0.5f}, d * 0.55f,
                Textured(roof, roof == kStraw ? Thatch(roof, seed) : RoofTiles(roof, seed)), turn);
    m.NewPart();
    Vec3 door = TurnZ({-w / 5, d / 2 + 0.2f, 0}, turn);
    // Opening takes no angle and makes blocks along the axes, so a turned house goes without door
    // and window rather than having them cut askew through its walls.
    if (std::abs(turn) < 0.01f) {
        Opening(m, at.x + door.x, at.y + door.y, at.z, 3.5f, 6);
        Opening(m, at.x + w / 5, at.y + d / 2 + 0.2f, at.z + h * 0.45f, 3, 3);
    }
}

void Chimney(Model& m, Vec3 at, float h) {
    m.NewPart();
    m.Box(at + Vec3{0, 0, h / 2}, {1.8f, 1.8f, h / 2}, Textured(kDarkStone, StoneBlocks(kDarkStone, 2, 3)));
}

// Builds a tapering tower with a cone roof and returns the tip of the roof, where a flag can
// stand. With r = 8 and h = 26 the tip is 26 + 12.8 = 38.8 above the foot.
Vec3 RoundTower(Model& m, Vec3 at, float r, float h, uint32_t roof, uint32_t seed) {
    m.NewPart();
    m.Cone(at, at + Vec3{0, 0, h}, r, r * 0.92f, Textured(kStone, StoneBlocks(kStone, 4, 6, seed)));
    m.NewPart();
    m.Cone(at + Vec3{0, 0, h - 0.5f}, at + Vec3{0, 0, h + r * 1.6f}, r * 1.25f, 0.1f,
           Textured(roof, RoofTiles(roof, seed)));
    m.NewPart();
    // At 0.55 of the height the wall has narrowed to about 0.956 r, so 0.95 r puts the window
    // right at its face. A different taper needs a different factor.
    Opening(m, at.x, at.y + r * 0.95f, at.z + h * 0.55f, 1.6f, 4);
    return at + Vec3{0, 0, h + r * 1.6f};
}

// Runs a wall between the foot points a and b, in any direction, and sets battlements on top. The
// corners are left open at both ends; TownWalls covers them with towers.
void Wall(Model& m, Vec3 a, Vec3 b, float h, float thick, uint32_t seed) {
    m.NewPart();
    Vec3 mid = (a + b) * 0.5f, along = b - a;
    float len = std::sqrt(Dot(along, along));
    float turn = std::atan2(along.y, along.x);  // the wall's x axis along a -> b
    Material stone = Textured(kStone, StoneBlocks(kStone, 3.5f, 6, seed));
    // Box's turn rotates its own x axis from east: TurnZ turns south towards east, so negate.
    m.Box(mid + Vec3{0, 0, h / 2}, {len / 2, thick / 2, h / 2}, stone, -turn);
    // Merlons 2.8 wide stand 5 apart and stop short of the end: a wall of 108 gets 21 of them. A
    // wall of length 4 or less gets none, so the division by len below is not reached for a wall
    // of zero length.
    for (float s = 2.5f; s < len - 1.5f; s += 5.0f) {
        Vec3 p = a + along * (s / len);
        m.Box(p + Vec3{0, 0, h + 1.5f}, {1.4f, thick / 2, 1.5f}, stone, -turn);
    }
}

namespace {

Model Watchtower() {
    Model m;
    Material stone = Textured(kStone, StoneBlocks(kStone, 4, 6, 31));
    m.Cone({0, 0, 0}, {0, 0, 46}, 12, 9.5f, stone);
    m.NewPart();
    m.Cone({0, 0, 45}, {0, 0, 51}, 12.5f, 12.5f, Textured(kWood, Planks(kWood, 3)));
    m.NewPart();
    m.Cone({0, 0, 50.5f}, {0, 0, 70}, 14.5f, 0.2f, Textured(kRoofSlate, RoofTiles(kRoofSlate, 32)));
    m.NewPart();
    // Both openings follow the taper of the tower, whose radius is 12 at the ground and about 10.4
    // at z 30. Changing the cone means moving them.
    Opening(m, 0, 11.7f, 0, 5, 9);
    Opening(m, 0, 10.4f, 30, 1.8f, 5);
    m.Box({0, 12.5f, 4.5f}, {3.2f, 0.4f, 4.5f}, Textured(kWood, Planks(kWood, 1.6f)));
    return m;
}

Model Shrine() {
    Model m;
    Material stone = Textured(0xFFC8C0B0, StoneBlocks(0xFFC8C0B0, 3, 6, 41));
    m.Box({0, 0, 2}, {15, 13, 2}, stone);
    m.Box({0, 0, 5}, {12, 10, 1.2f}, stone);
    for (float x : {-9.0f, 9.0f})
        for (float y : {-7.0f, 7.0f}) {
            m.NewPart();
            // The columns run from z 6 to 26, while the floor ends at 6.2 and the slab begins at
            // 25.5, so both ends are buried and no light shows between them.
            m.Cone({x, y, 6}, {x, y, 26}, 1.9f, 1.6f, Textured(0xFFD8D0C0, Mottled(0xFFD8D0C0, 3)));
        }
    m.NewPart();
    m.Box({0, 0, 27}, {12.5f, 10.5f, 1.5f}, stone);
    m.Pyramid({0, 0, 28.5f}, 13, 11, 12, Textured(kRoofSlate, RoofTiles(kRoofSlate, 42)));
    m.NewPart();
    // The crystal on its altar.
    m.Box({0, 0, 8}, {3, 3, 2}, stone);
    m.Ellipsoid({0, 0, 14}, {2.6f, 2.6f, 5}, Material{0xFF70C8F0, 0.9f, false, {}});
    return m;
}

Model Mine() {
    Model m;
    Material rock = Textured(0xFF7E766A, RoughStone(0xFF7E766A, 6, 51));
    m.Ellipsoid({0, -6, 4}, {22, 15, 20}, rock, 0.2f);
    m.Ellipsoid({-14, -2, 2}, {10, 9, 10}, rock, 0.9f);
    m.NewPart();
    // The timbered mouth of the shaft.
    Material timber = Textured(kWood, Planks(kWood, 2.5f));
    // The front of this block lies at y 10.5, ahead of the hill, which bulges to about y 9 here.
    // Further back the rock would swallow the dark mouth.
    m.Box({0, 8, 6}, {7, 2.5f, 6}, Matt(kOpening));
    m.Box({-7.5f, 9.5f, 7}, {1.3f, 1.3f, 7}, timber);
    m.Box({7.5f, 9.5f, 7}, {1.3f, 1.3f, 7}, timber);
    m.Box({0, 9.5f, 14.5f}, {9.5f, 1.6f, 1.3f}, timber);
    m.NewPart();
    // A cart of ore on its rails.
    m.Box({9, 16, 3.5f}, {4.5f, 3, 2.5f}, timber);
    m.Ellipsoid({9, 16, 6.5f}, {4, 2.6f, 2}, Material{0xFFC09038, 0.6f, false, {}});
    for (float x : {5.5f, 12.5f}) m.Cone({x, 13, 1.6f}, {x, 12.2f, 1.6f}, 1.6f, 1.6f, Matt(0xFF3A3430));
    return m;
}

Model Farmhouse() {
    Model m;
    House(m, {0, -2, 0}, 30, 18, 12, kStraw, true, 0, 61);
    // The chimney starts at z 14, inside the roof above the 12 high walls, and ends at 23, just
    // over the ridge at about 12 + 0.5 + 9.9 = 22.4.
    Chimney(m, {8, -5, 14}, 9);
    m.NewPart();
    // A haystack and a fence.
    m.Ellipsoid({-14, 12, 3}, {5, 4, 6}, Textured(kStraw, Thatch(kStraw, 62)));
    Material fence = Textured(kWood, Planks(kWood, 1));
    // Posts stand at x -4, 1, 6, 11 and 16. These steps are exact in a float, so the last post is
    // not lost to rounding; the rails run from -4.5 to 16.5 and cover them all.
    for (float x = -4; x <= 16; x += 5) m.Box({x, 13, 3}, {0.7f, 0.7f, 3}, fence);
    m.Box({6, 13, 4.5f}, {10.5f, 0.4f, 0.5f}, fence);
    m.Box({6, 13, 2}, {10.5f, 0.4f, 0.5f}, fence);
    return m;
}

Model Ruin() {
    Model m;
    Material stone = Textured(0xFF989082, StoneBlocks(0xFF989082, 3.5f, 6, 71));
    // Broken walls of a small keep, higher at the back.
    m.Box({0, -10, 10}, {14, 2.5f, 10}, stone);
    m.NewPart();
    m.Box({-13, -2, 7}, {2.5f, 9, 7}, stone);
    m.NewPart();
    m.Box({13, 0, 4}, {2.5f, 7, 4}, stone);
    m.NewPart();
    m.Box({-6, 9, 2.5f}, {6, 2.5f, 2.5f}, stone);
    m.NewPart();
    m.Cone({6, 8, 0}, {6, 8, 12}, 2.2f, 2.0f, Textured(0xFFC8C0B0, Mottled(0xFFC8C0B0)));
    m.NewPart();
    Material rubble = Textured(0xFF989082, RoughStone(0xFF989082, 3, 72));
    const float blocks[][4] = {{10, 12, 1.5f, 2.5f}, {16, 10, 1.2f, 2}, {-16, 10, 1.4f, 2.2f}, {2, 2, 1, 1.8f}};
    // The block's x is passed again as the last argument, which spares a column and still differs
    // from block to block.
    for (const auto& b : blocks) m.Ellipsoid({b[0], b[1], b[2]}, {b[3] * 1.3f, b[3], b[3] * 0.8f}, rubble, b[0]);
    m.NewPart();
    m.Ellipsoid({-2, -2, 1}, {8, 5, 1.5f}, Textured(0xFF5E7A34, Foliage(0xFF5E7A34, 2)));  // grass inside
    return m;
}

Model WindmillBody() {
    Model m;
    m.Cone({0, -2, 0}, {0, -2, 38}, 12, 8.5f, Textured(kPlaster, TimberFrame(kPlaster, kTimber, 81)));
    m.NewPart();
    m.Cone({0, -2, 37.5f}, {0, -2, 52}, 10.5f, 0.5f, Textured(kStraw, Thatch(kStraw, 82)));
    m.NewPart();
    Opening(m, 0, 9.4f, 0, 5, 8);
    Opening(m, 0, 8.0f, 24, 2.5f, 3.5f);
    return m;
}

Model WindmillSails(float angle) {
    Model m;
    // The hub touches the front of the cap, which lies near y 6.8 at this height. The sails turn
    // at about y 10, ahead of the body, whose front is near y 8.5 where the lowest tip passes at z
    // 16. A wider mill needs the hub moved forward.
    const Vec3 hub{0, 9, 40};
    m.Sphere(hub, 2.2f, Matt(kTimber));
    Material sail = Textured(0xFFE8DCC0, [](const Vec3& p, const Vec3&) {
        // A fifth of the pattern, 0.6 out of every 3 units, is lath and the rest cloth.
        bool lath = std::fmod(std::abs(p.x) + std::abs(p.z) + 100.0f, 3.0f) < 0.6f;
        return lath ? 0xFF8A6A48u : 0xFFE4D8BCu;
    });
    for (int i = 0; i < 4; ++i) {
        float a = angle + float(i) * kPi / 2;
        float cx = std::cos(a), cz = std::sin(a);
        m.NewPart();
        m.Capsule(hub, hub + Vec3{cx * 24, 1, cz * 24}, 0.7f, Matt(kTimber));
        // The sail: a flat panel along the arm, on its trailing side.
        Vec3 side{-cz, 0, cx};
        // The panel's centre is 15 out along the arm and 2.6 to its side. With half sizes of 9 and
        // 2.6 the panel covers 6 to 24 of the arm and has one edge exactly on it.
        Vec3 centre = hub + Vec3{cx * 15, 1.2f, cz * 15} + side * 2.6f;
        std::vector<std::pair<Vec3, float>> planes;
        Vec3 along{cx, 0, cz}, depth{0, 1, 0};
        auto add = [&](Vec3 n, float half) {
            // Adds the two opposite planes of a slab. Together they keep the points within half of
            // the centre along n; the second has the normal and the sign of the centre's share
            // reversed.
            planes.push_back({n, half + Dot(n, centre)});
            planes.push_back({n * -1.0f, half - Dot(n, centre)});
        };
        add(along, 9);
        add(side, 2.6f);
        add(depth, 0.35f);
        // The corners of the panel are sqrt(81 + 6.76 + 0.12), about 9.4, from its centre, so the
        // radius of 10 contains it. Raise it when the panel grows.
        m.Convex(planes, centre, 10, sail);
    }
    return m;
}

// --- Towns ------------------------------------------------------------------------------------

struct TownModel {
    Model model;
    // Tips of roofs in model coordinates. TownFlagSpots keeps this order, so inserting a tower
    // earlier in a builder renumbers the flags after it.
    std::vector<Vec3> flagTops;
};

// A town wall around the rectangle (x0, y0) - (x1, y1) with round towers at the corners and a
// gatehouse in the south wall.
void TownWalls(TownModel& t, float x0, float y0, float x1, float y1, float h, uint32_t roof, uint32_t seed) {
    Model& m = t.model;
    // The south wall leaves a gap of 20 around this point. The gate towers at 9 to either side,
    // with radius 6.5, cover the wall ends at 10, and the arch closes what remains between them.
    float gate = (x0 + x1) / 2;
    Wall(m, {x0, y0, 0}, {x1, y0, 0}, h, 5, seed);
    Wall(m, {x0, y0, 0}, {x0, y1, 0}, h, 5, seed + 1);
    Wall(m, {x1, y0, 0}, {x1, y1, 0}, h, 5, seed + 2);
    Wall(m, {x0, y1, 0}, {gate - 10, y1, 0}, h, 5, seed + 3);
    Wall(m, {gate + 10, y1, 0}, {x1, y1, 0}, h, 5, seed + 4);
    for (Vec3 c : {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x0, y1, 0}, Vec3{x1, y1, 0}})
        t.flagTops.push_back(RoundTower(m, c, 8, h + 12, roof, seed + 5));
    // The gatehouse: two towers and an arch with its gate.
    RoundTower(m, {gate - 9, y1, 0}, 6.5f, h + 8, roof, seed + 6);
    // The tips of the two gate towers are dropped, so they get no flag, unlike the four corner
    // towers above.
    RoundTower(m, {gate + 9, y1, 0}, 6.5f, h + 8, roof, seed + 7);
    m.NewPart();
    // The arch spans z 4 to h + 2, for h = 14 from 4 to 16. The gate below is 10 high and its
    // front stands 0.4 ahead of the arch, so it stays visible where they overlap.
    m.Box({gate, y1, h / 2 + 3}, {5, 3, h / 2 - 1}, Textured(kStone, StoneBlocks(kStone, 3.5f, 6, seed)));
    m.NewPart();
    m.Box({gate, y1 + 2.6f, 5}, {3.6f, 0.8f, 5}, Textured(kWood, Planks(kWood, 1.6f)));
}

TownModel Town() {
    TownModel t;
    // Three cells square: x -60 .. 60, y -100 .. 20 around the hot spot.
    TownWalls(t, -54, -94, 54, 14, 14, kRoofRed, 101);
    Model& m = t.model;
    // The church in the middle with its steeple.
    House(m, {-6, -48, 0}, 30, 16, 16, kRoofSlate, false, 0, 102);
    m.NewPart();
    m.Box({-26, -48, 14}, {6, 6, 14}, Textured(kSandstone, StoneBlocks(kSandstone, 4, 6, 103)));
    m.NewPart();
    m.Pyramid({-26, -48, 28}, 7, 7, 20, Textured(kRoofSlate, RoofTiles(kRoofSlate, 104)));
    // Tip of the steeple: a tower of 28 and a pyramid of 20. It must follow changes to either.
    t.flagTops.push_back({-26, -48, 48});
    // Rows are x, y, width, depth, height and whether the house is timbered (1) or stone (0).
    const float houses[][6] = {{-30, -78, 20, 12, 11, 0}, {2, -80, 24, 12, 12, 1}, {32, -76, 18, 14, 10, 0},
                               {32, -48, 16, 18, 11, 1},  {-32, -18, 20, 12, 10, 1}, {30, -14, 22, 12, 11, 0},
                               {4, -20, 14, 10, 9, 0}};
    // The count repeats the number of rows above, so a new house must change it too. Houses 2 and
    // 5 get brown roofs, the others red.
    for (int i = 0; i < 7; ++i) {
        const auto& h = houses[i];
        House(m, {h[0], h[1], 0}, h[2], h[3], h[4], i % 3 == 2 ? kRoofBrown : kRoofRed, h[5] > 0, 0, 110 + i);
    }
    Chimney(m, {36, -80, 12}, 8);
    Chimney(m, {-26, -22, 10}, 8);
    return t;
}

TownModel Castle() {
    TownModel t;
    // Five cells by three: x -100 .. 100, y -100 .. 20.
    TownWalls(t, -94, -94, 94, 14, 18, kRoofSlate, 201);
    Model& m = t.model;
    // The keep: a great square tower with corner turrets.
    m.NewPart();
    Material stone = Textured(kStone, StoneBlocks(kStone, 4, 7, 202));
    m.Box({0, -52, 22}, {22, 18, 22}, stone);
    // Nine merlons along the south and the north edge of the keep. Their feet at z 43.9 sink
    // slightly into its top at 44.
    for (float x = -20; x <= 20; x += 5) {
        m.Box({x, -34.5f, 45.5f}, {1.4f, 1.2f, 1.6f}, stone);
        m.Box({x, -69.5f, 45.5f}, {1.4f, 1.2f, 1.6f}, stone);
    }
    m.NewPart();
    // The south face of the keep is at y -52 + 18 = -34; the openings are set 0.2 in front of it.
    Opening(m, 0, -33.8f, 0, 7, 11);
    Opening(m, -10, -33.8f, 26, 2.2f, 5);
    Opening(m, 10, -33.8f, 26, 2.2f, 5);
    // The turrets stand on the four corners of the keep and add four flags after those of the
    // outer towers, eight in all.
    for (Vec3 c : {Vec3{-22, -70, 0}, Vec3{22, -70, 0}, Vec3{-22, -34, 0}, Vec3{22, -34, 0}})
        t.flagTops.push_back(RoundTower(m, c, 6, 50, kRoofSlate, 203));
    House(m, {-58, -40, 0}, 26, 16, 12, kRoofRed, true, 0, 210);
    House(m, {58, -44, 0}, 24, 18, 12, kRoofRed, false, 0, 211);
    House(m, {-56, -4, 0}, 18, 12, 9, kRoofBrown, true, 0, 212);
    House(m, {60, -6, 0}, 20, 12, 10, kStraw, true, 0, 213);
    return t;
}

TownModel Village() {
    TownModel t;
    Model& m = t.model;
    // Three cells by two: x -60 .. 60, y -60 .. 20.
    House(m, {-30, -36, 0}, 26, 16, 11, kStraw, true, 0, 301);
    House(m, {24, -40, 0}, 30, 16, 12, kRoofRed, true, 0, 302);
    House(m, {-22, 2, 0}, 20, 14, 10, kStraw, true, 0, 303);
    House(m, {30, 0, 0}, 18, 12, 9, kRoofBrown, false, 0, 304);
    Chimney(m, {30, -44, 12}, 8);
    m.NewPart();
    // The well on the green.
    m.Cone({2, -12, 0}, {2, -12, 5}, 5, 5, Textured(kStone, StoneBlocks(kStone, 2, 4, 305)));
    m.Box({-1.5f, -12, 9}, {0.7f, 0.7f, 4}, Matt(kWood));
    m.Box({5.5f, -12, 9}, {0.7f, 0.7f, 4}, Matt(kWood));
    m.GableRoof({2, -12, 12.5f}, {5, 4, 0.4f}, 3, Textured(kRoofBrown, RoofTiles(kRoofBrown, 306)));
    // Ridge of the red-roofed house above: walls of 12, a rise of 16 * 0.55 = 8.8 and half a unit
    // of eaves make 21.3. The numbers are copied from that call, so the flag must be moved with
    // the house.
    t.flagTops.push_back({24, -40, 12 + 16 * 0.55f + 0.5f});
    return t;
}

// --- Animated doodles -----------------------------------------------------------------------

Model CampfireFrame(int frame) {
    Model m;
    Material stone = Textured(kDarkStone, RoughStone(kDarkStone, 2, 91));
    for (int i = 0; i < 9; ++i) {
        float a = float(i) * 2 * kPi / 9;
        m.Ellipsoid({std::cos(a) * 9, std::sin(a) * 7, 1.2f}, {2.3f, 2, 1.6f}, stone, a);
    }
    m.NewPart();
    Material log = Textured(0xFF5A3A22, Bark(0xFF5A3A22));
    m.Capsule({-6, 3, 1.5f}, {5, -2, 2.5f}, 1.4f, log);
    m.Capsule({-4, -3, 1.5f}, {6, 3, 2.5f}, 1.4f, log);
    m.NewPart();
    // Flames: tongues that grow and lean differently in each frame.
    const uint32_t flame[3] = {0xFFE85A18, 0xFFF5A028, 0xFFFFE070};
    for (int k = 0; k < 5; ++k) {
        // One frame is a sixth of a turn, so the flame heights repeat after the six frames that
        // ObjectSpriteList renders. The offset of 1.7 per tongue keeps them from rising together.
        float phase = float(frame) * 2 * kPi / 6 + float(k) * 1.7f;
        // Even tongues vary between 4 and 12 in height, odd ones, which are also thinner, between
        // 6 and 14.
        float h = 8 + 4 * std::sin(phase) + float(k % 2) * 2;
        float x = (float(k) - 2) * 2.2f, lean = 1.5f * std::sin(phase * 1.3f);
        m.Cone({x, 0, 2}, {x + lean, 0.5f, 2 + h}, 2.4f - float(k % 2) * 0.5f, 0.2f, Glow(flame[k % 3]));
    }
    m.Ellipsoid({0, 0.5f, 4}, {3, 2, 2.5f}, Glow(0xFFFFF0A0));
    return m;
}

Model MagicStone() {
    Model m;
    SurfaceColor runes = [](const Vec3& p, const Vec3& n) {
        uint32_t c = RoughStone(0xFF7A8088, 4, 93)(p, n);
        // Runes cut into the face towards the viewer.
        if (n.y > 0.5f && std::abs(p.x) < 4 && p.z > 6 && p.z < 24) {
            // The face is a grid of four rows, 5 high, and three columns, 2.7 wide, and one hash
            // bit per cell decides whether it has a stroke. At x = -1, z = 12 the row is 2 and fx
            // is 3, so the column is 1 and bit 3 of that row's hash counts.
            int row = int(p.z / 5);
            float fx = p.x + 4, fz = std::fmod(p.z, 5.0f);
            uint32_t bits = HashPoint(row, 0, 94);
            int col = int(fx / 2.7f);
            // A stroke fills the first 1.2 of the column's width and the middle 3 of the row's
            // height, which leaves bare stone between neighbours.
            if ((bits >> (col * 3)) & 1 && fz > 1 && fz < 4 && std::fmod(fx, 2.7f) < 1.2f) return 0xFF2A3A48u;
        }
        return c;
    };
    m.Ellipsoid({0, 0, 14}, {6.5f, 4.5f, 15}, Textured(0xFF7A8088, runes));
    m.NewPart();
    m.Ellipsoid({-8, 4, 1.5f}, {3, 2.5f, 2}, Textured(0xFF7A8088, RoughStone(0xFF7A8088, 2, 95)));
    return m;
}

// The glow over the stone: a halo of the given strength 0..1, alpha blended.
void StoneGlow(Canvas& c, float hotX, float hotY, float strength) {
    if (strength <= 0) return;
    // The halo is centred 10.4 pixels above the hot spot, around the middle of the stone rather
    // than its foot.
    const float cx = hotX, cy = hotY - 13 * 0.8f;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            float dx = (float(x) + 0.5f - cx) / 14, dy = (float(y) + 0.5f - cy) / 18;
            float d = std::sqrt(dx * dx + dy * dy);
            // Strongest in the middle, at 0.85 of the strength, and falling in a straight line to
            // zero on an ellipse with radii 14 and 18.
            float a = strength * std::max(0.0f, 1 - d) * 0.85f;
            if (a > 0.01f) c.Blend(x, y, Rgb(120, 220, 255), a);
        }
}

// --- One-shot animations --------------------------------------------------------------------

Canvas SmokeFrame(int frame) {
    Canvas c(48, 56);
    // Runs from 0 to 1 over frames 0 to 9, so the divisor belongs to the ten frames made in
    // ObjectSpriteList. At 1 the alpha reaches zero and the last frame is empty.
    const float t = float(frame) / 9.0f;
    for (int k = 0; k < 6; ++k) {
        float a = float(k) * 1.9f;
        float r = 5 + 12 * t * (0.7f + 0.3f * LatticeValue(k, 1, 3));
        // The puffs start together at (24, 46), then drift apart and climb 30 pixels while they
        // grow.
        float x = 24 + std::cos(a) * 10 * t, y = 46 - 30 * t - std::sin(a) * 5 * t;
        float alpha = (1 - t) * 0.75f;
        uint32_t grey = MixColor(0xFF605850, 0xFFD8D4CC, t);
        FillShape(c, x - r, y - r, x + r, y + r,
                  [=](float px, float py) { return EllipseDistance(px, py, x, y, r, r * 0.85f); },
                  [=](float px, float py) {
                      // The noise shifts by 3 pixels per frame, so the smoke churns instead of
                      // merely swelling.
                      float n = FractalNoise(px + float(frame) * 3, py, 5, 2, 41);
                      // Darkens towards the lower right, as if each puff were lit from the upper
                      // left.
                      float shade = 0.8f + 0.35f * n - 0.25f * ((px - x) + (py - y)) / (2 * r);
                      return WithAlpha(ScaleColor(grey, shade), int(alpha * 255 * (0.6f + 0.4f * n)));
                  });
    }
    return c;
}

Canvas SparkleFrame(int frame) {
    Canvas c(48, 64);
    for (int k = 0; k < 14; ++k) {
        float start = LatticeValue(k, 0, 7) * 6;  // each spark starts a little later
        // A spark lives for six frames and starts before frame 6, so the whole burst fits the
        // twelve frames that ObjectSpriteList asks for. Longer lives or later starts would be cut
        // off.
        float age = (float(frame) - start) / 6.0f;
        if (age < 0 || age > 1) continue;
        float x = 24 + (LatticeValue(k, 1, 7) - 0.5f) * 34 + std::sin(age * 6 + float(k)) * 3;
        float y = 58 - age * 46 - LatticeValue(k, 2, 7) * 6;
        float s = 4 * std::sin(age * kPi) + 1;
        uint32_t col = k % 3 ? Rgb(255, 220, 120) : Rgb(255, 255, 230);
        float alpha = std::sin(age * kPi);
        FillShape(c, x - s, y - s, x + s, y + s,
                  [=](float px, float py) {
                      // Along an axis the star reaches s, on the diagonal just s / 4, because
                      // there dx * 3 + dy is four times dx; this makes the thin points.
                      float dx = std::abs(px - x), dy = std::abs(py - y);
                      // A four-pointed star.
                      return std::min(dx * 3 + dy, dy * 3 + dx) - s;
                  },
                  WithAlpha(col, int(255 * alpha)));
        FillEllipseAA(c, x, y, s * 0.5f, s * 0.5f, WithAlpha(0xFFFFFFFF, int(255 * alpha)));
    }
    return c;
}

// --- Sprites --------------------------------------------------------------------------------

// The map's view of a doodle: a canvas big enough for any model here, the hot spot low in it.
View DoodleView(float facing = 0) {
    View v;
    v.width = 240;
    v.height = 200;
    // The castle is the widest model: its corner roofs reach 94 + 10 = 104 to either side, within
    // the 120 pixels available. A wider one needs a larger canvas and a new hot spot.
    v.hotX = 120;
    v.hotY = 150;
    v.facing = facing;
    return v;
}

SpriteFrames Cast(const std::vector<Model>& frames, float facing = 0) {
    std::vector<Canvas> out;
    const View v = DoodleView(facing);
    for (const Model& m : frames) out.push_back(Render(m, v));
    // MakeSprite takes the size of all frames from the first and has one hot spot for them, so an
    // animation must be cropped as a whole, not frame by frame.
    return CropTogether(std::move(out), int(v.hotX), int(v.hotY));
}

SpriteFrames One(const Model& m) { return Cast({m}); }

std::unique_ptr<Gfx::TSprite> Keyed(int32_t id, const SpriteFrames& f) {
    return MakeSprite(id, f.frames, f.hotX, f.hotY, false, Gfx::encWordRun);
}

std::unique_ptr<Gfx::TSprite> WindmillSprite() {
    // Frame composition 2: the sails turning over the mill, which is the last frame.
    std::vector<Canvas> frames;
    const View v = DoodleView();
    View sails = v;
    // The mill alone supplies the shadow; the turning sails add none of their own.
    sails.shadow = false;
    // Eight steps of pi / 16 make a quarter turn. With four sails 90 degrees apart the ninth step
    // would look like the first, so the loop closes without a jump.
    for (int f = 0; f < 8; ++f) frames.push_back(Render(WindmillSails(float(f) * kPi / 16), sails));
    frames.push_back(Render(WindmillBody(), v));
    SpriteFrames cut = CropTogether(std::move(frames), int(v.hotX), int(v.hotY));
    auto s = MakeSprite(osWindmill, cut.frames, cut.hotX, cut.hotY, false, Gfx::encWordRun);
    // MakeSprite accepts just the low byte of the encoding, so the composition in the high byte is
    // added afterwards. The low byte stays the one the frames were encoded with.
    s->EncodingWord = uint16_t(Gfx::encWordRun | Gfx::compBaseLast << 8);
    return s;
}

std::unique_ptr<Gfx::TSprite> MagicStoneSprite() {
    const View v = DoodleView();
    Canvas stone = Render(MagicStone(), v);
    std::vector<Canvas> frames;
    for (int f = 0; f < 8; ++f) {
        // Starts from the bare stone each time; drawing on the previous frame would pile the halos
        // up.
        Canvas c = stone;
        // The strength rises from 0 to 1 at frame 4 and falls again to about 0.38 at frame 7, so
        // going back to the bare frame 0 continues the pulse.
        StoneGlow(c, v.hotX, v.hotY, f == 0 ? 0 : std::sin(float(f) / 8 * kPi));
        frames.push_back(c);
    }
    SpriteFrames cut = CropTogether(std::move(frames), int(v.hotX), int(v.hotY), 1);
    // Blended: the glow mixes with the ground; the shadow mask does not apply to blended sprites.
    return MakeSprite(osMagicStone, cut.frames, cut.hotX, cut.hotY, true);
}

const TownModel& TownOf(int32_t sprite) {
    // Built on the first call, all three together, and kept for the rest of the run, so the
    // returned reference stays valid and sprites and flag spots share one model.
    static const TownModel town = Town(), castle = Castle(), village = Village();
    if (sprite == osTown) return town;
    if (sprite == osCastle) return castle;
    if (sprite == osVillage) return village;
    throw std::logic_error("not a town sprite");
}

}  // namespace

// Gives the model for a sprite ID. The seed reaches the oak, pine, birch and bush; the other
// models are fixed and ignore it.
Model SceneryModel(int32_t sprite, uint32_t seed) {
    switch (sprite) {
        case osOakTree: return OakTree(seed);
        case osPineTree: return PineTree(seed);
        case osBirchTree: return BirchTree(seed);
        case osDeadTree: return DeadTree();
        case osBush: return Bush(seed);
        case osReeds: return Reeds();
        case osPineGrove: return PineGrove();
        case osStones: return Stones();
        case osCrag: return Crag();
        case osWatchtower: return Watchtower();
        case osShrine: return Shrine();
        case osMine: return Mine();
        case osFarmhouse: return Farmhouse();
        case osRuin: return Ruin();
        case osTown:
        case osCastle:
        case osVillage: return TownOf(sprite).model;
        // Covers the boulder itself and also IDs without a case of their own, such as the windmill
        // or the campfire, which therefore come back as a boulder and not as an error.
        default: return Boulder();
    }
}

// One row per placeable object, kept in a static table that callers may hold by reference. The
// smoke puff and the sparkles have sprites but no row here.
const std::vector<DoodleArt>& SampleDoodleArt() {
    static const std::vector<DoodleArt> art = {
        {osOakTree, "Dub", 0, 0, 0, 1, 0, 30, 10, 0, 0, 1},
        {osPineTree, "Borovica", 0, 0, 0, 1, 0, 30, 10, 0, 0, 1},
        {osBirchTree, "Breza", 0, 0, 0, 1, 0, 25, 10, 0, 0, 1},
        {osDeadTree, "Suchý strom", 0, 0, 0, 1, 0, 20, 10, 0, 0, 0},
        {osBush, "Krík", 0, 0, 0, 1, 0, 15, 10, 0, 0, 0},
        {osReeds, "Trstina", 0, 0, 0, 1, 0, 20, 5, 0, 0, 0},
        {osPineGrove, "Borovicový háj", 0, 0, 0, 1, 0, 60, 10, 0, 0, 1},
        {osBoulder, "Balvan", 0, 0, 0, 1, 2, 255, 10, 0, 0, 0},
        {osStones, "Kamene", 0, 0, 0, 0, 0, 0, 5, 0, 0, 0},
        {osCrag, "Skalisko", 0, 0, 0, 2, 8, 255, 10, 1, 1, 1},
        {osWatchtower, "Strážna veža", 0, 0, 0, 1, 0, 255, 10, 0, 0, 1},
        {osShrine, "Svätyňa", 0, 0, 0, 1, 0, 255, 10, 0, 0, 0},
        {osMine, "Baňa", 0, 0, 0, 1, 0, 255, 10, 0, 0, 0},
        {osFarmhouse, "Statok", 0, 0, 0, 1, 0, 255, 10, 0, 0, 0},
        {osRuin, "Zrúcanina", 0, 0, 0, 1, 0, 255, 10, 0, 0, 0},
        {osWindmill, "Veterný mlyn", 1, 6, 0, 1, 0, 255, 10, 0, 0, 1},
        {osTown, "Hradby mesta", 0, 0, 0, 0, 0, 0, 10, 1, 1, 2},
        {osCastle, "Hrad", 0, 0, 0, 0, 0, 0, 10, 2, 2, 2},
        {osVillage, "Dedina", 0, 0, 0, 0, 0, 0, 10, 1, 1, 1},
        {osCampfire, "Táborák", 1, 8, 0, 1, 0, 255, 10, 0, 0, 0},
        {osMagicStone, "Čarovný kameň", 2, 10, 20, 1, 0, 255, 10, 0, 0, 0},
    };
    return art;
}

// Gives the flag positions as pixel offsets from the town sprite's hot spot, in the order of
// flagTops. Throws for a sprite that is not a town.
std::vector<FlagSpot> TownFlagSpots(int32_t townSprite) {
    std::vector<FlagSpot> spots;
    const View v = DoodleView();
    // Depth moves a point down the screen and height moves it up. Rounding to the nearest pixel
    // treats the many negative offsets like the positive ones, where a plain cast would pull both
    // towards zero.
    for (const Vec3& p : TownOf(townSprite).flagTops)
        spots.push_back({int(std::lround(p.x)), int(std::lround(v.a * p.y - v.b * p.z))});
    return spots;
}

// Renders the sprites with fixed seeds and writes them in the order they are added. An object
// needs its sprite here as well as its row in SampleDoodleArt.
Bytes ObjectSpriteList() {
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
    sprites.push_back(Keyed(osOakTree, One(OakTree(11))));
    sprites.push_back(Keyed(osPineTree, One(PineTree(12))));
    sprites.push_back(Keyed(osBirchTree, One(BirchTree(13))));
    sprites.push_back(Keyed(osDeadTree, One(DeadTree())));
    sprites.push_back(Keyed(osBush, One(Bush(14))));
    sprites.push_back(Keyed(osReeds, One(Reeds())));
    sprites.push_back(Keyed(osPineGrove, One(PineGrove())));
    sprites.push_back(Keyed(osBoulder, One(Boulder())));
    sprites.push_back(Keyed(osStones, One(Stones())));
    sprites.push_back(Keyed(osCrag, One(Crag())));
    sprites.push_back(Keyed(osWatchtower, One(Watchtower())));
    sprites.push_back(Keyed(osShrine, One(Shrine())));
    sprites.push_back(Keyed(osMine, One(Mine())));
    sprites.push_back(Keyed(osFarmhouse, One(Farmhouse())));
    sprites.push_back(Keyed(osRuin, One(Ruin())));
    sprites.push_back(WindmillSprite());
    for (int32_t town : {osTown, osCastle, osVillage}) sprites.push_back(Keyed(town, One(TownOf(town).model)));
    {
        std::vector<Model> frames;
        for (int f = 0; f < 6; ++f) frames.push_back(CampfireFrame(f));
        sprites.push_back(Keyed(osCampfire, Cast(frames)));
    }
    sprites.push_back(MagicStoneSprite());
    {
        std::vector<Canvas> frames;
        for (int f = 0; f < 10; ++f) frames.push_back(SmokeFrame(f));
        // The hot spot is 4 pixels below the point where the smoke starts, so the puff rises from
        // just above the place it is shown at.
        sprites.push_back(MakeSprite(osSmokePuff, frames, 24, 50, true));
    }
    {
        std::vector<Canvas> frames;
        for (int f = 0; f < 12; ++f) frames.push_back(SparkleFrame(f));
        auto s = MakeSprite(osSparkles, MultipliedByAlpha(frames), 24, 58, true);
        // Goes with MultipliedByAlpha above: the format must say that the colours already contain
        // their alpha. MakeSprite sets the plain blended format, so it is replaced here; changing
        // one without the other would give wrong brightness.
        s->FormatWord = uint16_t(Gfx::blendPremultiplied << 8 | 32);
        sprites.push_back(std::move(s));
    }
    return SpriteListRecord(kObjectSpriteListID, sprites);
}

}  // namespace MkData::Art
