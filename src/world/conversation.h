// TConversation: one conversation of a scenario: its text pages in the tag language, its local
// variables and aliases, what decides when it starts and for whom, and the table of the commands
// its pages may call. Pages are turned into the text the talk dialog shows by GetText.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/data_object.h"
#include "script/script_language.h"
#include "world/after_effect.h"
#include "world/alias_list.h"

namespace Gfx {
class TSprite;
}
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
class TConversation;

constexpr int kConversationLocals = 32;
constexpr int kConversationCommands = 86;

// What the talk dialog gives back: 1 when closed, 2000 + k for the answer k (0-based).
constexpr int32_t kTalkClosed = 1;
constexpr int32_t kFirstAnswerResult = 2000;

// Trigger kinds of conversations (OwnerType).
constexpr int32_t kTriggerDay = 0;
constexpr int32_t kTriggerGroupSeen = 1;
constexpr int32_t kTriggerTalk = 2;
constexpr int32_t kTriggerPlaceSeen = 3;
constexpr int32_t kTriggerPlaceEntered = 4;
constexpr int32_t kTriggerAreaVisible = 5;
constexpr int32_t kTriggerGroupInArea = 6;
constexpr int32_t kTriggerEveryTurn = 7;
constexpr int32_t kTriggerBuildingChosen = 8;

// A command of the pages: takes the parameter text and the output text, returns a value whose
// low byte is the truth value for <IF..> tags.
using TScriptCommandHandler = int32_t (TConversation::*)(std::string& parameters, std::string& output);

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

class TConversation : public Data::TDataObject, public TScriptLanguage {
public:
    TConversation();
    ~TConversation() override;
    TConversation(const TConversation&) = delete;
    TConversation& operator=(const TConversation&) = delete;

    std::vector<std::string> Pages;
    TScenario* Scenario = nullptr;
    int32_t Locals[kConversationLocals] = {};
    TAliasList LocalAliases;
    Gfx::TSprite* Face = nullptr;
    int32_t FaceID = 0;
    std::string OwnerName;
    int32_t OwnerType = 0;
    int32_t OwnerID = 0;
    int32_t ActivationTurn = 0;
    uint16_t TargetPlayers = 0;
    std::string Name;
    uint8_t DeleteFlag = 0;
    TGroup* Group = nullptr;
    int32_t ChosenAnswer = 0;
    TAfterEffect AfterEffectTemplate;  // not saved; starts empty
    uint8_t Running = 0;
    uint8_t Active = 1;
    uint8_t UnitsChanged = 0;
    TScriptCommandInfo Commands[kConversationCommands];

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void SetScenario(TScenario* scenario) { Scenario = scenario; }
    void SetGroup(TGroup* group) { Group = group; }
    void SetFace(int32_t spriteID);
    bool IsTargetPlayer(int32_t playerIndex) const;

    // The language (script_language.h) with this conversation's locals and aliases.
    int32_t& GetVariable(const std::string& name) override;
    int32_t FindLocalAlias(const std::string& name) const;

    // The text processor (conversation_text.cpp): the shared walk of the language's tags with the
    // conversation's own blocks, and the command table's dispatch.
    std::string GetText(int32_t pageIndex);
    std::string ProcessText(const std::string& text);
    int32_t ExecuteCommand(const std::string& tag, std::string& output) override;

    // One run as the talk sequence makes it: BeginRun, then for each page index below the page
    // count GetText, show it when IsShownPage, SetAnswer with the dialog's result; EndRun after the
    // last page (true: remove the conversation from the scenario), AbortRun after a script error.
    void BeginRun(TGroup* group);
    static bool IsShownPage(const std::string& text);
    void SetAnswer(int32_t dialogResult);
    bool EndRun();
    void AbortRun();

    void RegisterCommands();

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
    int32_t& Answer() override { return Locals[0]; }

private:
    // One of the language's shared commands as an entry of the table, called on the language part
    // of the conversation itself.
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

}  // namespace GameData
