// The text orders that scripts queue for a computer player, and their runner on its worker.
#include <charconv>
#include <string_view>

#include "ai/ai_handler.h"
#include "world/scenario.h"

namespace AIHandler {

namespace {

// Builds the text that ExecuteScriptCommands takes apart again: the word ASSIGN_UNIT_TASK with 12
// and 7 becomes "ASSIGN_UNIT_TASK 12 7".
std::string Order(const char* word, int32_t a) { return std::string(word) + " " + std::to_string(a); }
std::string Order(const char* word, int32_t a, int32_t b) { return Order(word, a) + " " + std::to_string(b); }

// The result is a view into the caller's text, not a copy, so that text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The next word of a working text, which loses it and the blank after it.
std::string_view NextWord(std::string_view& text) {
    // Trimming first keeps doubled blanks from yielding an empty word: from "12  7" the first call
    // leaves " 7", and the second still finds "7".
    text = Trim(text);
    size_t blank = text.find(' ');
    std::string_view word = blank == std::string_view::npos ? text : text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    return Trim(word);
}

// A damaged stored order must not stop the turn: a bad number makes the order do nothing.
bool NextNumber(std::string_view& text, int32_t& value) {
    // The whole word has to be a number in the range of int32_t. "12x" is refused because parsing
    // stops before the end of the word, and a tab between two numbers fails the same way, as only
    // a blank separates words.
    std::string_view word = NextWord(text);
    if (word.empty()) return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

// The Queue methods store nothing but text. Whether the IDs exist is settled when the order runs,
// and false means here only that the queue was full.
bool TAIHandler::QueueDeleteTask(int32_t taskID) { return Orders.Push(Order("DELETE_TASK", taskID)); }
bool TAIHandler::QueueAssignUnitTask(int32_t unitID, int32_t taskID) {
    return Orders.Push(Order("ASSIGN_UNIT_TASK", unitID, taskID));
}
bool TAIHandler::QueueUnassignUnitTask(int32_t unitID) { return Orders.Push(Order("UNASSIGN_UNIT_TASK", unitID)); }
bool TAIHandler::QueueAssignArmyTask(int32_t armyID, int32_t taskID) {
    return Orders.Push(Order("ASSIGN_ARMY_TASK", armyID, taskID));
}
bool TAIHandler::QueueUnassignArmyTask(int32_t armyID) { return Orders.Push(Order("UNASSIGN_ARMY_TASK", armyID)); }
bool TAIHandler::QueueAddUnitArmy(int32_t unitID, int32_t armyID) {
    return Orders.Push(Order("ADD_UNIT_ARMY", unitID, armyID));
}
bool TAIHandler::QueueRemoveUnitArmy(int32_t unitID) { return Orders.Push(Order("REMOVE_UNIT_ARMY", unitID)); }
bool TAIHandler::QueueActivateTask(int32_t taskID) { return Orders.Push(Order("ACTIVATE_TASK", taskID)); }
bool TAIHandler::QueueDeactivateTask(int32_t taskID) { return Orders.Push(Order("DEACTIVATE_TASK", taskID)); }

// Runs the queued orders, oldest first, until none is left. True means that at least one was taken
// from the queue, even if it had no effect; RunPasses then starts its multitasks afresh and may
// add a pass.
bool TAIHandler::ExecuteScriptCommands() {
    if (Orders.Count == 0) return false;
    while (Orders.Count > 0) {
        // The string must stay alive for the whole round, since word and rest are views into it.
        const std::string text = Orders.Pop();
        std::string_view rest = text;
        const std::string_view word = NextWord(rest);
        // The AI unit of a game unit that the scenario still holds.
        auto unitOf = [&](int32_t id) -> TAIUnit* {
            // The scenario is asked first, so an AI unit whose game unit has left it is not handed
            // out.
            if (!Scenario || !Scenario->Units.FindByID(id)) return nullptr;
            return FindAIUnitByUnitID(id);
        };
        int32_t a = 0, b = 0;
        // The order has already left the queue, so a word that matches no branch, a bad number or
        // an unknown ID simply drops it, and the loop goes on with the next.
        if (word == "DELETE_TASK") {
            if (!NextNumber(rest, a)) continue;
            if (TAITask* task = FindTask(a)) DeleteTask(task);
        } else if (word == "ASSIGN_UNIT_TASK") {
            if (!NextNumber(rest, a) || !NextNumber(rest, b)) continue;
            TAIUnit* unit = unitOf(a);
            TAITask* task = FindTask(b);
            if (unit && task) task->AddUnit(unit);
        } else if (word == "UNASSIGN_UNIT_TASK") {
            if (!NextNumber(rest, a)) continue;
            TAIUnit* unit = unitOf(a);
            // The order names only the unit; its task is found through the unit itself.
            TAITask* task = unit ? FindTaskOfUnit(unit) : nullptr;
            if (task) task->UnassignUnit(unit);
        } else if (word == "ASSIGN_ARMY_TASK") {
            if (!NextNumber(rest, a) || !NextNumber(rest, b)) continue;
            TAIArmy* army = FindArmy(a);
            TAITask* task = FindTask(b);
            if (army && task) task->AddArmy(army);
        } else if (word == "UNASSIGN_ARMY_TASK") {
            if (!NextNumber(rest, a)) continue;
            TAIArmy* army = FindArmy(a);
            if (!army) continue;
            // Only the first task that holds a unit of the army gives it up.
            for (TAITask* task : Tasks)
                if (task->HoldsUnitOfArmy(army)) {
                    task->RemoveArmy(army);
                    break;
                }
        } else if (word == "ADD_UNIT_ARMY") {
            if (!NextNumber(rest, a) || !NextNumber(rest, b)) continue;
            TAIUnit* unit = unitOf(a);
            TAIArmy* army = FindArmy(b);
            if (unit && army) army->AddUnit(unit);
        } else if (word == "REMOVE_UNIT_ARMY") {
            if (!NextNumber(rest, a)) continue;
            TAIUnit* unit = unitOf(a);
            // As with tasks, the army is found through the unit, and a unit without one changes
            // nothing.
            if (TAIArmy* army = unit ? FindArmyOfUnit(unit) : nullptr) army->RemoveUnit(unit);
        } else if (word == "ACTIVATE_TASK") {
            if (!NextNumber(rest, a)) continue;
            TAITask* task = FindTask(a);
            // Only a task whose target still validates can be activated, and its cell is brought
            // up to date before the passes work with it. Deactivating has no such condition.
            if (task && task->Target().Validate()) {
                task->Target().UpdateCell();
                task->Active = 1;
            }
        } else if (word == "DEACTIVATE_TASK") {
            if (!NextNumber(rest, a)) continue;
            // Only the flag changes. The task keeps its units, whereas UpdateTasks also releases
            // them when it gives a target up.
            if (TAITask* task = FindTask(a)) task->Active = 0;
        }
    }
    return true;
}

}  // namespace AIHandler
