// The interpreter of quest condition scripts: the language's shared walk of the tags (IF blocks
// only) and twenty commands that read the world and set the verdict, ten of them the shared ones.
#include "world/quest_objective.h"
#include "world/city.h"
#include "world/group.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

constexpr const char* kLineSeparator = "<CRLF>";

}  // namespace

int32_t& TCheck::GetVariable(const std::string& name) {
    if (int32_t* cell = FindNumberedVariable(name, Locals, Scenario ? Scenario->GlobalVariables : nullptr))
        return *cell;
    int32_t global = Scenario ? Scenario->FindGlobalAlias(name) : -1;
    if (global >= 0) return Scenario->GlobalVariables[global];
    throw Platform::Exception("Unknown variable:" + name + "!");
}

std::string TCheck::FrameError(const std::string& message) const {
    return "[TCheck]\n" + message + "\nCommand:" + CurrentCommand + " CheckID=" + std::to_string(ID);
}

TScenario& TCheck::RequireScenario() {
    if (!Scenario) ScriptError("Check without scenario!");
    return *Scenario;
}

int32_t TCheck::Run() {
    Result = 0;
    RunBlock(Script);
    return Result;
}

void TCheck::RunBlock(const std::string& source) {
    std::string none;  // checks write nothing
    WalkBlock(source, none);
}

std::string TCheck::MissingEndIf(const std::string&) const { return "Could not find <EndIf>!"; }

// Unit IDs until the first 0 or the end of the list; the first is always taken.
std::vector<int32_t> TCheck::UnitList(std::string& parameters) {
    std::vector<int32_t> ids{NextValue(parameters)};
    for (int32_t id : UnitIDList(parameters)) ids.push_back(id);
    return ids;
}

int32_t TCheck::ExecuteCommand(const std::string& tag, std::string& output) {
    CurrentCommand = CommandOfTag(tag);
    std::string name, p;
    SplitCommand(CurrentCommand, name, p);
    if (TSharedCommand shared = FindSharedCommand(name)) return (this->*shared)(p, output);
    if (name == "CRLF") return 1;
    if (name == "SET") {
        int32_t& variable = GetVariable(NextParameter(p));
        int32_t value = NextValue(p);
        CheckNoMoreParameters(p);
        variable = value;
        return 1;
    }
    if (name == "SETRESULT") {
        Result = NextValue(p);
        CheckNoMoreParameters(p);
        return 1;
    }
    if (name == "LIVESUNIT") {
        int32_t id = NextValue(p);
        CheckNoMoreParameters(p);
        const TUnit* unit = RequireScenario().Units.FindByID(id);
        Locals[0] = unit && !unit->IsDead();
        return 1;
    }
    if (name == "LIVEUNITSAND" || name == "LIVEUNITSOR") {
        bool all = name == "LIVEUNITSAND";
        TScenario& scenario = RequireScenario();
        int32_t result = all;
        for (int32_t id : UnitList(p)) {
            bool present = scenario.Units.FindByID(id) != nullptr;
            if (all && !present) result = 0;
            if (!all && present) result = 1;
        }
        Locals[0] = result;
        return 1;
    }
    if (name == "GETPROTOTYPECOUNT") {
        int32_t prototype = NextValue(p);
        int32_t player = OptionalValue(p, -1);
        if (player < -1 || player > 4) ScriptError(FormatMessage("LivesPrototype: bad player index: %d.", player));
        int32_t count = 0;
        for (const TUnit* unit : RequireScenario().Units) {
            const TGroup* group = unit->GetGroup();
            if (!group || !unit->Prototype || unit->Prototype->ID != prototype) continue;
            if (player == -1 || group->PlayerIndex == player) ++count;
        }
        Locals[0] = count;
        return 1;
    }
    if (name == "GETTURN") {
        Locals[0] = RequireScenario().Day;
        return 1;
    }
    if (name == "GETUNITS") {
        int32_t player = NextValue(p);
        CheckNoMoreParameters(p);
        int32_t count = 0;
        for (const TUnit* unit : RequireScenario().Units) {
            if (const TGroup* group = unit->GetGroup())
                count += group->PlayerIndex == player;
            else if (const TCity* city = unit->GetCity())
                count += city->Owner == player;
        }
        Locals[0] = count;
        return 1;
    }
    if (name == "GETHEROID") {
        CheckNoMoreParameters(p);
        Locals[0] = Owner && Owner->Type == kQuestType ? Owner->HeroID : 0;
        return 1;
    }
    ScriptError("Unknown command: " + name + ".");
}

std::vector<std::string> TCheck::GetLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t separator = std::string(kLineSeparator).size();
    while (start < Script.size()) {
        size_t at = Script.find(kLineSeparator, start);
        if (at == std::string::npos) at = Script.size();
        lines.push_back(Script.substr(start, at - start));
        start = at + separator;
    }
    return lines;
}

void TCheck::SetLines(const std::vector<std::string>& lines) {
    Script.clear();
    for (const std::string& line : lines) AddLine(line);
}

void TCheck::AddLine(const std::string& line) { Script += Script.empty() ? line : kLineSeparator + line; }

}  // namespace GameData
