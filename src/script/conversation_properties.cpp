// Conversation commands that read and change unit statistics by property name, on one unit, on
// the after-effect template (unit ID 0) or on every unit of a set.
#include <algorithm>
#include <cstdint>

#include "script/conversation_script.h"
#include "script/script_world_queries.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "definitions/unit_stats.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;
constexpr int kLevelField = 0;

// Sets or changes a writable property of a block; false for a name that is not one. LEVEL is
// never written: raising it sets the experience of the new level, which levelling up then reads.
bool WriteProperty(TUnitStats& block, const std::string& name, int32_t value, bool change, TUnit* unit) {
    int index = FindStatProperty(name);
    if (index < 0) return false;
    if (index == kLevelField) {
        bool rises = change ? value > 0 : value > block.Level;
        if (rises) {
            // In 64 bits: a huge delta must not wrap round to a level below the unit's. A level
            // past what the field holds asks for no more than the field's highest.
            const int64_t aim = change ? int64_t(block.Level) + value : value;
            const int32_t level = int32_t(std::min<int64_t>(aim, INT16_MAX));
            // An experience past 16 bits is the most the field holds, not its low bits: a rise
            // never takes experience away.
            block.Experiences = int16_t(std::clamp<int32_t>(block.GetExperienceForLevel(level), INT16_MIN, INT16_MAX));
            if (unit) unit->LevelledUp = 1;
        }
    } else if (change) {
        block.Field(index) = int16_t(uint16_t(block.Field(index)) + uint16_t(value));
    } else {
        block.Field(index) = int16_t(value);
    }
    return true;
}

void Refresh(TUnit& unit) {
    unit.RecalcStats(true);
    unit.LevelUp();
}

}  // namespace

TUnitStats& TConversationScript::PropertyBlock(int32_t unitID, TUnit*& unit) {
    unit = nullptr;
    if (unitID == 0) return Talk.AfterEffectTemplate.Delta;
    unit = &RequireUnit(unitID);
    return unit->BaseStats;
}

int32_t TConversationScript::GetProperty(std::string& parameters, std::string&) {
    int32_t unitID = NextValue(parameters);
    std::string name = NextParameter(parameters);
    CheckNoMoreParameters(parameters);
    TUnit* unit;
    const TUnitStats& block = PropertyBlock(unitID, unit);
    int32_t value = 0;
    if (!GetStatProperty(block, name, value)) ScriptError(FormatMessage("Unknown property: %s.", name));
    Talk.Locals[0] = value;
    return kTrue;
}

int32_t TConversationScript::WriteUnitProperty(std::string& parameters, bool change) {
    int32_t unitID = NextValue(parameters);
    std::string name = NextParameter(parameters);
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit* unit;
    TUnitStats& block = PropertyBlock(unitID, unit);
    if (!WriteProperty(block, name, value, change, unit)) ScriptError(FormatMessage("Unknown property: %s.", name));
    if (unit) Refresh(*unit);
    return kTrue;
}

int32_t TConversationScript::WritePropertyToAll(std::string& parameters, bool change) {
    int32_t players = NextValue(parameters);
    int32_t types = NextValue(parameters);
    std::string name = NextParameter(parameters);
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    for (TUnit* unit : RequireScenario().Units) {
        if (!IsUnitInSet(*Talk.Scenario, *unit, players, types)) continue;
        if (!WriteProperty(unit->BaseStats, name, value, change, unit))
            ScriptError(FormatMessage("Unknown property: %s.", name));
        Refresh(*unit);
    }
    return kTrue;
}

int32_t TConversationScript::SetProperty(std::string& parameters, std::string&) { return WriteUnitProperty(parameters, false); }
int32_t TConversationScript::ChangeProperty(std::string& parameters, std::string&) { return WriteUnitProperty(parameters, true); }
int32_t TConversationScript::SetPropertyToAll(std::string& parameters, std::string&) {
    return WritePropertyToAll(parameters, false);
}
int32_t TConversationScript::ChangePropertyToAll(std::string& parameters, std::string&) {
    return WritePropertyToAll(parameters, true);
}

}  // namespace GameData
