/*
 * Keeps the cell-made places: it loads, saves and clears their three areas and works out sight and
 * pixel bounds from them. The constructor creates all three areas, so the other methods use them
 * without a null test. Loading and saving must run in the same order, base record first, since the
 * fields follow one another in the stream. A building has no sprite, so its bounds and hit test
 * come from its own cells.
 */
#include "world/location.h"

#include <algorithm>

#include "world/rule_helpers.h"

namespace GameData {

TLocation::TLocation(TScenario* scenario)
    : TMapObject(scenario),
      OwnCells(std::make_unique<TArea>()),
      EntryCells(std::make_unique<TArea>()),
      VisibilityArea(std::make_unique<TArea>()) {
    Kind = kMapObjectLocation;
}

TLocation::~TLocation() = default;

void TLocation::LoadFromStream(Platform::Stream& stream) {
    TMapObject::LoadFromStream(stream);
    Data::ReadString(stream, Name);
    OwnCells->LoadFromStream(stream);
    EntryCells->LoadFromStream(stream);
    VisibilityArea->LoadFromStream(stream);
    // The save holds just Name; loading replaces whatever label the constructor set, such as a
    // building's.
    DisplayName = Name;
}

void TLocation::SaveToStream(Platform::Stream& stream) const {
    TMapObject::SaveToStream(stream);
    Data::WriteString(stream, Name);
    OwnCells->SaveToStream(stream);
    EntryCells->SaveToStream(stream);
    VisibilityArea->SaveToStream(stream);
}

void TLocation::Clear() {
    TMapObject::Clear();
    Name.clear();
    OwnCells->Clear();
    EntryCells->Clear();
    VisibilityArea->Clear();
}

const TArea& TLocation::SightArea() const {
    return VisibilityArea->Cells.Count() > 0 ? *VisibilityArea : *OwnCells;
}

Platform::TRect TLocation::GetCellBounds() const {
    const auto& cells = OwnCells->Cells;
    // Must come before cells[0] is read as the starting minimum and maximum.
    if (cells.Count() == 0) return {};
    int32_t c0 = cells[0].Column, c1 = c0, r0 = cells[0].Row, r1 = r0;
    for (const TField& f : cells) {
        c0 = std::min<int32_t>(c0, f.Column);
        c1 = std::max<int32_t>(c1, f.Column);
        r0 = std::min<int32_t>(r0, f.Row);
        r1 = std::max<int32_t>(r1, f.Row);
    }
    // Right and bottom lie one cell past the last: columns 2 to 4 span 2 * kCellSize to 5 *
    // kCellSize.
    return {kCellSize * c0, kCellSize * r0, kCellSize * c1 + kCellSize, kCellSize * r1 + kCellSize};
}

TBuilding::TBuilding(TScenario* scenario) : TLocation(scenario) {
    Kind = kMapObjectBuilding;
    DisplayName = "Budova";
}

Gfx::TSprite* TBuilding::GetSprite() const { return nullptr; }
Platform::TRect TBuilding::GetBounds() const { return GetCellBounds(); }
// Tests the cells themselves, so a gap inside the bounding rectangle is no hit.
bool TBuilding::HitTest(int32_t x, int32_t y) const { return OwnCells->ContainsCell(x / kCellSize, y / kCellSize); }

}  // namespace GameData
