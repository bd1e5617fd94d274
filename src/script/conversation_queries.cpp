// Conversation commands that read the conversation and the world into LOCAL0 (and LOCAL1).
#include "world/conversation.h"
#include "world/city.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;

int32_t CellOf(int16_t pixel) { return pixel / kCellSize; }

}  // namespace

TMerchant* TConversation::FindMerchant(int32_t id) const {
    if (!Scenario) return nullptr;
    for (TMapObject* object : Scenario->Objects) {
        if (object->Kind != kMapObjectCity) continue;
        for (auto& merchant : static_cast<TCity*>(object)->Merchants)
            if (merchant && merchant->ID == id) return merchant.get();
    }
    return nullptr;
}

TConversation& TConversation::RequireConversation(int32_t id) {
    TConversation* conversation = RequireScenario().Conversations.FindByID(id);
    if (!conversation) ScriptError(FormatMessage("Conversation not found! ID=%d", id));
    return *conversation;
}

TQuestObjective& TConversation::RequireRecord(int32_t id, int32_t type, const char* missing, const char* wrongType) {
    TQuestObjective* record = RequireScenario().Quests.FindByID(id);
    if (!record) ScriptError(missing + std::to_string(id));
    if (record->Type != type) ScriptError(wrongType + std::to_string(id));
    return *record;
}

int32_t TConversation::GetChosen(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Locals[0] = ChosenAnswer;
    return kTrue;
}

int32_t TConversation::GetUnitsInGroup(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Locals[0] = Group ? Group->GetUnitCount() : 0;
    return kTrue;
}

int32_t TConversation::GetUnitID(std::string& parameters, std::string&) {
    int32_t slot = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    if (!Group) ScriptError("No group to get UnitID from!");
    if (slot < 0 || slot >= Group->GetUnitCount()) ScriptError("Bad unit index!");
    Locals[0] = Group->Units[slot]->ID;
    return kTrue;
}

int32_t TConversation::GetTurn(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Locals[0] = RequireScenario().Day;
    return kTrue;
}

int32_t TConversation::GetQuestState(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Locals[0] = RequireRecord(id, kQuestType, "Quest with qiven ID not found! ID=",
                              "TQuestObjective is not of Quest type! ID=")
                    .State;
    return kTrue;
}

int32_t TConversation::GetObjectiveState(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Locals[0] = RequireRecord(id, kObjectiveType, "Objective with qiven ID not found! ID=",
                              "TQuestObjective is not of Objective type! ID=")
                    .State;
    return kTrue;
}

int32_t TConversation::ShowQuestHeroName(std::string& parameters, std::string& output) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    output += RequireRecord(id, kQuestType, "Quest with qiven ID not found! ID=",
                            "TQuestObjective is not of Quest type! ID=")
                  .HeroName;
    return kTrue;
}

int32_t TConversation::LivesUnit(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit* unit = FindUnit(id);
    Locals[0] = unit && !unit->IsDead();
    return kTrue;
}

int32_t TConversation::GetUnitPosition(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit& unit = RequireUnit(id);
    if (TGroup* group = unit.GetGroup()) {
        Locals[0] = CellOf(group->X);
        Locals[1] = CellOf(group->Y);
    } else if (TCity* city = unit.GetCity()) {
        Locals[0] = -1;
        Locals[1] = city->ID;
    } else {
        Locals[0] = -2;
        Locals[1] = 0;
    }
    return kTrue;
}

int32_t TConversation::SquareEmpty(std::string& parameters, std::string&) {
    int32_t column = NextValue(parameters);
    int32_t row = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Locals[0] = RequireScenario().IsCellFree(column, row);
    return kTrue;
}

int32_t TConversation::MerchantEnabled(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TMerchant* merchant = FindMerchant(id);
    if (!merchant) ScriptError(FormatMessage("Merchant not found! ID=%d", id));
    Locals[0] = merchant->Enabled;
    return kTrue;
}

int32_t TConversation::IsActive(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Locals[0] = RequireConversation(id).Active;
    return kTrue;
}

int32_t TConversation::GetMoney(std::string& parameters, std::string&) {
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    if (player == -1) player = GroupPlayerIndex();
    Locals[0] = PlayerAt(player, "Invalid player index: %d.").Gold;
    return kTrue;
}

}  // namespace GameData
