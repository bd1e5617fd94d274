#include "ai/ai_handler.h"

namespace AIHandler {

// A stand-in until the computer players are built: the record is the base's.
TAIHandler::TAIHandler(GameData::TPlayer* player) : Player(player) {}
TAIHandler::~TAIHandler() = default;
void TAIHandler::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TAIHandler::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TAIHandler::Clear() {}

}  // namespace AIHandler
