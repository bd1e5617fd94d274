#include "world/fog.h"

#include "engine/sprite.h"
#include "world/group.h"
#include "world/player.h"

namespace GameData {

TFog::TFog(TPlayer* player) : Player(player), Scenario(player ? player->Scenario : nullptr) {}
TFog::~TFog() = default;

void TFog::Assign(const Data::TDataObject& source) { Data::TDataObject::Assign(source); }
void TFog::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TFog::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TFog::Clear() {}

}  // namespace GameData
