// TBackground: the ground of a scenario map, one large picture cut into 160 x 160 tiles and stored
// as one "BCKG" record.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/data_object.h"
#include "platform/pixel_format.h"

namespace Gfx {
class TSprite;
}
namespace Platform {
class Surface;
}

namespace GameData {

constexpr uint32_t BckgSignature = 0x474B4342;  // "BCKG"
constexpr int kBackgroundTileSize = 160;

class TBackground : public Data::TDataObject {
public:
    explicit TBackground(uint8_t constructionFlag);
    ~TBackground() override;
    TBackground(const TBackground&) = delete;
    TBackground& operator=(const TBackground&) = delete;

    uint8_t ConstructionFlag;
    std::vector<Gfx::TSprite*> Tiles;  // owned, row by row
    int16_t TilesAcross = 0;
    int16_t TilesDown = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // (x, y) is the map pixel drawn at the clip rectangle's top-left corner.
    void Draw(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    // True when Draw, with the same arguments, sets every pixel of the clip whatever lay beneath:
    // what was there before need not be cleared.
    bool HidesWholly(int32_t x, const Platform::TRect& clip, int32_t y) const;

private:
    // Per tile: 0 not yet judged, 1 lets something through, 2 hides wholly.
    mutable std::vector<uint8_t> tileHides_;
};

}  // namespace GameData
