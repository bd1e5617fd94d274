// The commands that conversations and quest checks share, alike in both: the conditions of <IF..>
// tags, GETRANDOM, and the world queries that leave their answer in LOCAL0. The conversation's
// command table holds them, the quest check finds them by name; a missing scenario is reported in
// each interpreter's own words.
#include "script/script_language.h"

#include "foundation/random.h"
#include "script/script_world_queries.h"
#include "world/area.h"
#include "world/city.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// The fixed value of the commands that are not conditions. It says nothing about the answer in
// LOCAL0: a GETRANDOM that leaves 0 there still returns 1.
constexpr int32_t kTrue = 1;

// ScriptError never returns, so the dereference is reached only with an area that was found. The
// language object is passed in because the fault must be framed by the interpreter that runs the
// command.
const TArea& RequireArea(TScriptLanguage& script, const TScenario& scenario, int32_t areaID) {
    const TArea* area = scenario.Areas.FindByID(areaID);
    if (!area) script.ScriptError(FormatMessage("Area not found: %d.", areaID));
    return *area;
}

struct TSharedCommandEntry {
    const char* Name;
    TSharedCommand Command;
};

// Names are stored in upper case and matched exactly. The entries are member pointers of the base
// class, so the caller supplies the interpreter on which they run, and the virtual calls inside
// them reach that interpreter.
constexpr TSharedCommandEntry kSharedCommands[] = {
    {"IFEQUAL", &TScriptLanguage::IfEqual},
    {"IFGREATER", &TScriptLanguage::IfGreater},
    {"IFUNEQUAL", &TScriptLanguage::IfUnequal},
    {"IFTRUE", &TScriptLanguage::IfTrue},
    {"IFFALSE", &TScriptLanguage::IfFalse},
    {"GETRANDOM", &TScriptLanguage::GetRandom},
    {"GETUNITSINAREA", &TScriptLanguage::GetUnitsInArea},
    {"UNITINAREA", &TScriptLanguage::UnitInArea},
    {"GETCONTROLLER", &TScriptLanguage::GetController},
    {"UNITSINCITY", &TScriptLanguage::UnitsInCity},
};

}  // namespace

// Goes through the table from the top and compares whole names, so "IFEQUALS" or "ifequal" finds
// nothing. Callers have to test for null before they call through the result.
TSharedCommand FindSharedCommand(const std::string& name) {
    for (const TSharedCommandEntry& entry : kSharedCommands)
        if (name == entry.Name) return entry.Command;
    return nullptr;
}

// The conditions take their operands from the front of the list, which shrinks with each
// NextValue, and then insist that nothing is left. Their result becomes the truth of the tag:
// "4,4" returns 1, "4,5" returns 0.
int32_t TScriptLanguage::IfEqual(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    int32_t b = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    return a == b;
}

// Each operand is read in a statement of its own because both calls consume the same list; inside
// one expression their order would not be fixed. "5,3" gives a = 5 and b = 3, so true; "3,3" is
// false because the comparison is strict.
int32_t TScriptLanguage::IfGreater(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    int32_t b = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    return a > b;
}

int32_t TScriptLanguage::IfUnequal(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    int32_t b = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    return a != b;
}

// Any value other than 0 counts as true, negative ones included.
int32_t TScriptLanguage::IfTrue(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    return a != 0;
}

int32_t TScriptLanguage::IfFalse(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    return a == 0;
}

int32_t TScriptLanguage::GetRandom(std::string& parameters, std::string&) {
    int32_t n = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // The test for n > 0 keeps the remainder from dividing by zero. With 0 or less the answer is 0
    // and no number is drawn from the shared generator, while n = 1 draws one and still answers 0.
    Answer() = n > 0 ? Base::NextRandom(Base::GameRandom) % n : 0;
    return kTrue;
}

int32_t TScriptLanguage::GetUnitsInArea(std::string& parameters, std::string&) {
    int32_t areaID = NextValue(parameters);
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    // Without a second parameter player is -1, which counts the units of all players. Only -1 to 4
    // pass, and this is checked before the scenario is asked for, so a bad index is the fault
    // reported first.
    if (player < -1 || player > 4) ScriptError(FormatMessage("GetUnitsInArea: bad player index: %d.", player));
    TScenario& scenario = RequireScenario();
    Answer() = CountUnitsInArea(scenario, RequireArea(*this, scenario, areaID), player);
    return kTrue;
}

int32_t TScriptLanguage::UnitInArea(std::string& parameters, std::string&) {
    int32_t areaID = NextValue(parameters);
    int32_t unitID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    // The bool is stored as 1 or 0. An unknown unit simply answers 0, whereas an unknown area ends
    // the script with an error.
    Answer() = UnitStandsInArea(scenario, RequireArea(*this, scenario, areaID), unitID);
    return kTrue;
}

int32_t TScriptLanguage::GetController(std::string& parameters, std::string&) {
    int32_t id = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    const TMapObject* object = RequireScenario().FindObjectByID(id);
    // The ID may belong to any kind of map object, so the kind must be confirmed before the
    // static_cast below; the null test has to come first.
    if (!object || object->Kind != kMapObjectCity) ScriptError(FormatMessage("City object not found! ID = %d.", id));
    Answer() = static_cast<const TCity*>(object)->Owner;
    return kTrue;
}

// The unit list is open: what follows its first 0 is not looked at.
int32_t TScriptLanguage::UnitsInCity(std::string& parameters, std::string&) {
    int32_t cityID = NextValue(parameters);
    // Must follow the city ID, since it reads on from wherever the list now starts: "10,7,8,0,9"
    // asks about city 10 and units 7 and 8. An empty list of units answers 1, as no unit fails the
    // test.
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    TScenario& scenario = RequireScenario();
    const TCity* city = scenario.FindCityByID(cityID);
    if (!city) ScriptError(FormatMessage("City object not found! ID = %d.", cityID));
    Answer() = UnitsAreInCity(scenario, *city, unitIDs);
    return kTrue;
}

}  // namespace GameData
