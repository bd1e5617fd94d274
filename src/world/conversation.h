// TConversation: one conversation of a scenario: its text pages in the tag language, its local
// variables and aliases, and what decides when it starts and for whom. The script's interpreter
// (script/conversation_script.h) turns its pages into the text the talk dialog shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/data_object.h"
#include "world/after_effect.h"
#include "world/alias_list.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

class TScenario;
class TGroup;

constexpr int kConversationLocals = 32;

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

class TConversation : public Data::TDataObject {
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

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void SetScenario(TScenario* scenario) { Scenario = scenario; }
    void SetGroup(TGroup* group) { Group = group; }
    void SetFace(int32_t spriteID);
    bool IsTargetPlayer(int32_t playerIndex) const;

    int32_t FindLocalAlias(const std::string& name) const;

    // One run as the talk sequence makes it: BeginRun, then for each page index below the page
    // count the script's GetText, show it when IsShownPage, SetAnswer with the dialog's result;
    // EndRun after the last page (true: remove the conversation from the scenario), AbortRun
    // after a script error.
    void BeginRun(TGroup* group);
    static bool IsShownPage(const std::string& text);
    void SetAnswer(int32_t dialogResult);
    bool EndRun();
    void AbortRun();
};

}  // namespace GameData
