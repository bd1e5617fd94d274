// The scenario's player sprite list: coats of arms in the player colours, the city screens'
// pictures, the merchants' portraits and the fight backgrounds, the cities' own among them.
#include <algorithm>
#include <cmath>
#include <functional>

#include "ground_art.h"
#include "landscape_art.h"
#include "noise.h"
#include "raster.h"
#include "sample_art.h"
#include "sample_pictures.h"
#include "scenery_models.h"
#include "solid_render.h"
#include "surface_textures.h"
#include "unit_art.h"

namespace MkData::Art {

namespace {

// A heater shield in the player's colour with a white chevron and a gold rim, lit from the left.
Canvas CoatOfArms(int colour) {
    Canvas c(64, 64);
    std::vector<PointF> shield = {{8, 6}, {56, 6}, {56, 30}, {50, 46}, {32, 60}, {14, 46}, {8, 30}};
    const uint32_t field = PlayerColor(colour);
    FillPolygonAA(c, shield, 0xFF2A1C10);
    std::vector<PointF> inner = {{11, 9}, {53, 9}, {53, 30}, {47.5f, 44}, {32, 56.5f}, {16.5f, 44}, {11, 30}};
    FillShape(c, 11, 9, 53, 57, [&](float x, float y) { return PolygonDistance(x, y, inner); },
              [&](float x, float y) {
                  // Lighter towards the upper left, as if the shield were domed.
                  float d = std::hypot(x - 22, y - 18) / 48;
                  return ScaleColor(field, 1.25f - 0.55f * d);
              });
    std::vector<PointF> chevron = {{11, 40}, {32, 22}, {53, 40}, {53, 48}, {32, 30}, {11, 48}};
    FillShape(c, 11, 20, 53, 50,
              [&](float x, float y) { return std::max(PolygonDistance(x, y, chevron), PolygonDistance(x, y, inner)); },
              [](float x, float y) { return ScaleColor(0xFFF0ECE0, 1.1f - std::hypot(x - 22, y - 18) / 90); });
    FillShape(c, 7, 5, 57, 61, [&](float x, float y) { return std::abs(PolygonDistance(x, y, shield)) - 1.3f; },
              [](float x, float y) { return ScaleColor(0xFFD8B048, 1.2f - (x + y) / 140); });
    return c;
}

// A doodle's model cast into a picture at a point of it, its shadow falling on what lies there.
void Place(Canvas& c, const Model& m, float x, float y, float scale, float a = 1.0f, float b = 0.8f) {
    View v;
    v.width = c.Width(), v.height = c.Height();
    v.hotX = x, v.hotY = y, v.scale = scale, v.a = a, v.b = b;
    v.samples = 2;
    c.DrawWithShadow(Render(m, v), 0, 0);
}

// A faint mark of the tiles the fighters stand on.
void MarkArenaTiles(Canvas& c) {
    for (int y = 150; y <= 534; ++y)
        for (int x = 208; x <= 592; ++x)
            if ((x - 208) % 64 == 0 || (y - 150) % 64 == 0) c.At(x, y) = ScaleColor(c.Get(x, y), 0.9f);
}

// The fight screen's ground: an arena of six by six tiles of 64 pixels at (208, 150), seen from
// above like the map, with what grows or stands around it.
// The cells under a fight screen's ground (20 x 16, the arena's cells 5 .. 14 x 3 .. 13), each
// given its ground and height by paint, flat and of the base ground before.
using CellPaint = std::function<void(int col, int row, bool arena, uint8_t& ground, int16_t& height)>;
GroundPlan ArenaPlan(uint32_t seed, Ground base, const CellPaint& paint) {
    GroundPlan p;
    p.width = 20, p.height = 16, p.seed = seed;
    p.ground.assign(size_t(p.width) * p.height, base);
    p.heights.assign(size_t(p.width) * p.height, 0);
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            const size_t i = size_t(r) * p.width + c;
            paint(c, r, c >= 5 && c <= 14 && r >= 3 && r <= 13, p.ground[i], p.heights[i]);
        }
    return p;
}

Canvas FightBackground(int kind) {
    const Ground base = kind == 3 ? grSnow : kind == 2 ? grPaving : kind == 1 ? grForest : grGrass;
    const GroundPlan p = ArenaPlan(300 + uint32_t(kind), base, [kind](int c, int r, bool arena, uint8_t& g, int16_t& h) {
        if (kind == 0) g = arena ? grGrass : (c * 3 + r) % 4 ? grMeadow : grGrass;
        if (kind == 1 && arena) g = HashPoint(c, r, 17) % 5 ? grGrass : grForest;
        if (kind == 2 && !arena) g = grPaving;
        if (kind == 3 && arena) g = HashPoint(c, r, 19) % 6 ? grSnow : grRock;
        // Low banks around the field.
        float d = std::max(std::abs(float(c) - 9.5f) - 6, std::abs(float(r) - 8) - 5.5f);
        h = int16_t(std::max(0.0f, d * 1.5f));
    });
    Canvas c = GroundPicture(p, 0, 0, 800, 600);
    MarkArenaTiles(c);
    // Trees, rocks or walls around the arena, the ones further south drawn later.
    std::vector<std::pair<int32_t, std::pair<float, float>>> props;
    auto ring = [&](int32_t a, int32_t b, int count, uint32_t seed) {
        for (int i = 0; i < count; ++i) {
            float x = 20 + LatticeValue(i, 1, seed) * 760, y = 30 + LatticeValue(i, 2, seed) * 560;
            if (x > 170 && x < 630 && y > 110 && y < 570) continue;
            props.push_back({i % 3 ? a : b, {x, y}});
        }
    };
    if (kind == 0) ring(osOakTree, osBush, 40, 11);
    if (kind == 1) ring(osPineTree, osOakTree, 70, 12);
    if (kind == 3) ring(osPineTree, osBoulder, 45, 13);
    if (kind == 2)
        for (int i = 0; i < 9; ++i) props.push_back({osWatchtower, {60.0f + float(i) * 85, 70}});
    std::sort(props.begin(), props.end(), [](const auto& l, const auto& r) { return l.second.second < r.second.second; });
    for (const auto& [sprite, at] : props) Place(c, SceneryModel(sprite, uint32_t(at.first)), at.first, at.second, 1.4f);
    DitherFor565(c);
    return c;
}

// A market stall: four posts under a striped awning, goods on its counter.
void Stall(Model& m, Vec3 at, uint32_t cloth, uint32_t seed) {
    const Material wood{0xFF8A6038, 0, false, Planks(0xFF8A6038, 2, seed)};
    m.NewPart();
    m.Box(at + Vec3{0, 0, 3}, {9, 4, 3}, wood);
    for (float x : {-8.5f, 8.5f})
        for (float y : {-3.5f, 3.5f}) m.Box(at + Vec3{x, y, 6}, {0.6f, 0.6f, 6}, wood);
    m.NewPart();
    m.GableRoof(at + Vec3{0, 0, 12}, {10.5f, 5.5f, 0.3f}, 2.5f,
                Material{cloth, 0, false, [cloth](const Vec3& p, const Vec3&) {
                             return std::fmod(p.x + 100.0f, 4.0f) < 2.0f ? cloth : 0xFFEDE4D0u;
                         }});
    m.NewPart();
    for (int i = 0; i < 3; ++i)
        m.Ellipsoid(at + Vec3{-5.0f + 5.0f * float(i), 1.5f, 6.8f}, {1.8f, 1.4f, 1.0f},
                    Material{i == 1 ? 0xFF6C8C32u : 0xFFB8482Cu, 0.2f, false, {}});
}

void Barrel(Model& m, Vec3 at) {
    m.NewPart();
    m.Cone(at, at + Vec3{0, 0, 7}, 3, 3, Material{0xFF7A5230, 0, false, Planks(0xFF7A5230, 1.5f, 9)});
    m.Cone(at + Vec3{0, 0, 1.5f}, at + Vec3{0, 0, 2.2f}, 3.15f, 3.15f, Material{0xFF3E3A36, 0.4f, false, {}});
    m.Cone(at + Vec3{0, 0, 4.8f}, at + Vec3{0, 0, 5.5f}, 3.15f, 3.15f, Material{0xFF3E3A36, 0.4f, false, {}});
}

// The fight ground at a city, as the defenders see it from the gate: a town's market square with
// its houses and church, a castle's courtyard before the keep, a village green among cottages.
// The arena is that of the open grounds; what stands around it lies mostly in the picture's top
// band, which the unit panels leave free.
Canvas CityFightGround(int kind) {
    GroundPlan p = ArenaPlan(310 + uint32_t(kind), grPaving, [kind](int col, int r, bool arena, uint8_t& g, int16_t&) {
        if (kind == 1 && !arena) g = HashPoint(col, r, 23) % 3 ? grDirt : grPaving;
        if (kind == 2) g = arena ? (HashPoint(col, r, 29) % 4 ? grGrass : grDirt) : grMeadow;
    });
    if (kind == 2) p.lines.push_back({{{0, 585}, {300, 570}, {520, 578}, {800, 560}}, 26, false});
    Canvas c = GroundPicture(p, 0, 0, 800, 600);
    MarkArenaTiles(c);

    // Each model is cast at its own point, the ones further south later.
    std::vector<std::pair<float, std::function<void()>>> draws;
    auto at = [&](float x, float y, float scale, std::function<Model()> make) {
        draws.push_back({y, [&c, x, y, scale, make] { Place(c, make(), x, y, scale); }});
    };
    auto scenery = [&](int32_t sprite, float x, float y, float scale) {
        at(x, y, scale, [sprite, x] { return SceneryModel(sprite, uint32_t(x)); });
    };
    if (kind == 0) {
        // The square's north side: a street of tall town houses, the church in their midst.
        at(400, 128, 3.0f, [] {
            Model m;
            const float front[][4] = {{-118, 34, 16, 0}, {-84, 28, 14, 1}, {-54, 26, 17, 0},
                                      {54, 26, 16, 1},   {84, 30, 15, 0},  {118, 32, 17, 1}};
            for (int i = 0; i < 6; ++i)
                House(m, {front[i][0], -8, 0}, front[i][1], 16, front[i][2], i % 3 == 1 ? kRoofBrown : kRoofRed,
                      front[i][3] > 0, 0, 400 + uint32_t(i));
            // The church: its nave across the square's head, the steeple at its west end.
            House(m, {8, -14, 0}, 50, 24, 20, kRoofSlate, false, 0, 410);
            m.NewPart();
            m.Box({-24, -6, 14}, {7, 7, 14}, Material{0xFFB8A078, 0, false, StoneBlocks(0xFFB8A078, 4, 6, 411)});
            m.NewPart();
            m.Pyramid({-24, -6, 28}, 8, 8, 14, Material{kRoofSlate, 0, false, RoofTiles(kRoofSlate, 412)});
            Chimney(m, {-80, -14, 14}, 8);
            Chimney(m, {88, -12, 15}, 8);
            return m;
        });
        // Its east and west sides, seen past the panels; market stalls along the south side.
        for (float y : {250.0f, 390.0f, 530.0f}) {
            at(90, y, 3.0f, [y] {
                Model m;
                House(m, {0, 0, 0}, 44, 18, 15, kRoofRed, true, 0, 420 + uint32_t(y));
                return m;
            });
            at(710, y, 3.0f, [y] {
                Model m;
                House(m, {0, 0, 0}, 44, 18, 15, kRoofBrown, false, 0, 430 + uint32_t(y));
                return m;
            });
        }
        const uint32_t cloths[] = {0xFFB03A2E, 0xFF3A6AA8, 0xFFC89A2A, 0xFF4C8A48};
        for (int i = 0; i < 4; ++i)
            at(240.0f + 107.0f * float(i), 592, 2.6f, [i, cloth = cloths[i]] {
                Model m;
                Stall(m, {0, 0, 0}, cloth, 440 + uint32_t(i));
                if (i % 2 == 0) Barrel(m, {13, 2, 0});
                return m;
            });
    } else if (kind == 1) {
        // The keep across the courtyard's head, its gate in the middle, curtain walls to either side.
        at(400, 120, 3.0f, [] {
            Model m;
            const Material stone{0xFF8E8C86, 0, false, StoneBlocks(0xFF8E8C86, 4, 7, 450)};
            m.NewPart();
            m.Box({0, -14, 15}, {40, 12, 15}, stone);
            for (float x = -38; x <= 38; x += 5) m.Box({x, -2.8f, 31.5f}, {1.4f, 1.2f, 1.6f}, stone);
            m.NewPart();
            m.Box({0, -1.6f, 7}, {6, 0.8f, 7}, Material{0xFF6A4828, 0, false, Planks(0xFF6A4828, 1.6f, 451)});
            const Material slit{0xFF1E1712, 0, false, {}};
            for (float x : {-24.0f, -12.0f, 12.0f, 24.0f}) m.Box({x, -1.6f, 20}, {1.6f, 0.8f, 3}, slit);
            for (float x : {-40.0f, 40.0f}) RoundTower(m, {x, -3, 0}, 8, 34, kRoofSlate, 452);
            Wall(m, {-132, -6, 0}, {-48, -6, 0}, 20, 6, 453);
            Wall(m, {48, -6, 0}, {132, -6, 0}, 20, 6, 454);
            for (float x : {-132.0f, 132.0f}) RoundTower(m, {x, -6, 0}, 9, 26, kRoofSlate, 455);
            return m;
        });
        // The side walls run south past the panels; the inner wall's back closes the courtyard.
        for (float x : {24.0f, 776.0f}) {
            at(x, 560, 3.0f, [x] {
                Model m;
                Wall(m, {0, -140, 0}, {0, 0, 0}, 20, 6, 460 + uint32_t(x));
                return m;
            });
        }
        at(400, 598, 3.0f, [] {
            Model m;
            Wall(m, {-126, 0, 0}, {-20, 0, 0}, 6, 5, 470);
            Wall(m, {20, 0, 0}, {126, 0, 0}, 6, 5, 471);
            return m;
        });
        for (float x : {172.0f, 628.0f})
            at(x, 140, 2.8f, [x] {
                Model m;
                Barrel(m, {0, 0, 0});
                Barrel(m, {6, 3, 0});
                if (x < 400) Barrel(m, {2, -5, 0});
                return m;
            });
    } else {
        // Cottages and orchards around the green.
        const float cottages[][2] = {{110, 120}, {330, 96}, {560, 110}, {735, 128}};
        for (const auto& h : cottages) scenery(osFarmhouse, h[0], h[1], 2.8f);
        for (float x : {220.0f, 450.0f, 650.0f}) scenery(osOakTree, x, 128, 2.2f);
        for (float x : {30.0f, 280.0f, 610.0f, 790.0f}) scenery(osBush, x, 142, 2.0f);
        for (float y : {260.0f, 400.0f, 520.0f}) {
            scenery(osOakTree, 70, y, 2.2f);
            scenery(osBirchTree, 735, y + 20, 2.2f);
        }
        for (float x : {120.0f, 420.0f, 700.0f}) scenery(osBush, x, 598, 2.0f);
        at(250, 596, 2.8f, [] {
            Model m;
            const Material fence{0xFF8A6038, 0, false, Planks(0xFF8A6038, 1, 480)};
            for (float x = -40; x <= 40; x += 8) m.Box({x, 0, 3}, {0.7f, 0.7f, 3}, fence);
            m.Box({0, 0, 4.5f}, {40.5f, 0.4f, 0.5f}, fence);
            m.Box({0, 0, 2}, {40.5f, 0.4f, 0.5f}, fence);
            m.NewPart();
            m.Ellipsoid({54, -2, 3}, {5, 4, 6}, Material{kStraw, 0, false, Thatch(kStraw, 481)});
            return m;
        });
    }
    std::sort(draws.begin(), draws.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    for (const auto& d : draws) d.second();
    DitherFor565(c);
    return c;
}

// A city screen: the town seen from the road leading to it, under the sky.
Canvas CityScreen(int i) {
    static const Scenery scenes[kCityScreenPictures] = {Scenery::Meadow, Scenery::Dusk, Scenery::Forest};
    static const int32_t towns[kCityScreenPictures] = {osTown, osCastle, osVillage};
    Canvas c = PaintLandscape(800, 600, scenes[i], 500 + uint32_t(i));
    const float scale = towns[i] == osCastle ? 2.6f : 3.6f;
    // The town stands on its own cobbled ground.
    const bool village = towns[i] == osVillage;
    const float halfX = towns[i] == osCastle ? 102.0f : 62.0f, halfY = village ? 42.0f : 62.0f;
    Model town;
    if (!village)
        town.Box({0, 20 - halfY, -0.5f}, {halfX, halfY, 0.5f}, Material{0xFF9A9080, 0, false, StoneBlocks(0xFF9A9080, 3, 5, 6)});
    town.Add(SceneryModel(towns[i], 1));
    Place(c, town, 400, 520, scale, 0.55f, 0.85f);
    DitherFor565(c);
    return c;
}

}  // namespace

Bytes PlayerSpriteList() {
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
    for (int colour = 0; colour < 5; ++colour)
        sprites.push_back(MakeSprite(psPlayerPicture + colour, {CoatOfArms(colour)}, 0, 0, false, Gfx::encWordRun));
    for (int i = 0; i < kCityScreenPictures; ++i)
        sprites.push_back(MakeSprite(psCityScreen + i, {CityScreen(i)}, 0, 0, false, Gfx::encLZRW1KH));
    for (int i = 0; i < kMerchantPortraits; ++i)
        sprites.push_back(MakeSprite(psMerchantPortrait + i, {MerchantPortrait(i, 100)}, 0, 0, false, Gfx::encByteRun));
    for (int i = 0; i < kFightBackgrounds; ++i)
        sprites.push_back(MakeSprite(psFightBackground + i, {FightBackground(i)}, 0, 0, false, Gfx::encLZRW1KH));
    for (int i = 0; i < kCityFightBackgrounds; ++i)
        sprites.push_back(MakeSprite(psCityFightBackground + i, {CityFightGround(i)}, 0, 0, false, Gfx::encLZRW1KH));
    return SpriteListRecord(kPlayerSpriteListID, sprites);
}

}  // namespace MkData::Art
