// The interpreter of quest condition scripts, and the quest pass that runs them: a reduced form of
// the conversation language with twenty commands that read the world and set the verdict.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_language.h"
#include "world/quest_objective.h"

namespace GameData {

class TScenario;

class TCheckScript : public TScriptLanguage {
public:
    explicit TCheckScript(TCheck& check) : Check(check) { TrimListFirst = true; }

    TCheck& Check;

    // Runs the script and gives its verdict: > 0 done, < 0 failed, 0 undecided.
    int32_t Run();
    void RunBlock(const std::string& text);
    int32_t ExecuteCommand(const std::string& tag, std::string& output) override;
    int32_t& GetVariable(const std::string& name) override;

protected:
    std::string FrameError(const std::string& message) const override;
    std::string MissingEndIf(const std::string& text) const override;
    int32_t& Answer() override { return Check.Locals[0]; }

private:
    TScenario& RequireScenario() override;
    std::vector<int32_t> UnitList(std::string& parameters);
};

// The check's script run, its verdict: > 0 done, < 0 failed, 0 undecided.
int32_t Run(TCheck& check);
// An active record's check run: done or failed as the verdict says; a quest whose hero is gone
// fails without it.
void Evaluate(TQuestObjective& quest);
// The current player's records evaluated, their owners brought up to date first; a record whose
// state changes queues its final conversation.
void UpdateQuests(TScenario& scenario);

}  // namespace GameData
