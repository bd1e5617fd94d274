// Conversation commands that read the conversation and the world into LOCAL0 (and LOCAL1).
#include "script/conversation_script.h"
#include "world/city.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

// What a handler returns is its truth value for a condition tag, not its answer. LivesUnit on a
// dead unit still returns 1 and puts the 0 into Locals[0].
constexpr int32_t kTrue = 1;

// The division rounds toward zero, not down, so a small negative pixel position lands in cell 0
// together with the small positive ones.
int32_t CellOf(int16_t pixel) { return pixel / kCellSize; }

}  // namespace

// Merchants have no list of their own here: the search goes through the map objects and looks
// inside each city, and the first match wins. Without a scenario the answer is null rather than an
// error, unlike the methods that go through RequireScenario.
TMerchant* TConversationScript::FindMerchant(int32_t id) const {
    if (!Talk.Scenario) return nullptr;
    for (TMapObject* object : Talk.Scenario->Objects) {
        // The static_cast below is unchecked, so this test has to come first; it is what makes
        // treating the object as a TCity valid.
        if (object->Kind != kMapObjectCity) continue;
        // A city may have empty merchant slots, hence the null test before the ID is read. The
        // caller gets a plain pointer and must not delete it, as the city's smart pointer keeps
        // ownership.
        for (auto& merchant : static_cast<TCity*>(object)->Merchants)
            if (merchant && merchant->ID == id) return merchant.get();
    }
    return nullptr;
}

// Turns a failed lookup into a script error, so callers can use the reference without a test. This
// relies on ScriptError not returning, because the next statement dereferences the pointer.
TConversation& TConversationScript::RequireConversation(int32_t id) {
    TConversation* conversation = RequireScenario().Conversations.FindByID(id);
    if (!conversation) ScriptError(FormatMessage("Conversation not found! ID=%d", id));
    return *conversation;
}

// Quests and objectives share one list and are told apart by Type, so finding the ID is not
// enough. An objective's ID given to GetQuestState passes the first check and fails the second.
// The caller supplies both message beginnings, and the ID is appended to them.
TQuestObjective& TConversationScript::RequireRecord(int32_t id, int32_t type, const char* missing, const char* wrongType) {
    TQuestObjective* record = RequireScenario().Quests.FindByID(id);
    if (!record) ScriptError(missing + std::to_string(id));
    if (record->Type != type) ScriptError(wrongType + std::to_string(id));
    return *record;
}

// Leftover parameters are refused before Locals[0] is written, so a malformed call does not
// disturb the earlier result. RunPendingConversations sets ChosenAnswer to 0 before each run.
int32_t TConversationScript::GetChosen(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = Talk.ChosenAnswer;
    return kTrue;
}

// Having no group counts as 0 units, not as an error, so a script can ask this before it calls
// GetUnitID, which does fail without a group.
int32_t TConversationScript::GetUnitsInGroup(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = Talk.Group ? Talk.Group->GetUnitCount() : 0;
    return kTrue;
}

int32_t TConversationScript::GetUnitID(std::string& parameters, std::string&) {
    int32_t slot = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    if (!Talk.Group) ScriptError("No group to get UnitID from!");
    // Slots count from 0: a group of three units accepts 0 to 2, and 3 is refused. The group test
    // above must stay first, since this line already reads through the pointer.
    if (slot < 0 || slot >= Talk.Group->GetUnitCount()) ScriptError("Bad unit index!");
    Talk.Locals[0] = Talk.Group->Units[slot]->ID;
    return kTrue;
}

int32_t TConversationScript::GetTurn(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = RequireScenario().Day;
    return kTrue;
}

int32_t TConversationScript::GetQuestState(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = RequireRecord(id, kQuestType, "Quest with qiven ID not found! ID=",
                              "TQuestObjective is not of Quest type! ID=")
                    .State;
    return kTrue;
}

int32_t TConversationScript::GetObjectiveState(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = RequireRecord(id, kObjectiveType, "Objective with qiven ID not found! ID=",
                              "TQuestObjective is not of Objective type! ID=")
                    .State;
    return kTrue;
}

// The result goes into the page text and is appended to what is already there; Locals[0] keeps its
// earlier value.
int32_t TConversationScript::ShowQuestHeroName(std::string& parameters, std::string& output) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    output += RequireRecord(id, kQuestType, "Quest with qiven ID not found! ID=",
                            "TQuestObjective is not of Quest type! ID=")
                  .HeroName;
    return kTrue;
}

int32_t TConversationScript::LivesUnit(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // Uses FindUnit and not RequireUnit, so an ID that matches no unit is answered with 0, the
    // same as a dead unit. The null test must stay on the left of the && below.
    TUnit* unit = FindUnit(id);
    Talk.Locals[0] = unit && !unit->IsDead();
    return kTrue;
}

// Two locals carry three kinds of answer, and Locals[0] tells them apart. A unit in a group gives
// its column and row, a unit in a city gives -1 and the city's ID, and a unit in neither gives -2
// and 0. In city 12, for example, the locals become -1 and 12. An unknown unit is a script error.
int32_t TConversationScript::GetUnitPosition(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit& unit = RequireUnit(id);
    // The group is asked first, so the city only matters for a unit without a group. The group's
    // position is in pixels and is converted to cells.
    if (TGroup* group = unit.GetGroup()) {
        Talk.Locals[0] = CellOf(group->X);
        Talk.Locals[1] = CellOf(group->Y);
    } else if (TCity* city = unit.GetCity()) {
        Talk.Locals[0] = -1;
        Talk.Locals[1] = city->ID;
    } else {
        Talk.Locals[0] = -2;
        // Written although it carries no information, so that no value from an earlier command is
        // left to be read as a city ID.
        Talk.Locals[1] = 0;
    }
    return kTrue;
}

int32_t TConversationScript::SquareEmpty(std::string& parameters, std::string&) {
    // Each NextValue takes its value off the front of the parameters, so column and row are read
    // in separate statements. Inside one argument list their order would not be fixed.
    int32_t column = NextValue(parameters);
    int32_t row = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = RequireScenario().IsCellFree(column, row);
    return kTrue;
}

int32_t TConversationScript::MerchantEnabled(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TMerchant* merchant = FindMerchant(id);
    if (!merchant) ScriptError(FormatMessage("Merchant not found! ID=%d", id));
    Talk.Locals[0] = merchant->Enabled;
    return kTrue;
}

int32_t TConversationScript::IsActive(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    Talk.Locals[0] = RequireConversation(id).Active;
    return kTrue;
}

int32_t TConversationScript::GetMoney(std::string& parameters, std::string&) {
    // -1 stands for a missing parameter and then selects the player of the conversation's group. A
    // script that writes -1 itself gets the same result.
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    if (player == -1) player = GroupPlayerIndex();
    Talk.Locals[0] = PlayerAt(player, "Invalid player index: %d.").Gold;
    return kTrue;
}

}  // namespace GameData
