// TConversationScript: the interpreter of one conversation's pages: the tag language with the
// conversation's locals and aliases, and the table of the commands its pages may call. It is made
// for a run of a page and keeps nothing of its own between pages.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_language.h"
#include "world/conversation.h"

namespace AIHandler {
class TAIHandler;
}

namespace GameData {

class TScenario;
class TGroup;
class TPlayer;
class TUnit;
class TMerchant;
class TCity;
struct TDoodlePrototype;
class TQuestObjective;
class TConversationScript;

constexpr int kConversationCommands = 86;

// A command of the pages: takes the parameter text and the output text, returns a value whose
// low byte is the truth value for <IF..> tags.
using TScriptCommandHandler = int32_t (TConversationScript::*)(std::string& parameters, std::string& output);

struct TScriptCommandInfo {
    std::string Name;
    int32_t MinParams = 0;
    int32_t MaxParams = 0;  // 1000: an open list
    TScriptCommandHandler Handler = nullptr;

    void Set(const char* name, int32_t minParams, int32_t maxParams, TScriptCommandHandler handler) {
        Name = name;
        MinParams = minParams;
        MaxParams = maxParams;
        Handler = handler;
    }
};

class TConversationScript : public TScriptLanguage {
public:
    explicit TConversationScript(TConversation& conversation) : Talk(conversation) {}

    TConversation& Talk;

    // The language (script_language.h) with the conversation's locals and aliases.
    int32_t& GetVariable(const std::string& name) override;

    // The text processor (conversation_text.cpp): the shared walk of the language's tags with the
    // conversation's own blocks, and the command table's dispatch.
    std::string GetText(int32_t pageIndex);
    std::string ProcessText(const std::string& text);
    int32_t ExecuteCommand(const std::string& tag, std::string& output) override;

    // Commands 0 to 22 (conversation_commands.cpp); the conditions and GETRANDOM are the shared
    // ones of the language.
    int32_t NoSpeaker(std::string& parameters, std::string& output);
    int32_t OwnSpeaker(std::string& parameters, std::string& output);
    int32_t GroupSpeaker(std::string& parameters, std::string& output);
    int32_t LineFeed(std::string& parameters, std::string& output);
    int32_t DeleteConversation(std::string& parameters, std::string& output);
    int32_t Set(std::string& parameters, std::string& output);
    int32_t SetAlias(std::string& parameters, std::string& output);
    int32_t WriteLog(std::string& parameters, std::string& output);
    int32_t WriteExpressionLog(std::string& parameters, std::string& output);
    int32_t GiveQuest(std::string& parameters, std::string& output);
    int32_t GiveObjective(std::string& parameters, std::string& output);
    int32_t GetHeroID(std::string& parameters, std::string& output);
    int32_t ShowName(std::string& parameters, std::string& output);
    int32_t ShowExpression(std::string& parameters, std::string& output);
    int32_t GiveMoney(std::string& parameters, std::string& output);
    int32_t PlaySound(std::string& parameters, std::string& output);
    int32_t GiveArmy(std::string& parameters, std::string& output);

    // Unit properties (conversation_properties.cpp).
    int32_t GetProperty(std::string& parameters, std::string& output);
    int32_t SetProperty(std::string& parameters, std::string& output);
    int32_t SetPropertyToAll(std::string& parameters, std::string& output);
    int32_t ChangeProperty(std::string& parameters, std::string& output);
    int32_t ChangePropertyToAll(std::string& parameters, std::string& output);

    // After-effects, spells and skills (conversation_effects.cpp).
    int32_t ClearAfterEffect(std::string& parameters, std::string& output);
    int32_t AddAfterEffect(std::string& parameters, std::string& output);
    int32_t AddAfterEffects(std::string& parameters, std::string& output);
    int32_t AddAfterEffectToAll(std::string& parameters, std::string& output);
    int32_t DeleteAllAfterEffectsOfType(std::string& parameters, std::string& output);
    int32_t LearnSpell(std::string& parameters, std::string& output);
    int32_t AllowSpell(std::string& parameters, std::string& output);
    int32_t KnowsSpell(std::string& parameters, std::string& output);
    int32_t HasAllowedSpell(std::string& parameters, std::string& output);
    int32_t LearnSkill(std::string& parameters, std::string& output);
    int32_t AllowSkill(std::string& parameters, std::string& output);
    int32_t KnowsSkill(std::string& parameters, std::string& output);
    int32_t HasAllowedSkill(std::string& parameters, std::string& output);

    // Orders to computer players (conversation_ai_orders.cpp).
    int32_t ActivateTask(std::string& parameters, std::string& output);
    int32_t DeactivateTask(std::string& parameters, std::string& output);
    int32_t AssignUnits(std::string& parameters, std::string& output);
    int32_t UnassignUnits(std::string& parameters, std::string& output);
    int32_t AssignArmy(std::string& parameters, std::string& output);
    int32_t UnassignArmy(std::string& parameters, std::string& output);
    int32_t DeleteTask(std::string& parameters, std::string& output);
    int32_t AssignUnitsArmy(std::string& parameters, std::string& output);
    int32_t UnassignUnitsArmy(std::string& parameters, std::string& output);

