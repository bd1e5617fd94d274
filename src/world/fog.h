// TFog: a player's fog of war, one byte per map cell (unexplored, explored, visible now), what the
// player's groups and areas see, the player's minimap overlay and the edge tiles that the map view
// draws between fogged and clear cells.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "world/area.h"
#include "world/group.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

class TPlayer;
class TScenario;
class TGroup;
class TArea;

// Cell states.
constexpr uint8_t kFogUnexplored = 0;
constexpr uint8_t kFogExplored = 1;
constexpr uint8_t kFogVisible = 2;

class TFog : public Data::TDataObject {
public:
    explicit TFog(TPlayer* player);
    ~TFog() override;
    TFog(const TFog&) = delete;
    TFog& operator=(const TFog&) = delete;

    TPlayer* Player = nullptr;
    TScenario* Scenario = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Cells;
    std::unique_ptr<Gfx::TSprite> Minimap;
    Data::TObjectList<TGroup> SightGroups{false};
    Data::TObjectList<TArea> SightAreas{false};
    // Work arrays of the sight computation, kept for the fog's life. Budgets are 32-bit: a SIGHT
    // raised far by after-effects must not wrap round to nothing.
    std::vector<int32_t> SightBudget;
    std::vector<int8_t> Horizon;

    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    uint8_t GetCell(int32_t column, int32_t row, uint8_t defaultValue) const;
    void GatherSightSources();
    void Recompute();
    void DropSightSources();
    void DrawMinimap();
    void RevealArea(const TArea& area, uint8_t level);
    void HideArea(const TArea& area);
    bool IsAreaVisible(const TArea& area) const;
    bool IsAreaExplored(const TArea& area) const;
    void EdgeTiles(int32_t column, int32_t row, Gfx::TSprite*& first, Gfx::TSprite*& second) const;
    // The edge tiles of the cells firstColumn..lastColumn of a row, as EdgeTiles picks them, by
    // their place among the interface sprites (Shade -1: none). Worked along the row, since each
    // cell's block of nine shares six cells with the one before.
    struct TEdgeTilePlaces {
        int16_t Shade, Black;
    };
    void EdgeTilesOfRow(int32_t row, int32_t firstColumn, int32_t lastColumn, TEdgeTilePlaces* out) const;
    void ResetCells();
    void ComputeGroupSight(const TGroup& group);

    struct TCell {
        int32_t Column, Row;
    };
    // One step of sight from source (and, when given, a second source) to target, looking out from
    // origin; true when the target was reached.
    bool PropagateSight(TCell source, TCell origin, TCell target, const TCell* secondSource);

private:
    void Allocate();
};

}  // namespace GameData
