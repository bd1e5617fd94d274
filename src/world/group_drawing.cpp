#include "world/group.h"

namespace GameData {

Gfx::TSprite* TGroup::GetSprite() const { return nullptr; }
int32_t TGroup::GetFrame() const { return Frame; }
Platform::TRect TGroup::GetBounds() const { return {X - 20, Y - 20, X + 21, Y + 21}; }
Platform::TRect TGroup::GetSelectionBounds() const { return {}; }
void TGroup::DrawMarkerOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TGroup::DrawMarkerOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TGroup::DrawOverlayOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TGroup::DrawOverlayOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}

}  // namespace GameData
