// The scenario's player sprite list: coats of arms in the player colours, the city screens'
// pictures, the merchants' portraits and the fight backgrounds.
#include <cmath>

#include "landscape_art.h"
#include "raster.h"
#include "sample_art.h"
#include "sample_pictures.h"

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
    FillShape(c, 11, 20, 53, 50, [&](float x, float y) { return std::max(PolygonDistance(x, y, chevron), PolygonDistance(x, y, inner)); },
              [](float x, float y) { return ScaleColor(0xFFF0ECE0, 1.1f - std::hypot(x - 22, y - 18) / 90); });
    FillShape(c, 7, 5, 57, 61, [&](float x, float y) { return std::abs(PolygonDistance(x, y, shield)) - 1.3f; },
              [](float x, float y) { return ScaleColor(0xFFD8B048, 1.2f - (x + y) / 140); });
    return c;
}

Canvas MerchantPortrait(int slot) {
    static const uint32_t backs[kMerchantPortraits] = {0xFF5A3A22, 0xFF2E2A58, 0xFF5A2A22, 0xFF2E4A2A, 0xFF4A4238, 0xFF3A3A48};
    Canvas c(100, 100);
    FillShape(c, 0, 0, 100, 100, [](float x, float y) { return RoundRectDistance(x, y, 0, 0, 100, 100, 6); },
              [&](float x, float y) { return ScaleColor(backs[slot], 1.3f - std::hypot(x - 35, y - 30) / 110); });
    FillEllipseAA(c, 50, 98, 34, 28, ScaleColor(backs[slot], 1.8f));
    FillEllipseAA(c, 50, 48, 17, 21, 0xFFE0B48C);
    return c;
}

}  // namespace

Bytes PlayerSpriteList() {
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
    for (int colour = 0; colour < 5; ++colour)
        sprites.push_back(MakeSprite(psPlayerPicture + colour, {CoatOfArms(colour)}, 0, 0, false, Gfx::encWordRun));
    const Scenery cityScenes[kCityScreenPictures] = {Scenery::Meadow, Scenery::Dusk, Scenery::Forest};
    for (int i = 0; i < kCityScreenPictures; ++i) {
        Canvas c = PaintLandscape(800, 600, cityScenes[i], 500 + uint32_t(i));
        DitherFor565(c);
        sprites.push_back(MakeSprite(psCityScreen + i, {c}, 0, 0, false, Gfx::encLZRW1KH));
    }
    for (int i = 0; i < kMerchantPortraits; ++i)
        sprites.push_back(MakeSprite(psMerchantPortrait + i, {MerchantPortrait(i)}, 0, 0, false, Gfx::encByteRun));
    const Scenery fights[kFightBackgrounds] = {Scenery::Meadow, Scenery::Forest, Scenery::Dusk, Scenery::Snow};
    for (int i = 0; i < kFightBackgrounds; ++i) {
        Canvas c = PaintLandscape(800, 600, fights[i], 600 + uint32_t(i));
        DitherFor565(c);
        sprites.push_back(MakeSprite(psFightBackground + i, {c}, 0, 0, false, Gfx::encLZRW1KH));
    }
    return SpriteListRecord(kPlayerSpriteListID, sprites);
}

}  // namespace MkData::Art
