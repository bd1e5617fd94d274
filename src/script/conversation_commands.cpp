// Conversation commands 0 to 22: speakers and line feeds, variables and aliases, conditions, a
// random number, quests and objectives, hero queries, output, gold, a sound and army transfers.
#include "script/conversation_script.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

constexpr int32_t kTrue = 1;

}  // namespace

// Commands that need the scenario call this first; later lines of the same command may then use
// Talk.Scenario directly.
TScenario& TConversationScript::RequireScenario() {
    if (!Talk.Scenario) ScriptError("Conversation without scenario!");
    return *Talk.Scenario;
}

// Supplies the default player when a command leaves the player out: the owner of the group in the
// conversation. Without a group there is no default, which is an error.
int32_t TConversationScript::GroupPlayerIndex() {
    if (!Talk.Group) ScriptError("No group to get PlayerIndex from!");
    return Talk.Group->PlayerIndex;
}

// A scenario may have fewer than five players: an index past its list is as bad as one past 4.
TPlayer& TConversationScript::PlayerAt(int32_t index, const char* message) {
    TScenario& scenario = RequireScenario();
    // The scenario's own count is tested besides kMaxPlayers: with three players, index 3 is
    // refused although it is below the general limit.
    if (index < 0 || index >= kMaxPlayers || index >= scenario.Players.Count())
        ScriptError(FormatMessage(message, index));
    return *scenario.Players[index];
}

// Gives null both for an unknown number and for a conversation without a scenario, so callers may
// skip the unit or raise their own error. RequireUnit is the form that raises one.
TUnit* TConversationScript::FindUnit(int32_t id) const { return Talk.Scenario ? Talk.Scenario->Units.FindByID(id) : nullptr; }

TUnit& TConversationScript::RequireUnit(int32_t id) {
    TUnit* unit = FindUnit(id);
    if (!unit) ScriptError(FormatMessage("Unit not found: %d.", id));
    return *unit;
}

// The speaker commands act only through the output: each appends a numbered tag and changes
// nothing in the conversation itself.
int32_t TConversationScript::NoSpeaker(std::string&, std::string& output) {
    output += "<0>";
    return kTrue;
}

int32_t TConversationScript::OwnSpeaker(std::string&, std::string& output) {
    output += "<1>";
    return kTrue;
}

int32_t TConversationScript::GroupSpeaker(std::string&, std::string& output) {
    output += "<2>";
    return kTrue;
}

int32_t TConversationScript::LineFeed(std::string&, std::string& output) {
    output += '\n';
    return kTrue;
}

int32_t TConversationScript::DeleteConversation(std::string& parameters, std::string&) {
    CheckNoMoreParameters(parameters);
    // Only marks the conversation; nothing is deleted here, so the script that is running keeps
    // its object.
    Talk.DeleteFlag = 1;
    return kTrue;
}

int32_t TConversationScript::Set(std::string& parameters, std::string&) {
    std::string name = NextParameter(parameters);
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    // The variable is resolved after the value has been read and the parameters checked, so a
    // faulty command assigns nothing.
    GetVariable(name) = value;
    return kTrue;
}

int32_t TConversationScript::SetAlias(std::string& parameters, std::string&) {
    // Alias and variable name are both put in upper case, so the prefix tests below work however
    // the script spells them.
    std::string alias = UpperCaseText(NextParameter(parameters));
    std::string variable = UpperCaseText(NextParameter(parameters));
    CheckNoMoreParameters(parameters);
    TAliasList* list = nullptr;
    int32_t index = 0;
    if (variable.compare(0, 5, "LOCAL") == 0) {
        // The digits after the prefix are the index: "LOCAL3" leaves "3". Indexes 0 to
        // kConversationLocals - 1 are accepted, which is 0 to 31.
        index = ParseVariableIndex(variable.substr(5));
        if (index < 0 || index >= kConversationLocals) ScriptError(kBadLocalIndex);
        list = &Talk.LocalAliases;
    } else if (variable.compare(0, 6, "GLOBAL") == 0) {
        index = ParseVariableIndex(variable.substr(6));
        if (index < 0 || index >= kScriptGlobals) ScriptError(kBadGlobalIndex);
        // A global alias goes into the scenario's list and so outlives this conversation, while a
        // local one stays in the conversation's own list.
        list = &RequireScenario().GlobalAliases;
    } else {
        throw Platform::Exception("Unknown variable:" + variable + "!");
    }
    // An alias already in the list is pointed at the new index instead of being added twice. Only
    // the chosen list is searched, so the same word may stand in both.
    int existing = list->IndexOf(alias);
    if (existing >= 0)
        list->Items[size_t(existing)].Index = index;
    else
        list->Add(alias, index);
    return kTrue;
}

int32_t TConversationScript::WriteLog(std::string&, std::string&) { return kTrue; }

int32_t TConversationScript::WriteExpressionLog(std::string& parameters, std::string&) {
    // The value is read off the parameters and dropped; nothing is written anywhere.
    NextValue(parameters);
    return kTrue;
}

