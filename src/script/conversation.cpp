/*
 * Hands loading and saving of a conversation straight on to the base data object; construction and
 * destruction use the members' own defaults.
 */
#include "script/conversation.h"

namespace GameData {

TConversation::TConversation() = default;
TConversation::~TConversation() = default;
void TConversation::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TConversation::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TConversation::Clear() {}

}  // namespace GameData