    // Units, cities, relations and fog (conversation_world_commands.cpp).
    int32_t ChangeRelation(std::string& parameters, std::string& output);
    int32_t SetFogArea(std::string& parameters, std::string& output);
    int32_t PlaceUnitOfPrototype(std::string& parameters, std::string& output);
    int32_t DeleteUnit(std::string& parameters, std::string& output);
    int32_t KillUnit(std::string& parameters, std::string& output);
    int32_t SetCityOwner(std::string& parameters, std::string& output);
    int32_t PlaceUnitsToCity(std::string& parameters, std::string& output);
    int32_t MoveGroup(std::string& parameters, std::string& output);
    int32_t EnableMerchant(std::string& parameters, std::string& output);

    // Queries (conversation_queries.cpp); UNITINAREA, UNITSINCITY, GETCONTROLLER and GETUNITSINAREA
    // are the shared ones of the language.
    int32_t GetChosen(std::string& parameters, std::string& output);
    int32_t GetUnitsInGroup(std::string& parameters, std::string& output);
    int32_t GetUnitID(std::string& parameters, std::string& output);
    int32_t GetTurn(std::string& parameters, std::string& output);
    int32_t GetQuestState(std::string& parameters, std::string& output);
    int32_t GetObjectiveState(std::string& parameters, std::string& output);
    int32_t LivesUnit(std::string& parameters, std::string& output);
    int32_t GetUnitPosition(std::string& parameters, std::string& output);
    int32_t SquareEmpty(std::string& parameters, std::string& output);
    int32_t MerchantEnabled(std::string& parameters, std::string& output);
    int32_t IsActive(std::string& parameters, std::string& output);
    int32_t GetMoney(std::string& parameters, std::string& output);
    int32_t ShowQuestHeroName(std::string& parameters, std::string& output);

    // Map, view and script state (conversation_map_commands.cpp).
    int32_t Call(std::string& parameters, std::string& output);
    int32_t SetWeatherState(std::string& parameters, std::string& output);
    int32_t ChangeDoodle(std::string& parameters, std::string& output);
    int32_t AddDoodle(std::string& parameters, std::string& output);
    int32_t DeleteDoodle(std::string& parameters, std::string& output);
    int32_t PlayAnimation(std::string& parameters, std::string& output);
    int32_t CenterViewTo(std::string& parameters, std::string& output);
    int32_t CenterViewToUnit(std::string& parameters, std::string& output);
    int32_t SetActive(std::string& parameters, std::string& output);
    int32_t ResetQuest(std::string& parameters, std::string& output);

protected:
    std::string FrameError(const std::string& message) const override;
    std::string MissingEndIf(const std::string& text) const override;
    bool RunBlockTag(const std::string& tag, std::string& text, std::string& output) override;
    int32_t& Answer() override { return Talk.Locals[0]; }

private:
    // The table of the commands, made once.
    static const TScriptCommandInfo* CommandTable();
    // One of the language's shared commands as an entry of the table.
    template <TSharedCommand Command>
    int32_t Shared(std::string& parameters, std::string& output) {
        return (this->*Command)(parameters, output);
    }
    void ReadBlock(std::string& text, std::string& destination, int kind);
    // Helpers the commands share (conversation_commands.cpp).
    TScenario& RequireScenario() override;
    int32_t GroupPlayerIndex();
    TPlayer& PlayerAt(int32_t index, const char* message);
    TUnit* FindUnit(int32_t id) const;
    TUnit& RequireUnit(int32_t id);
    TMerchant* FindMerchant(int32_t id) const;
    TConversation& RequireConversation(int32_t id);
    TCity& RequireCityObject(int32_t id);
    TUnitStats& PropertyBlock(int32_t unitID, TUnit*& unit);
    int32_t WriteUnitProperty(std::string& parameters, bool change);
    int32_t WritePropertyToAll(std::string& parameters, bool change);
    void AttachTemplate(TUnit& unit, int32_t turns, int32_t effectID);
    TUnit& UnitAndBit(std::string& parameters, const char* badNumber, uint64_t& bit);
    int32_t GrantBit(std::string& parameters, bool spell, bool learn);
    int32_t TestBit(std::string& parameters, bool spell, bool known);
    AIHandler::TAIHandler* TaskHandler(int32_t taskID);
    AIHandler::TAIHandler* ArmyHandler(int32_t armyID);
    const TDoodlePrototype* FindDoodlePrototype(int32_t id) const;
    TQuestObjective& RequireRecord(int32_t id, int32_t type, const char* missing, const char* wrongType);
};

// The text of a page as the talk dialog shows it; empty for an index past the pages.
std::string GetText(TConversation& conversation, int32_t pageIndex);

}  // namespace GameData
