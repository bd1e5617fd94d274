// The interpreter of quest condition scripts: the language's shared walk of the tags (IF blocks
// only) and twenty commands that read the world and set the verdict, ten of them the shared ones.
#include "script/quest_check.h"

#include "world/city.h"
#include "world/group.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

// Gives a reference because SET writes through it. Numbered variables are tried first, so a global
// alias that begins with LOCAL or GLOBAL is never looked up: such a name yields a cell or an
// error.
int32_t& TCheckScript::GetVariable(const std::string& name) {
    if (int32_t* cell = FindNumberedVariable(name, Check.Locals, Check.Scenario ? Check.Scenario->GlobalVariables : nullptr))
        return *cell;
    int32_t global = Check.Scenario ? Check.Scenario->FindGlobalAlias(name) : -1;
    if (global >= 0) return Check.Scenario->GlobalVariables[global];
    throw Platform::Exception("Unknown variable:" + name + "!");
}

// CurrentCommand must be set before anything can fail, or the message names the command before it.
std::string TCheckScript::FrameError(const std::string& message) const {
    return "[TCheck]\n" + message + "\nCommand:" + CurrentCommand + " CheckID=" + std::to_string(Check.ID);
}

TScenario& TCheckScript::RequireScenario() {
    if (!Check.Scenario) ScriptError("Check without scenario!");
    return *Check.Scenario;
}

// The result is cleared first, so a script that does not reach SETRESULT is undecided. The locals
// are not cleared and keep their values from the run before.
int32_t TCheckScript::Run() {
    Check.Result = 0;
    RunBlock(Check.Script);
    return Check.Result;
}

void TCheckScript::RunBlock(const std::string& source) {
    std::string none;  // checks write nothing
    WalkBlock(source, none);
}

std::string TCheckScript::MissingEndIf(const std::string&) const { return "Could not find <EndIf>!"; }

// Unit IDs until the first 0 or the end of the list; the first is always taken.
std::vector<int32_t> TCheckScript::UnitList(std::string& parameters) {
    // NextValue raises an error on an empty list, so at least one ID comes back. A 0 in first
    // place is kept as an ID and does not end the list.
    std::vector<int32_t> ids{NextValue(parameters)};
    for (int32_t id : UnitIDList(parameters)) ids.push_back(id);
    return ids;
}

