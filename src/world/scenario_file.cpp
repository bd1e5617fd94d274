#include "world/scenario_file.h"

#include "engine/sprite.h"
#include "world/scenario.h"

namespace GameData {

TScenarioThumbNail::TScenarioThumbNail() : Picture(std::make_unique<Gfx::TSprite>()) {}
TScenarioThumbNail::~TScenarioThumbNail() = default;

void TScenario::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TScenario::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }

}  // namespace GameData
