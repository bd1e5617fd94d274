#include "world/location.h"

namespace GameData {

TLocation::TLocation(TScenario* scenario)
    : TMapObject(scenario),
      OwnCells(std::make_unique<TArea>()),
      EntryCells(std::make_unique<TArea>()),
      VisibilityArea(std::make_unique<TArea>()) {
    Kind = kMapObjectLocation;
}
TLocation::~TLocation() = default;

void TLocation::LoadFromStream(Platform::Stream& stream) { TMapObject::LoadFromStream(stream); }
void TLocation::SaveToStream(Platform::Stream& stream) const { TMapObject::SaveToStream(stream); }
void TLocation::Clear() { TMapObject::Clear(); }

TBuilding::TBuilding(TScenario* scenario) : TLocation(scenario) {
    Kind = kMapObjectBuilding;
    DisplayName = "Budova";
}
Gfx::TSprite* TBuilding::GetSprite() const { return nullptr; }
Platform::TRect TBuilding::GetBounds() const { return {}; }
bool TBuilding::HitTest(int32_t, int32_t) const { return false; }

}  // namespace GameData
