// Conversation commands that attach the after-effect template to units, take after-effects away,
// and set or test what a unit may learn and what it knows.
#include "script/conversation_script.h"
#include "script/script_world_queries.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;

}  // namespace

void TConversationScript::AttachTemplate(TUnit& unit, int32_t turns, int32_t effectID) {
    // Each unit gets its own copy, so the template stays as the script set it up and can serve
    // further commands. Only the duration and the effect number are replaced in the copy. The
    // pointer goes to the unit and is not freed here.
    auto* effect = new TAfterEffect(Talk.AfterEffectTemplate);
    effect->TurnsLeft = turns;
    effect->EffectID = effectID;
    unit.AddEffect(effect);
}

int32_t TConversationScript::ClearAfterEffect(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    // Puts every field back to its default, so that settings made for an earlier effect do not
    // leak into the next one.
    Talk.AfterEffectTemplate = TAfterEffect{};
    return kTrue;
}

int32_t TConversationScript::AddAfterEffect(std::string& parameters, std::string&) {
    int32_t unitID = NextValue(parameters);
    int32_t turns = NextValue(parameters);
    int32_t effectID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // A single unit must exist, or the script stops with an error; the list form below skips
    // unknown numbers instead.
    AttachTemplate(RequireUnit(unitID), turns, effectID);
    return kTrue;
}

int32_t TConversationScript::AddAfterEffects(std::string& parameters, std::string&) {
    int32_t turns = NextValue(parameters);
    int32_t effectID = NextValue(parameters);
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    CheckNoMoreParameters(parameters);
    // Tested before any unit is touched, so a command without units attaches nothing.
    if (unitIDs.empty()) ScriptError(FormatMessage("Command should have at least %d parameters!", 1));
    for (int32_t id : unitIDs)
        if (TUnit* unit = FindUnit(id)) AttachTemplate(*unit, turns, effectID);
    return kTrue;
}

int32_t TConversationScript::AddAfterEffectToAll(std::string& parameters, std::string&) {
    int32_t players = NextValue(parameters);
    int32_t types = NextValue(parameters);
    int32_t turns = NextValue(parameters);
    int32_t effectID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // Both selectors must admit a unit; IsUnitInSet weighs them together. A selection that fits no
    // unit is no error.
    for (TUnit* unit : RequireScenario().Units)
        if (IsUnitInSet(*Talk.Scenario, *unit, players, types)) AttachTemplate(*unit, turns, effectID);
    return kTrue;
}

int32_t TConversationScript::DeleteAllAfterEffectsOfType(std::string& parameters, std::string&) {
    int32_t players = NextValue(parameters);
    int32_t types = NextValue(parameters);
    int32_t effectID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // Selects units just as AddAfterEffectToAll does, so the same two selectors can take away what
    // that command attached.
    for (TUnit* unit : RequireScenario().Units)
        if (IsUnitInSet(*Talk.Scenario, *unit, players, types)) unit->RemoveEffect(effectID);
    return kTrue;
}

// The unit and the bit of a spell or skill number; the unit is looked up first.
TUnit& TConversationScript::UnitAndBit(std::string& parameters, const char* badNumber, uint64_t& bit) {
    int32_t unitID = NextValue(parameters);
    int32_t number = NextValue(parameters);
    // All parameters are consumed and checked here, so GrantBit and TestBit change or read nothing
    // until the whole command has proved well formed.
    CheckNoMoreParameters(parameters);
    TUnit& unit = RequireUnit(unitID);
    // Numbers count from 1, and the upper limit is the width of the 64-bit mask: 0 and 65 are both
    // refused.
    if (number < 1 || number > 64) ScriptError(FormatMessage(badNumber, number));
    bit = SetBit(number);
    return unit;
}

// One body serves four commands: spell picks the pair of masks, and learn decides whether the
// known mask is set besides the learnable one.
int32_t TConversationScript::GrantBit(std::string& parameters, bool spell, bool learn) {
    uint64_t bit;
    TUnit& unit = UnitAndBit(parameters, spell ? "Bad spell index: %d." : "Bad skill index: %d.", bit);
    // The grant goes into the base statistics, not the effective ones, so that it survives a later
    // recalculation.
    TUnitStats& base = unit.BaseStats;
    (spell ? base.LearnableSpells : base.LearnableSkills) |= bit;
    // Learning includes permission: the learnable bit is already set above, so a unit never gains
    // a spell or skill here without being allowed it.
    if (learn) (spell ? base.KnownSpells : base.Skills) |= bit;
    // Needed because TestBit reads the effective statistics; without it a test straight after the
    // grant could still see the old ones.
    unit.RecalcStats(true);
    return kTrue;
}

int32_t TConversationScript::TestBit(std::string& parameters, bool spell, bool known) {
    uint64_t bit;
    TUnit& unit = UnitAndBit(parameters, spell ? "Bad spell index: %d." : "Bad skill index: %d.", bit);
    // Tests read the effective block, whereas grants write the base one.
    const TUnitStats& effective = unit.Stats;
    uint64_t set = spell ? (known ? effective.KnownSpells : effective.LearnableSpells)
                         : (known ? effective.Skills : effective.LearnableSkills);
    // The comparison reduces the masked 64-bit value to 0 or 1. Storing the mask itself in a
    // 32-bit local would lose the upper bits. The answer goes to local 0; the return value only
    // says that the command ran.
    Talk.Locals[0] = (set & bit) != 0;
    return kTrue;
}

int32_t TConversationScript::LearnSpell(std::string& parameters, std::string&) { return GrantBit(parameters, true, true); }
int32_t TConversationScript::AllowSpell(std::string& parameters, std::string&) { return GrantBit(parameters, true, false); }
int32_t TConversationScript::KnowsSpell(std::string& parameters, std::string&) { return TestBit(parameters, true, true); }
int32_t TConversationScript::HasAllowedSpell(std::string& parameters, std::string&) {
    return TestBit(parameters, true, false);
}
int32_t TConversationScript::LearnSkill(std::string& parameters, std::string&) { return GrantBit(parameters, false, true); }
int32_t TConversationScript::AllowSkill(std::string& parameters, std::string&) { return GrantBit(parameters, false, false); }
int32_t TConversationScript::KnowsSkill(std::string& parameters, std::string&) { return TestBit(parameters, false, true); }
int32_t TConversationScript::HasAllowedSkill(std::string& parameters, std::string&) {
    return TestBit(parameters, false, false);
}

}  // namespace GameData
