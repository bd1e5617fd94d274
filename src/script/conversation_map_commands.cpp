// Conversation commands that change what the map shows and which scripts run: doodles,
// animations, the weather, the view, other conversations and quests.
#include <memory>

#include "script/conversation_script.h"
#include "world/quest_objective.h"
#include "script/script_world_queries.h"
#include "world/decoration.h"
#include "world/doodle.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;
// The default of a position that was not given.
constexpr int32_t kNoPosition = -1000;

}  // namespace

int32_t TConversationScript::Call(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // The other conversation is handed to the scenario's queue instead of being run at this spot.
    // An unknown number does not get this far, since RequireConversation yields a reference.
    Talk.Scenario->QueueConversation(&RequireConversation(id));
    return kTrue;
}

int32_t TConversationScript::SetActive(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // Any value other than 0 switches the conversation on, so 5 is stored as 1.
    RequireConversation(id).Active = value != 0;
    return kTrue;
}

int32_t TConversationScript::ResetQuest(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TQuestObjective* quest = RequireScenario().Quests.FindByID(id);
    if (!quest) ScriptError(FormatMessage("Quest/Objective not found: %d.", id));
    // Objectives are in the same list, so the type is checked before anything is reset.
    if (quest->Type != kQuestType) ScriptError(FormatMessage("Quest/Objective is not of quest type: %d.", id));
    quest->Reset();
    return kTrue;
}

// Uses Talk.Scenario unchecked, so callers go through RequireScenario first. The result points at
// the scenario's own entry, not at a copy, and is null when no entry has the number.
const TDoodlePrototype* TConversationScript::FindDoodlePrototype(int32_t id) const {
    const TDoodlePrototype* found = nullptr;
    for (const TDoodlePrototype& prototype : Talk.Scenario->DoodlePrototypes)
        if (prototype.ID == id) found = &prototype;  // the last of an ID counts
    return found;
}

int32_t TConversationScript::ChangeDoodle(std::string& parameters, std::string&) {
    int32_t doodleID = NextValue(parameters);
    int32_t prototypeID = NextValue(parameters);
    // A move needs both coordinates: with only x given, y keeps kNoPosition and the doodle stays
    // where it is.
    int32_t x = OptionalValue(parameters, kNoPosition);
    int32_t y = OptionalValue(parameters, kNoPosition);
    int32_t enabled = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    TMapObject* object = scenario.FindObjectByID(doodleID);
    // A missing object ends the command quietly, before the prototype is even looked up; an object
    // of another kind is an error.
    if (!object) return kTrue;
    if (object->Kind != kMapObjectDoodle) ScriptError(FormatMessage("No doodle found with ID = %d!", doodleID));
    const TDoodlePrototype* prototype = FindDoodlePrototype(prototypeID);
    if (!prototype) ScriptError(FormatMessage("No doodle prototype found with ID = %d!", prototypeID));
    auto* doodle = static_cast<TDoodle*>(object);
    // Without the parameter the present state is kept. It is read before SetPrototype, so the old
    // state holds whatever the new prototype brings with it.
    if (enabled == -1) enabled = doodle->Enabled;
    doodle->SetPrototype(prototype);
    doodle->Enabled = enabled != 0;
    // The terrain keeps the old footprint until its next rebuild.
    if (x != kNoPosition && y != kNoPosition) scenario.MoveObject(scenario.Objects.IndexOf(doodle), x, y);
    return kTrue;
}

