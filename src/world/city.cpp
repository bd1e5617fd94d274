#include "world/city.h"

#include "world/group.h"
#include "world/unit.h"

namespace GameData {

TCity::TCity(TScenario* scenario)
    : TLocation(scenario),
      FightGroup(std::make_unique<TGroup>(scenario)),
      StandingGroup(std::make_unique<TGroup>(scenario)),
      ExtraArea(std::make_unique<TArea>()) {
    Kind = kMapObjectCity;
    DrawLayer = kCityDrawLayer;
    DisplayName = "Mesto";
    DefenderSlots.SetLength(kGroupSlots);
    Merchants[0] = std::make_unique<TInnkeeperMerchant>();
    Merchants[1] = std::make_unique<TMageMerchant>();
    Merchants[2] = std::make_unique<TBattleMasterMerchant>();
    Merchants[3] = std::make_unique<THerbalistMerchant>();
    Merchants[4] = std::make_unique<TCustomMerchant>();
    Merchants[5] = std::make_unique<TCustomMerchant>();
}
TCity::~TCity() = default;

void TCity::LoadFromStream(Platform::Stream& stream) { TLocation::LoadFromStream(stream); }
void TCity::SaveToStream(Platform::Stream& stream) const { TLocation::SaveToStream(stream); }
void TCity::Clear() { TLocation::Clear(); }
Gfx::TSprite* TCity::GetSprite() const { return nullptr; }
void TCity::Tick() {}
Platform::TRect TCity::GetBounds() const { return {}; }
bool TCity::HitTest(int32_t, int32_t) const { return false; }
void TCity::DrawOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TCity::DrawOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TCity::DrawOverlayOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TCity::DrawOverlayOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TCity::Deselect() { TLocation::Deselect(); }

}  // namespace GameData
