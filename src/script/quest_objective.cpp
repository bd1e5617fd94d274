/*
 * Gives quest records and their checks construction and stream methods: a quest hands loading and
 * saving to its base class, while a check's stream methods and both Clear methods do nothing.
 */
#include "script/quest_objective.h"

namespace GameData {

TCheck::TCheck(TQuestObjective* owner) : Owner(owner) {}
TCheck::~TCheck() = default;
void TCheck::LoadFromStream(Platform::Stream&) {}
void TCheck::SaveToStream(Platform::Stream&) const {}
void TCheck::Clear() {}

TQuestObjective::TQuestObjective() = default;
TQuestObjective::~TQuestObjective() = default;
void TQuestObjective::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TQuestObjective::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TQuestObjective::Clear() {}

}  // namespace GameData
