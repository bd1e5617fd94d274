// Quests (given to a hero) and objectives (given to a player), each with the condition script
// that decides whether it is done, failed or still running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Record types.
constexpr int32_t kQuestType = 1;      // given to a hero
constexpr int32_t kObjectiveType = 2;  // given to a player

// The condition script of a quest or objective, in a reduced form of the conversation language;
// the script's interpreter (script/quest_check.h) runs it.
class TCheck : public Data::TDataObject {
public:
    explicit TCheck(TQuestObjective* owner);
    ~TCheck() override;

    std::string Script;  // lines joined with "<CRLF>"
    TScenario* Scenario = nullptr;
    int32_t Locals[kCheckLocals] = {};
    int32_t Result = 0;
    TQuestObjective* Owner = nullptr;

    // The record has no ID of its own.
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    void SetScenario(TScenario* scenario) { Scenario = scenario; }

    // The script cut at every "<CRLF>" (no empty piece after a final one), and put back together.
    std::vector<std::string> GetLines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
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
    // A quest given (again) starts afresh: active, its check's locals zeroed, a new serial.
    void GiveToHero(int32_t heroID);
    // An objective given keeps its check's locals.
    void GiveToPlayer(int32_t playerIndex);
    // Back to not given, so that it can be given again; texts, flags and the check stay.
    void Reset();
    // A quest follows its hero's owner; without the hero in the scenario, raise says whether to
    // raise "Hero not in scenario! ID=%d".
    void UpdatePlayer(bool raise = false);
};

}  // namespace GameData
