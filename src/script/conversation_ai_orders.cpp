// Conversation commands that steer computer players: each finds the handler that owns the task,
// army or unit and queues a text order on it, which the handler carries out on its own turn.
#include "ai/ai_handler.h"
#include "script/conversation_script.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

// Returned by the commands here that reach their end; failures leave through ScriptError instead.
constexpr int32_t kTrue = 1;

using AIHandler::TAIHandler;

// A unit in neither a group nor a city counts as offline, and the assign commands refuse it with
// an error.
bool IsOffline(const TUnit& unit) { return !unit.GetGroup() && !unit.GetCity(); }

std::string WithID(const char* text, int32_t id) { return text + std::to_string(id); }

// The fault text brings its own leading space: "AssignUnits", 7 and " is offline!" give
// "[AssignUnits] Unit with id: 7 is offline!".
std::string UnitFault(const char* command, int32_t id, const char* fault) {
    return std::string("[") + command + "] Unit with id: " + std::to_string(id) + fault;
}

}  // namespace

// The first player, in index order, whose handler answers.
template <typename Found>
static TAIHandler* FirstHandler(TScenario& scenario, Found found) {
    // Players without an AI are passed over before HandlerOf is called for them. The search stops
    // at the first match, so the lower player index wins, and null means that no handler matched.
    for (TPlayer* player : scenario.Players)
        if (player->AI && found(AIHandler::HandlerOf(*player))) return &AIHandler::HandlerOf(*player);
    return nullptr;
}

// Null when no computer player has the task; the commands below turn that into a script error
// before they use the pointer.
TAIHandler* TConversationScript::TaskHandler(int32_t taskID) {
    return FirstHandler(RequireScenario(), [&](TAIHandler& ai) { return ai.FindTask(taskID) != nullptr; });
}

TAIHandler* TConversationScript::ArmyHandler(int32_t armyID) {
    return FirstHandler(RequireScenario(), [&](TAIHandler& ai) { return ai.FindArmy(armyID) != nullptr; });
}

int32_t TConversationScript::ActivateTask(std::string& parameters, std::string&) {
    int32_t task = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TAIHandler* ai = TaskHandler(task);
    // ScriptError must not return, because the next line uses ai unchecked. The other commands
    // lean on this in the same way.
    if (!ai) ScriptError(FormatMessage("Task with given ID not found: %d", task));
    ai->QueueActivateTask(task);
    return kTrue;
}

int32_t TConversationScript::DeactivateTask(std::string& parameters, std::string&) {
    int32_t task = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TAIHandler* ai = TaskHandler(task);
    if (!ai) ScriptError(FormatMessage("Task with given ID not found: %d", task));
    ai->QueueDeactivateTask(task);
    return kTrue;
}

int32_t TConversationScript::DeleteTask(std::string& parameters, std::string&) {
    int32_t task = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TAIHandler* ai = TaskHandler(task);
    if (!ai) ScriptError(WithID("[DeleteTask] Task with given ID not found: ", task));
    ai->QueueDeleteTask(task);
    return kTrue;
}

int32_t TConversationScript::AssignArmy(std::string& parameters, std::string&) {
    int32_t task = NextValue(parameters);
    int32_t army = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TAIHandler* ai = TaskHandler(task);
    if (!ai) ScriptError(WithID("[AssignArmy] Task with given ID not found: ", task));
    // The queue takes the army first and the task second, the reverse of the script's order. Both
    // are plain integers, so the compiler would not notice a swap. Only the task is looked up
    // here; the army number is passed on as given.
    ai->QueueAssignArmyTask(army, task);
    return kTrue;
}

int32_t TConversationScript::UnassignArmy(std::string& parameters, std::string&) {
    int32_t army = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // The script names no task here, so the handler is found through the army itself.
    TAIHandler* ai = ArmyHandler(army);
    if (!ai) ScriptError(WithID("[UnAssignArmy] Army with given ID not found: ", army));
    ai->QueueUnassignArmyTask(army);
    return kTrue;
}

