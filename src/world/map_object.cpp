#include "world/map_object.h"

#include "world/scenario.h"

namespace GameData {

TMapObject::TMapObject(TScenario* scenario) : Scenario(scenario) {}
TMapObject::~TMapObject() = default;

void TMapObject::Assign(const Data::TDataObject& source) { Data::TDataObject::Assign(source); }
void TMapObject::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TMapObject::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TMapObject::Clear() {}
int32_t TMapObject::GetFrame() const { return 0; }
void TMapObject::ApplyToMap() {}
void TMapObject::Tick() {}
Platform::TRect TMapObject::GetBounds() const { return {}; }
Platform::TRect TMapObject::GetSelectionBounds() const { return GetBounds(); }
bool TMapObject::HitTest(int32_t, int32_t) const { return false; }
void TMapObject::DrawOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawMarkerOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawMarkerOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawOverlayOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawOverlayOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::Select() { Selected = 1; }
void TMapObject::Deselect() { Selected = 0; }

}  // namespace GameData
