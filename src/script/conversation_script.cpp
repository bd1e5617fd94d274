/*
 * Gives the shared script language what is particular to a conversation: how a variable name finds
 * its cell, how an error text is framed, and which tag names lead to which handlers. Names are
 * resolved against the conversation's locals and, when there is a scenario, its global variables.
 * The command table is built once and shared by all interpreters, while the values they work on
 * stay in the conversation and scenario. GetText is the entry for callers, who need not create an
 * interpreter themselves.
 */
#include "script/conversation_script.h"

#include <array>

#include "world/scenario.h"

namespace GameData {

// Returns the cell itself, so a caller can both read and assign through the result. Numbered names
// are tried first, then the conversation's aliases, then the scenario's. An alias defined in both
// places therefore means the local one, and a numbered name cannot be redirected by an alias.
int32_t& TConversationScript::GetVariable(const std::string& name) {
    // Without a scenario the globals are passed as null, and the alias lookup below is skipped
    // too, which leaves only the conversation's locals reachable.
    if (int32_t* cell = FindNumberedVariable(name, Talk.Locals, Talk.Scenario ? Talk.Scenario->GlobalVariables : nullptr))
        return *cell;
    int32_t local = Talk.FindLocalAlias(name);
    // Alias lookups give an index, with a negative number for no match; 0 is a valid cell, so the
    // test must be >= 0.
    if (local >= 0) return Talk.Locals[local];
    int32_t global = Talk.Scenario ? Talk.Scenario->FindGlobalAlias(name) : -1;
    if (global >= 0) return Talk.Scenario->GlobalVariables[global];
    throw Platform::Exception("Unknown variable:" + name + "!");
}

// Adds the running command and the conversation's ID, so a fault can be traced to its script. The
// result has three lines: the marker, the message itself, then for ID 7 a line that starts with
// Command: and ends in ConversationID=7.
std::string TConversationScript::FrameError(const std::string& message) const {
    return "[TConversation]\n" + message + "\nCommand:" + CurrentCommand + " ConversationID=" + std::to_string(Talk.ID);
}

const TScriptCommandInfo* TConversationScript::CommandTable() {
    // A local static is initialised on the first call only, and the language guarantees that this
    // happens once even with several threads. It lives until the program ends, so the pointer
    // returned below stays valid.
    static const auto table = [] {
        // The indices must run from 0 to 85 without a gap. A slot that is left out keeps an empty
        // name and a null handler, and an index of 86 would write past the array, which operator[]
        // does not check. A new command therefore needs a higher kConversationCommands as well.
        std::array<TScriptCommandInfo, kConversationCommands> c;
        using C = TConversationScript;
        using L = TScriptLanguage;
        // The numbers after the name are the least and the greatest count of parameters. The names
        // 0, 1 and 2 are tag texts and have nothing to do with the index in the table.
        c[0].Set("0", 0, 0, &C::NoSpeaker);
        c[1].Set("1", 0, 0, &C::OwnSpeaker);
        c[2].Set("2", 0, 0, &C::GroupSpeaker);
        c[3].Set("CRLF", 0, 0, &C::LineFeed);
        c[4].Set("DELETE", 0, 0, &C::DeleteConversation);
        c[5].Set("SET", 2, 2, &C::Set);
        c[6].Set("SETALIAS", 2, 2, &C::SetAlias);
        c[7].Set("WRITELOG", 1, 1, &C::WriteLog);
        c[8].Set("WRITEEXPRESSIONLOG", 1, 1, &C::WriteExpressionLog);
        c[9].Set("IFEQUAL", 2, 2, &C::Shared<&L::IfEqual>);
        // Shared wraps a command of the base language in a member of this class, so it fits the
        // same handler type as the conversation's own commands.
        c[10].Set("IFGREATER", 2, 2, &C::Shared<&L::IfGreater>);
        c[11].Set("IFUNEQUAL", 2, 2, &C::Shared<&L::IfUnequal>);
        c[12].Set("IFTRUE", 1, 1, &C::Shared<&L::IfTrue>);
        c[13].Set("IFFALSE", 1, 1, &C::Shared<&L::IfFalse>);
        c[14].Set("GETRANDOM", 1, 1, &C::Shared<&L::GetRandom>);
        c[15].Set("GIVEQUEST", 1, 2, &C::GiveQuest);
        c[16].Set("GIVEOBJECTIVE", 1, 2, &C::GiveObjective);
        c[17].Set("GETHEROID", 0, 1, &C::GetHeroID);
        c[18].Set("SHOWNAME", 0, 1, &C::ShowName);
        c[19].Set("SHOWEXPRESSION", 1, 1, &C::ShowExpression);
        c[20].Set("GIVEMONEY", 1, 2, &C::GiveMoney);
        c[21].Set("PLAYSOUND", 1, 1, &C::PlaySound);
        c[22].Set("GIVEARMY", 4, 1000, &C::GiveArmy);
        c[23].Set("GETCHOSEN", 0, 0, &C::GetChosen);
        c[24].Set("CHANGERELATION", 3, 3, &C::ChangeRelation);
        c[25].Set("SETFOGAREA", 3, 3, &C::SetFogArea);
        // The counts follow what the handlers read. GETPROPERTY takes a unit ID and a name, and
        // SETPROPERTY adds the value. The TOALL forms replace the unit ID with players and types,
        // which makes four.
        c[26].Set("GETPROPERTY", 2, 2, &C::GetProperty);
        c[27].Set("SETPROPERTY", 3, 3, &C::SetProperty);
        c[28].Set("SETPROPERTYTOALL", 4, 4, &C::SetPropertyToAll);
        c[29].Set("CHANGEPROPERTY", 3, 3, &C::ChangeProperty);
        c[30].Set("CHANGEPROPERTYTOALL", 4, 4, &C::ChangePropertyToAll);
        c[31].Set("CLEARAFTEREFFECT", 0, 0, &C::ClearAfterEffect);
        c[32].Set("ADDAFTEREFFECT", 3, 3, &C::AddAfterEffect);
        c[33].Set("ADDAFTEREFFECTS", 3, 1000, &C::AddAfterEffects);
        c[34].Set("LEARNSPELL", 2, 2, &C::LearnSpell);
        c[35].Set("ALLOWSPELL", 2, 2, &C::AllowSpell);
        c[36].Set("KNOWSSPELL", 2, 2, &C::KnowsSpell);
        c[37].Set("HASALLOWEDSPELL", 2, 2, &C::HasAllowedSpell);
        c[38].Set("LEARNSKILL", 2, 2, &C::LearnSkill);
        c[39].Set("ALLOWSKILL", 2, 2, &C::AllowSkill);
        c[40].Set("KNOWSSKILL", 2, 2, &C::KnowsSkill);
        c[41].Set("HASALLOWEDSKILL", 2, 2, &C::HasAllowedSkill);
        c[42].Set("GETUNITSINGROUP", 0, 0, &C::GetUnitsInGroup);
        c[43].Set("GETUNITID", 1, 1, &C::GetUnitID);
        c[44].Set("ACTIVATETASK", 1, 1, &C::ActivateTask);
        c[45].Set("DEACTIVATETASK", 1, 1, &C::DeactivateTask);
        c[46].Set("ASSIGNUNITS", 2, 1000, &C::AssignUnits);
        c[47].Set("UNASSIGNUNITS", 1, 1000, &C::UnassignUnits);
        c[48].Set("ASSIGNARMY", 2, 2, &C::AssignArmy);
        c[49].Set("UNASSIGNARMY", 1, 1, &C::UnassignArmy);
        c[50].Set("DELETETASK", 1, 1, &C::DeleteTask);
        c[51].Set("ASSIGNUNITSARMY", 2, 1000, &C::AssignUnitsArmy);
        c[52].Set("UNASSIGNUNITSARMY", 1, 1000, &C::UnassignUnitsArmy);
        c[53].Set("GETTURN", 0, 0, &C::GetTurn);
        c[54].Set("CALL", 1, 1, &C::Call);
        c[55].Set("PLACEUNITOFPROTOTYPE", 5, 6, &C::PlaceUnitOfPrototype);
        c[56].Set("GETQUESTSTATE", 1, 1, &C::GetQuestState);
        c[57].Set("GETOBJECTIVESTATE", 1, 1, &C::GetObjectiveState);
        c[58].Set("DELETEUNIT", 2, 2, &C::DeleteUnit);
        c[59].Set("KILLUNIT", 1, 1, &C::KillUnit);
        c[60].Set("SETWEATHERSTATE", 1, 1, &C::SetWeatherState);
        c[61].Set("CHANGEDOODLE", 2, 4, &C::ChangeDoodle);
        c[62].Set("ADDDOODLE", 3, 3, &C::AddDoodle);
        c[63].Set("DELETEDOODLE", 1, 1, &C::DeleteDoodle);
        c[64].Set("PLAYANIMATION", 5, 6, &C::PlayAnimation);
        c[65].Set("CENTERVIEWTO", 2, 3, &C::CenterViewTo);
        c[66].Set("CENTERVIEWTOUNIT", 1, 2, &C::CenterViewToUnit);
        c[67].Set("ADDAFTEREFFECTTOALL", 4, 4, &C::AddAfterEffectToAll);
        c[68].Set("LIVESUNIT", 1, 1, &C::LivesUnit);
        c[69].Set("SETCITYOWNER", 1, 3, &C::SetCityOwner);
        c[70].Set("DELETEALLAFTEREFFECTSOFTYPE", 3, 3, &C::DeleteAllAfterEffectsOfType);
        c[71].Set("GETUNITPOSITION", 1, 1, &C::GetUnitPosition);
        c[72].Set("PLACEUNITSTOCITY", 3, 1000, &C::PlaceUnitsToCity);
        c[73].Set("MOVEGROUP", 2, 3, &C::MoveGroup);
        c[74].Set("SQUAREEMPTY", 2, 2, &C::SquareEmpty);
        c[75].Set("ENABLEMERCHANT", 2, 2, &C::EnableMerchant);
        c[76].Set("MERCHANTENABLED", 1, 1, &C::MerchantEnabled);
        c[77].Set("SETACTIVE", 2, 2, &C::SetActive);
        // Tag name and method name differ here: ACTIVE is the question and SETACTIVE the change,
        // so search for the tag text when starting from a script.
        c[78].Set("ACTIVE", 1, 1, &C::IsActive);
        // The lower limit of 0 matches the optional player in GetMoney, which falls back to the
        // group's player.
        c[79].Set("GETMONEY", 0, 1, &C::GetMoney);
        c[80].Set("RESETQUEST", 1, 1, &C::ResetQuest);
        c[81].Set("UNITINAREA", 2, 2, &C::Shared<&L::UnitInArea>);
        c[82].Set("UNITSINCITY", 2, 1000, &C::Shared<&L::UnitsInCity>);
        c[83].Set("GETCONTROLLER", 1, 1, &C::Shared<&L::GetController>);
        c[84].Set("SHOWQUESTHERONAME", 1, 1, &C::ShowQuestHeroName);
        c[85].Set("GETUNITSINAREA", 1, 2, &C::Shared<&L::GetUnitsInArea>);
        return c;
    }();
    // The bare pointer carries no length, so whoever walks the table has to stop at
    // kConversationCommands.
    return table.data();
}

// Makes a temporary interpreter for this one page. Whatever has to last until the next page, such
// as locals and aliases, must therefore be kept in the conversation, which the interpreter only
// refers to.
std::string GetText(TConversation& conversation, int32_t pageIndex) {
    return TConversationScript(conversation).GetText(pageIndex);
}

}  // namespace GameData