// Commands that ask something leave their answer in LOCAL0 and return 1; the return value is not
// the answer. Shared commands are looked up first and so win over a name tested below.
int32_t TCheckScript::ExecuteCommand(const std::string& tag, std::string& output) {
    CurrentCommand = CommandOfTag(tag);
    std::string name, p;
    SplitCommand(CurrentCommand, name, p);
    if (TSharedCommand shared = FindSharedCommand(name)) return (this->*shared)(p, output);
    if (name == "CRLF") return 1;
    if (name == "SET") {
        // The new value may use the variable itself, and nothing is written until the parameters
        // are checked. With LOCAL1 at 3, SET(LOCAL1,LOCAL1+2) stores 5.
        int32_t& variable = GetVariable(NextParameter(p));
        int32_t value = NextValue(p);
        CheckNoMoreParameters(p);
        variable = value;
        return 1;
    }
    if (name == "SETRESULT") {
        // The script runs on after this, so a later SETRESULT replaces the verdict of an earlier
        // one.
        Check.Result = NextValue(p);
        CheckNoMoreParameters(p);
        return 1;
    }
    if (name == "LIVESUNIT") {
        int32_t id = NextValue(p);
        CheckNoMoreParameters(p);
        const TUnit* unit = RequireScenario().Units.FindByID(id);
        Check.Locals[0] = unit && !unit->IsDead();
        return 1;
    }
    if (name == "LIVEUNITSAND" || name == "LIVEUNITSOR") {
        // AND starts at 1 and one missing unit clears it; OR starts at 0 and one present unit sets
        // it. With IDs 5 and 9 and only 5 in the scenario, AND gives 0 and OR gives 1. Presence in
        // the list decides, while LIVESUNIT also asks IsDead.
        bool all = name == "LIVEUNITSAND";
        TScenario& scenario = RequireScenario();
        int32_t result = all;
        for (int32_t id : UnitList(p)) {
            bool present = scenario.Units.FindByID(id) != nullptr;
            if (all && !present) result = 0;
            if (!all && present) result = 1;
        }
        Check.Locals[0] = result;
        return 1;
    }
    if (name == "GETPROTOTYPECOUNT") {
        int32_t prototype = NextValue(p);
        // -1, also the default, counts the units of all players.
        int32_t player = OptionalValue(p, -1);
        if (player < -1 || player > 4) ScriptError(FormatMessage("LivesPrototype: bad player index: %d.", player));
        int32_t count = 0;
        for (const TUnit* unit : RequireScenario().Units) {
            const TGroup* group = unit->GetGroup();
            // Units outside a group, such as those held by a city, are not counted here; GETUNITS
            // does count them.
            if (!group || !unit->Prototype || unit->Prototype->ID != prototype) continue;
            if (player == -1 || group->PlayerIndex == player) ++count;
        }
        Check.Locals[0] = count;
        return 1;
    }
    if (name == "GETTURN") {
        Check.Locals[0] = RequireScenario().Day;
        return 1;
    }
    if (name == "GETUNITS") {
        int32_t player = NextValue(p);
        CheckNoMoreParameters(p);
        int32_t count = 0;
        // A unit belongs to its group's player or else to the owner of its city. One with neither,
        // such as a reserve unit, is left out.
        for (const TUnit* unit : RequireScenario().Units) {
            if (const TGroup* group = unit->GetGroup())
                count += group->PlayerIndex == player;
            else if (const TCity* city = unit->GetCity())
                count += city->Owner == player;
        }
        Check.Locals[0] = count;
        return 1;
    }
    if (name == "GETHEROID") {
        CheckNoMoreParameters(p);
        // An objective has no hero to report, so it gives 0, as does a check without an owner.
        Check.Locals[0] = Check.Owner && Check.Owner->Type == kQuestType ? Check.Owner->HeroID : 0;
        return 1;
    }
    ScriptError("Unknown command: " + name + ".");
}

int32_t Run(TCheck& check) { return TCheckScript(check).Run(); }

// Records that are done or failed are left alone, so a verdict is final and the script stops
// running once it is given.
void Evaluate(TQuestObjective& quest) {
    if (quest.State != kQuestActive) return;
    // Tested before the script, which could otherwise still declare a quest done after its hero
    // has gone.
    if (quest.Type == 1 && (!quest.Scenario || !quest.Scenario->Units.FindByID(quest.HeroID))) {
        quest.State = kQuestFailed;
        return;
    }
    int32_t result = Run(quest.Check);
    if (result > 0)
        quest.State = kQuestDone;
    else if (result < 0)
        quest.State = kQuestFailed;
}

// The condition scripts of other players' records do not run until those players' turns.
void UpdateQuests(TScenario& scenario) {
    for (TQuestObjective* quest : scenario.Quests) {
        // Must come before the player test below, because a quest may have passed to another
        // player with its hero. The false lets a missing hero through without an error, so that
        // Evaluate can fail the quest.
        if (quest->State > kQuestNotGiven) quest->UpdatePlayer(false);
        if (quest->Player != scenario.CurrentPlayerIndex) continue;
        // A settled record keeps its state in later passes, so its final conversation is queued
        // once, in the pass that settles it.
        int32_t before = quest->State;
        Evaluate(*quest);
        if (quest->State != before)
            if (TConversation* final = scenario.Conversations.FindByID(quest->FinalConversation))
                scenario.QueueConversation(final);
    }
}

}  // namespace GameData
