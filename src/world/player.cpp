#include "world/player.h"

#include "ai/ai_handler.h"
#include "world/fog.h"
#include "world/group.h"

namespace GameData {

TPlayer::TPlayer(TScenario* scenario)
    : Scenario(scenario),
      Fog(std::make_unique<TFog>(this)),
      AI(std::make_unique<AIHandler::TAIHandler>(this)),
      ArrivalArea(std::make_unique<TArea>()) {}

TPlayer::~TPlayer() {
    for (TNotification* n : Notifications) delete n;
}

void TPlayer::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TPlayer::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TPlayer::Clear() {}

}  // namespace GameData
