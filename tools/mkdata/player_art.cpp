// The scenario's player sprite list: coats of arms in the player colours, the city screens'
// pictures, the merchants' portraits and the fight backgrounds.
#include <cmath>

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

// The fight screen's ground: an arena of six by six tiles of 64 pixels at (208, 150), seen from
// above like the map, with what grows or stands around it.
Canvas FightBackground(int kind) {
    GroundPlan p;
    p.width = 20, p.height = 16, p.seed = 300 + uint32_t(kind);
    const Ground base = kind == 3 ? grSnow : kind == 2 ? grPaving : kind == 1 ? grForest : grGrass;
    p.ground.assign(size_t(p.width) * p.height, base);
    p.heights.assign(size_t(p.width) * p.height, 0);
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            const bool arena = c >= 5 && c <= 14 && r >= 3 && r <= 13;
            auto& g = p.ground[size_t(r) * p.width + c];
            if (kind == 0) g = arena ? grGrass : (c * 3 + r) % 4 ? grMeadow : grGrass;
            if (kind == 1 && arena) g = HashPoint(c, r, 17) % 5 ? grGrass : grForest;
            if (kind == 2 && !arena) g = grPaving;
            if (kind == 3 && arena) g = HashPoint(c, r, 19) % 6 ? grSnow : grRock;
            // Low banks around the field.
            float d = std::max(std::abs(float(c) - 9.5f) - 6, std::abs(float(r) - 8) - 5.5f);
            p.heights[size_t(r) * p.width + c] = int16_t(std::max(0.0f, d * 1.5f));
        }
    Canvas c = GroundPicture(p, 0, 0, 800, 600);
    // A faint mark of the tiles the fighters stand on.
    for (int y = 150; y <= 534; ++y)
        for (int x = 208; x <= 592; ++x)
            if ((x - 208) % 64 == 0 || (y - 150) % 64 == 0) c.At(x, y) = ScaleColor(c.Get(x, y), 0.9f);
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
    return SpriteListRecord(kPlayerSpriteListID, sprites);
}

}  // namespace MkData::Art
