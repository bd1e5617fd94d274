// Areas: sets of map cells kept sorted by row, then column, so that membership is a binary
// search, with the sprite ID of the fight background for fights inside the area.
#pragma once

#include <cstdint>

#include "foundation/containers.h"
#include "foundation/data_object.h"

namespace GameData {

struct TField {
    int16_t Column;
    int16_t Row;
};

class TArea : public Data::TDataObject {
public:
    TArea() = default;
    ~TArea() override;

    Data::TDynamicArray<TField> Cells;  // sorted by row, then column
    int32_t FightBackground = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void AddCell(int32_t column, int32_t row);
    bool ContainsCell(int32_t column, int32_t row) const;
    // Index of the nearest cell by squared distance, the first on ties; -1 when empty.
    int FindNearestCell(int32_t column, int32_t row) const;
    // Every cell lies on a map of that size.
    bool LiesWithin(int32_t width, int32_t height) const;
};

}  // namespace GameData