int32_t TConversationScript::AddDoodle(std::string& parameters, std::string&) {
    int32_t prototypeID = NextValue(parameters);
    int32_t x = OptionalValue(parameters, kNoPosition);
    int32_t y = OptionalValue(parameters, kNoPosition);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    const TDoodlePrototype* prototype = FindDoodlePrototype(prototypeID);
    if (!prototype) ScriptError(FormatMessage("No doodle prototype found with ID = %d!", prototypeID));
    // Held by a unique_ptr while the doodle is being filled in, so that an exception in these
    // steps does not leak it.
    auto doodle = std::make_unique<TDoodle>(&scenario);
    doodle->SetPrototype(prototype);
    // Positions are stored in 16 bits. The default of -1000 fits, so a doodle added without
    // coordinates is placed there; 40000 would turn into -25536.
    doodle->X = int16_t(x);
    doodle->Y = int16_t(y);
    doodle->ID = scenario.NewID();
    // Ownership is given up just before the scenario takes the object; the plain pointer is kept
    // because the ID is read from it further down.
    TDoodle* added = doodle.release();
    scenario.AddObject(added);
    // Comes after AddObject, so that the rebuilt terrain includes the new doodle. The selected
    // range is refreshed last, against the new terrain.
    scenario.RebuildTerrain();
    RefreshSelectedRange(scenario);
    // Hands the new number to the script, which can pass it to ChangeDoodle or DeleteDoodle later.
    Talk.Locals[0] = added->ID;
    return kTrue;
}

int32_t TConversationScript::DeleteDoodle(std::string& parameters, std::string&) {
    int32_t doodleID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    // An unknown number deletes nothing and is no error, but the terrain and the range are still
    // brought up to date below.
    if (TMapObject* object = scenario.FindObjectByID(doodleID)) {
        if (object->Kind != kMapObjectDoodle) ScriptError(FormatMessage("No doodle found with ID = %d!", doodleID));
        scenario.DeleteObject(object, false);
    }
    scenario.RebuildTerrain();
    RefreshSelectedRange(scenario);
    return kTrue;
}

int32_t TConversationScript::PlayAnimation(std::string& parameters, std::string&) {
    int32_t spriteID = NextValue(parameters);
    int32_t x = NextValue(parameters);
    int32_t y = NextValue(parameters);
    int32_t layer = NextValue(parameters);
    int32_t frameRepeat = NextValue(parameters);
    int32_t startDelay = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    auto* animation = new TAnimation(&scenario);
    animation->Setup(spriteID, int16_t(x), int16_t(y), int16_t(layer), frameRepeat, startDelay);
    scenario.AddObject(animation);
    // Set after AddObject, on the object that the scenario now holds.
    animation->ForceRedraw = 1;
    // Cleared here because the scenario has just been given an animation to play.
    scenario.NoAnimationRunning = false;
    return kTrue;
}

int32_t TConversationScript::SetWeatherState(std::string& parameters, std::string&) {
    int32_t kind = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // The weather kinds run from 0 to 4; the check keeps any other number from reaching
    // SetWeather.
    if (kind < 0 || kind > 4) ScriptError(FormatMessage("Bad weather state! State=%d", kind));
    RequireScenario().SetWeather(kind);
    return kTrue;
}

int32_t TConversationScript::CenterViewTo(std::string& parameters, std::string&) {
    int32_t x = NextValue(parameters);
    int32_t y = NextValue(parameters);
    int32_t steps = OptionalValue(parameters, 1);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    // The view moves only while the player whose turn it is is also the one watching; otherwise
    // the command does nothing and still succeeds. Half the view size is taken off to get the
    // corner: x 50 in a view 20 wide scrolls to 40.
    if (scenario.GetCurrentPlayer() && scenario.GetCurrentPlayer() == scenario.ViewingPlayer)
        scenario.ScrollTo(x - scenario.ViewWidth / 2, y - scenario.ViewHeight / 2, steps);
    return kTrue;
}

int32_t TConversationScript::CenterViewToUnit(std::string& parameters, std::string&) {
    int32_t unitID = NextValue(parameters);
    int32_t steps = OptionalValue(parameters, 1);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    TUnit* unit = FindUnit(unitID);
    // The position comes from the group, so an unknown unit, or one that is in no group, leaves
    // the view where it is.
    TGroup* group = unit ? unit->GetGroup() : nullptr;
    if (group && scenario.GetCurrentPlayer() && scenario.GetCurrentPlayer() == scenario.ViewingPlayer)
        scenario.ScrollTo(group->X - scenario.ViewWidth / 2, group->Y - scenario.ViewHeight / 2, steps);
    return kTrue;
}

}  // namespace GameData
