// Commands whose world side is still being built: each reports itself as not yet there.
#include "script/conversation.h"

namespace GameData {

// The parameter text is left unnamed and unread, so a call with wrong or missing arguments ends in
// the same message as a correct one. There is no return statement: the body relies on ScriptError
// not coming back, because running off the end of a function that returns int32_t is undefined
// behaviour. Any path added here that finishes normally has to return a value.
int32_t TConversation::GetProperty(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::SetProperty(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// No unit is looked at, so the error comes even when the set the script names would turn out to be
// empty.
int32_t TConversation::SetPropertyToAll(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::ChangeProperty(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::ChangePropertyToAll(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// The second string is unnamed as well, so nothing is added to the output text before the error is
// raised.
int32_t TConversation::ClearAfterEffect(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AddAfterEffect(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AddAfterEffects(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AddAfterEffectToAll(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::DeleteAllAfterEffectsOfType(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::LearnSpell(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AllowSpell(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// A question gets no answer here, neither a truth value nor a result. Control leaves through
// ScriptError, so a page cannot take the failure for a plain no.
int32_t TConversation::KnowsSpell(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::HasAllowedSpell(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::LearnSkill(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AllowSkill(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::KnowsSkill(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::HasAllowedSkill(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// The message is put together at the moment of the call, from the fixed text and whatever
// CurrentCommand holds then. That is how identical bodies still name different commands, and why
// CurrentCommand has to be set before a handler is entered.
int32_t TConversation::ActivateTask(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::DeactivateTask(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AssignUnits(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::UnassignUnits(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AssignArmy(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::UnassignArmy(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::DeleteTask(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AssignUnitsArmy(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::UnassignUnitsArmy(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// The error is raised before any relation is touched, so there is no half-done change to undo. The
// same holds for the unit and city commands below.
int32_t TConversation::ChangeRelation(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::SetFogArea(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::PlaceUnitOfPrototype(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::DeleteUnit(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::KillUnit(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::SetCityOwner(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::PlaceUnitsToCity(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::MoveGroup(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::EnableMerchant(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
// The map and view commands stop in the same way: the error is the whole effect of the call, and
// neither weather, doodles nor view position are altered first.
int32_t TConversation::SetWeatherState(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::ChangeDoodle(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::AddDoodle(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::DeleteDoodle(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::PlayAnimation(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::CenterViewTo(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }
int32_t TConversation::CenterViewToUnit(std::string&, std::string&) { ScriptError("Command not built yet: " + CurrentCommand); }

}  // namespace GameData
