// Conversation commands that change what the map shows and which scripts run: doodles,
// animations, the weather, the view, other conversations and quests.
#include "script/conversation.h"
#include "script/quest_objective.h"
#include "world/scenario.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;

}  // namespace

int32_t TConversation::Call(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Scenario->QueueConversation(&RequireConversation(id));
    return kTrue;
}

int32_t TConversation::SetActive(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    RequireConversation(id).Active = value != 0;
    return kTrue;
}

int32_t TConversation::ResetQuest(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TQuestObjective* quest = RequireScenario().Quests.FindByID(id);
    if (!quest) ScriptError(FormatMessage("Quest/Objective not found: %d.", id));
    if (quest->Type != kQuestType) ScriptError(FormatMessage("Quest/Objective is not of quest type: %d.", id));
    quest->Reset();
    return kTrue;
}

}  // namespace GameData