int32_t TConversationScript::GiveQuest(std::string& parameters, std::string&) {
    int32_t questID = NextValue(parameters);
    int32_t heroID = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    // Zero, also the default, stands for the leader of the conversation's group. A group without a
    // leader leaves the number at 0, and the lookup below then decides.
    if (heroID == 0) {
        if (!Talk.Group) ScriptError("No group to get HeroID from!");
        TUnit* leader = Talk.Group->GetLeader();
        heroID = leader ? leader->ID : 0;
    }
    TUnit* hero = FindUnit(heroID);
    if (!hero) ScriptError(FormatMessage("Hero not found: %d.", heroID));
    if (!hero->Hero) ScriptError(FormatMessage("Unit is not a hero: %d.", heroID));
    TQuestObjective* quest = scenario.Quests.FindByID(questID);
    if (!quest) ScriptError(FormatMessage("Quest/Objective not found: %d.", questID));
    // Quests and objectives share one list and one numbering, so the number alone does not tell
    // them apart; GiveObjective makes the opposite test.
    if (quest->Type != kQuestType) ScriptError(FormatMessage("Quest/Objective is not of quest type: %d.", questID));
    quest->GiveToHero(heroID);
    return kTrue;
}

int32_t TConversationScript::GiveObjective(std::string& parameters, std::string&) {
    int32_t objectiveID = NextValue(parameters);
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    if (player == -1) player = GroupPlayerIndex();
    // Called only for its checks: the returned player is not needed, but a bad index stops here.
    // It also makes sure of the scenario that the next line uses.
    PlayerAt(player, "Invalid player index: %d.");
    TQuestObjective* objective = Talk.Scenario->Quests.FindByID(objectiveID);
    if (!objective) ScriptError(FormatMessage("Quest/Objective not found: %d.", objectiveID));
    if (objective->Type != kObjectiveType)
        ScriptError(FormatMessage("Quest/Objective is not of objective type: %d.", objectiveID));
    objective->GiveToPlayer(player);
    return kTrue;
}

int32_t TConversationScript::GetHeroID(std::string& parameters, std::string&) {
    int32_t questID = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    // Local 0 carries the answer back to the script. It is cleared first, so a group without a
    // hero, or no group at all, yields 0.
    Talk.Locals[0] = 0;
    if (questID > 0) {
        TQuestObjective* found = nullptr;
        for (TQuestObjective* quest : RequireScenario().Quests)
            if (quest->Type == kQuestType && quest->ID == questID) {
                found = quest;
                break;
            }
        if (!found) ScriptError(FormatMessage("Quest with given ID not fount! Id=%d", questID));
        Talk.Locals[0] = found->HeroID;
    } else if (Talk.Group) {
        // There is no break, so with several heroes in the group the last one's number remains.
        for (TUnit* unit : Talk.Group->Units)
            if (unit && unit->Hero) Talk.Locals[0] = unit->ID;
    }
    return kTrue;
}

int32_t TConversationScript::ShowName(std::string& parameters, std::string& output) {
    int32_t unitID = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    if (unitID != 0) {
        // An unknown unit adds nothing to the text and is not an error.
        if (TUnit* unit = FindUnit(unitID)) output += unit->Name;
    } else if (Talk.Group) {
        bool hero = false;
        for (TUnit* unit : Talk.Group->Units)
            if (unit && unit->Hero) {
                output += unit->Name;
                hero = true;
            }
        // Without a hero the first unit's name stands for the group; an empty group has no such
        // unit and raises an error before the access.
        if (!hero) {
            if (Talk.Group->GetUnitCount() == 0) ScriptError("Trying to show name of empty group");
            output += Talk.Group->Units[0]->Name;
        }
    }
    return kTrue;
}

int32_t TConversationScript::ShowExpression(std::string& parameters, std::string& output) {
    int32_t value = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    output += std::to_string(value);
    return kTrue;
}

int32_t TConversationScript::GiveMoney(std::string& parameters, std::string&) {
    int32_t amount = NextValue(parameters);
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    if (player == -1) player = GroupPlayerIndex();
    TPlayer& target = PlayerAt(player, "Invalid player index: %d.");
    // Added as unsigned numbers, because signed overflow would be undefined; a sum past the range
    // wraps round. A negative amount takes gold away: 100 and -30 give 70. The total is not held
    // at zero.
    target.Gold = int32_t(uint32_t(target.Gold) + uint32_t(amount));
    return kTrue;
}

int32_t TConversationScript::PlaySound(std::string& parameters, std::string&) {
    int32_t soundID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    PlayEffectSound(soundID, Main::GameSettings.SFXVolume);
    return kTrue;
}

int32_t TConversationScript::GiveArmy(std::string& parameters, std::string&) {
    int32_t player = NextValue(parameters);
    int32_t column = NextValue(parameters);
    int32_t row = NextValue(parameters);
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    // Any negative number means the group's owner here, where GiveMoney and GiveObjective take
    // only -1 that way.
    if (player < 0) player = GroupPlayerIndex();
    // Besides checking the index this makes sure that there is a scenario, which the next line
    // relies on.
    PlayerAt(player, "GiveArmy:Invalid Player");
    TScenario& scenario = *Talk.Scenario;
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        if (!unit) continue;
        if (TGroup* group = unit->GetGroup()) {
            // The owner is set on the group, not on the single unit, so one listed unit hands over
            // all who stand with it. A unit in a city hands over the city in the same way.
            group->SetOwner(player);
        } else if (TCity* city = unit->GetCity()) {
            city->SetOwner(player, kCityOwnerGiveArmy);
        } else {
            // Placed first, so that a unit that finds no place stays in the reserve.
            scenario.PlaceNewUnit(player, column, row, unit, false, false, true, true);
            int reserve = scenario.ReserveUnits.IndexOf(unit);
            if (reserve >= 0) scenario.ReserveUnits.Extract(reserve);
        }
    }
    // Set even when no listed unit was found.
    Talk.UnitsChanged = 1;
    return kTrue;
}

}  // namespace GameData
