// Quests (given to a hero) and objectives (given to a player), each with the condition script
// that decides whether it is done, failed or still running.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/data_object.h"

namespace GameData {

class TScenario;
class TQuestObjective;

constexpr int kCheckLocals = 32;

// Quest states.
constexpr int32_t kQuestNotGiven = 0;
constexpr int32_t kQuestActive = 1;
constexpr int32_t kQuestDone = 2;
constexpr int32_t kQuestFailed = 3;

class TCheck : public Data::TDataObject {
public:
    explicit TCheck(TQuestObjective* owner);
    ~TCheck() override;

    std::string Script;
    TScenario* Scenario = nullptr;
    int32_t Locals[kCheckLocals] = {};
    int32_t Result = 0;
    std::string CurrentCommand;
    TQuestObjective* Owner = nullptr;

    // The record has no ID of its own.
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    void SetScenario(TScenario* scenario) { Scenario = scenario; }
    // Runs the script and gives its verdict: > 0 done, < 0 failed, 0 undecided.
    int32_t Run();
};

class TQuestObjective : public Data::TDataObject {
public:
    TQuestObjective();
    ~TQuestObjective() override;
    TQuestObjective(const TQuestObjective&) = delete;
    TQuestObjective& operator=(const TQuestObjective&) = delete;

    int32_t Type = 1;  // 1 quest, 2 objective
    std::string Text;
    int32_t HeroID = 0;
    int32_t State = kQuestNotGiven;
    TCheck Check{this};
    TScenario* Scenario = nullptr;
    std::string Name;
    uint8_t Hidden = 0;
    int32_t Player = 1;
    int32_t FinalConversation = 0;
    std::string HeroName;
    int32_t Serial = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void SetScenario(TScenario* scenario);
    // A quest follows its hero's owner; without the hero in the scenario, raise says whether to
    // raise "Hero not in scenario! ID=%d".
    void UpdatePlayer(bool raise = false);
    void Evaluate();
};

}  // namespace GameData
