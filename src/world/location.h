// Locations are places made of cells rather than of a sprite: the cells they cover, the cells by
// which groups enter and leave, and the cells a present player sees. A building is the plain
// location a group can visit; a city (city.h) adds owner, units and merchants.
#pragma once

#include <memory>
#include <string>

#include "world/area.h"
#include "world/map_object.h"

namespace GameData {

class TLocation : public TMapObject {
public:
    explicit TLocation(TScenario* scenario);
    ~TLocation() override;

    std::string Name;
    std::unique_ptr<TArea> OwnCells;
    std::unique_ptr<TArea> EntryCells;
    std::unique_ptr<TArea> VisibilityArea;  // empty: the own cells serve

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // The visibility area, or the own cells when it is empty.
    const TArea& SightArea() const;
    // The rectangle of the own cells; empty without cells.
    Platform::TRect GetCellBounds() const;
};

class TBuilding : public TLocation {
public:
    explicit TBuilding(TScenario* scenario);

    Gfx::TSprite* GetSprite() const override;
    Platform::TRect GetBounds() const override;
    bool HitTest(int32_t x, int32_t y) const override;
};

}  // namespace GameData
