#include "world/doodle.h"

#include "world/scenario.h"

namespace GameData {

TDoodle::TDoodle(TScenario* scenario) : TMapObject(scenario) {
    Kind = kMapObjectDoodle;
    DisplayName = "Čarbanica";
}
TDoodle::~TDoodle() = default;

void TDoodle::LoadFromStream(Platform::Stream& stream) { TMapObject::LoadFromStream(stream); }
void TDoodle::SaveToStream(Platform::Stream& stream) const { TMapObject::SaveToStream(stream); }
void TDoodle::Clear() { TMapObject::Clear(); }
Gfx::TSprite* TDoodle::GetSprite() const { return Sprite; }
int32_t TDoodle::GetFrame() const { return 0; }
void TDoodle::ApplyToMap() {}
void TDoodle::Tick() {}

}  // namespace GameData