int32_t TConversationScript::AssignUnits(std::string& parameters, std::string&) {
    int32_t task = NextValue(parameters);
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    if (unitIDs.empty()) ScriptError(FormatMessage("Command should have at least %d parameters!", 1));
    TAIHandler* ai = TaskHandler(task);
    if (!ai) ScriptError(FormatMessage("Task with given ID not found: %d", task));
    // Orders are queued one unit at a time, so an error on the third unit leaves the orders of the
    // first two in the queue.
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        // An unknown number is skipped without an error, so a list may still name units that no
        // longer exist.
        if (!unit) continue;
        if (IsOffline(*unit)) ScriptError(UnitFault("AssignUnits", id, " is offline!"));
        // The order goes into the queue of the handler that has the task, so the unit must belong
        // to that handler's player.
        if (unit->GetPlayer() != ai->Player) ScriptError(UnitFault("AssignUnits", id, " doesn't have good player!"));
        if (!ai->FindAIUnit(unit)) ScriptError(UnitFault("AssignUnits", id, " doesn't have an AIUnit!"));
        ai->QueueAssignUnitTask(id, task);
    }
    return kTrue;
}

int32_t TConversationScript::UnassignUnits(std::string& parameters, std::string&) {
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    if (unitIDs.empty()) ScriptError("[UnAssignUnits] Command should have at least 1 parameter!");
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        if (!unit) continue;
        // No task or army is given, so the handler is the first one that knows the unit.
        // Talk.Scenario needs no check here, because FindUnit returns null without a scenario and
        // the loop has then already moved on.
        TAIHandler* ai = FirstHandler(*Talk.Scenario, [&](TAIHandler& h) { return h.FindAIUnit(unit) != nullptr; });
        if (!ai) ScriptError(UnitFault("UnAssignUnits", id, " doesn't have an AI unit!"));
        ai->QueueUnassignUnitTask(id);
    }
    return kTrue;
}

int32_t TConversationScript::AssignUnitsArmy(std::string& parameters, std::string&) {
    int32_t army = NextValue(parameters);
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    if (unitIDs.empty()) ScriptError("[AssignUnitsArmy] Command should have at least 2 parameters!");
    TAIHandler* ai = ArmyHandler(army);
    if (!ai) ScriptError(WithID("[AssignUnitsArmy] Army with given ID not found: ", army));
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        if (!unit) continue;
        // Tested before the owner, so an offline unit raises the error even when it belongs to
        // another player.
        if (IsOffline(*unit)) ScriptError(UnitFault("AssignUnitsArmy", id, " is offline!"));
        // A unit of another player is passed over here, where AssignUnits raises an error; a list
        // of mixed owners therefore orders only the units of the army's own player.
        if (unit->GetPlayer() != ai->Player) continue;
        if (!ai->FindAIUnit(unit)) ScriptError(UnitFault("AssignUnitsArmy", id, " doesn't have an AIUnit!"));
        ai->QueueAddUnitArmy(id, army);
    }
    return kTrue;
}

int32_t TConversationScript::UnassignUnitsArmy(std::string& parameters, std::string&) {
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    if (unitIDs.empty()) ScriptError("[UnAssignUnitsArmy] Command should have at least 1 parameter!");
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        if (!unit) continue;
        bool queued = false;
        // Goes through all the players instead of stopping at the first match as FirstHandler
        // does, so that a second handler knowing the same unit is noticed.
        for (TPlayer* player : Talk.Scenario->Players) {
            if (!player->AI || !AIHandler::HandlerOf(*player).FindAIUnit(unit)) continue;
            // The first handler's order is already queued at this point; the error only keeps the
            // second from being added.
            if (queued) ScriptError("AIUnit in two AIHandlers!");
            AIHandler::HandlerOf(*player).QueueRemoveUnitArmy(id);
            queued = true;
        }
        if (!queued) ScriptError(UnitFault("UnAssignUnitsArmy", id, " doesn't have an AI Unit!"));
    }
    return kTrue;
}

}  // namespace GameData
