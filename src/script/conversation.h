// TConversation: one conversation of a scenario: its text pages in the tag language, its local
// variables and aliases, and what decides when it starts and for whom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/data_object.h"
#include "world/alias_list.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

class TScenario;
class TGroup;

constexpr int kConversationLocals = 32;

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
    std::string CurrentCommand;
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
};

}  // namespace GameData
