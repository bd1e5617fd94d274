// Conversation commands that change the world: units made, removed, killed and moved, units put
// into cities, cities and merchants, relations between players and a player's fog.
#include <algorithm>

#include "script/conversation_script.h"
#include "script/script_world_queries.h"
#include "world/area.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// The result of a command that ran to its end. Refused parameters leave through ScriptError
// instead.
constexpr int32_t kTrue = 1;

// Turns a cell number into the map coordinate of its middle: with cells of size 10, cell 3 gives
// 35.
int32_t CellCentre(int32_t cell) { return cell * kCellSize + kCellSize / 2; }

}  // namespace

// The kind is checked before the cast, which would otherwise treat some other map object as a
// city. ScriptError throws, so the reference is bound to a real object.
TCity& TConversationScript::RequireCityObject(int32_t id) {
    TMapObject* object = RequireScenario().FindObjectByID(id);
    if (!object) ScriptError(FormatMessage("City object not found! ID = %d.", id));
    if (object->Kind != kMapObjectCity) ScriptError(FormatMessage("Object not city! ID=%d", id));
    return *static_cast<TCity*>(object);
}

// All parameters are read and checked before the unit is made, so a faulty command changes
// nothing. On success the new unit's ID is left in LOCAL0 for the commands that follow.
int32_t TConversationScript::PlaceUnitOfPrototype(std::string& parameters, std::string&) {
    int32_t player = NextValue(parameters);
    int32_t prototypeID = NextValue(parameters);
    int32_t level = NextValue(parameters);
    int32_t column = NextValue(parameters);
    int32_t row = NextValue(parameters);
    int32_t unitID = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    const std::string badPlayer = "[PlaceUnitOfPrototype] Bad player index: ";
    // -1 stands for the group's player and is replaced before the second check, which holds either
    // kind of index below the number of players in this scenario.
    if (player < -1 || player > 4) ScriptError(badPlayer + std::to_string(player));
    if (player == -1) player = GroupPlayerIndex();
    if (player >= scenario.Players.Count()) ScriptError(badPlayer + std::to_string(player));
    if (level < 1) ScriptError("Level cannot be less than 1! Level = " + std::to_string(level));
    const TUnitPrototype* prototype = FindUnitPrototype(prototypeID);
    if (!prototype) ScriptError("Bad prototype ID! ID = " + std::to_string(prototypeID));
    // This function owns the unit until PlaceNewUnit has handed it to the scenario.
    auto* unit = new TUnit();
    try {
        unit->InitAtLevel(*prototype, level);
        // An ID of 0, or none, asks the scenario for a new one; a script gives its own when later
        // commands must name the unit.
        unit->ID = unitID != 0 ? unitID : scenario.NewID();
        scenario.PlaceNewUnit(player, column, row, unit, true, false, true, true);
    } catch (...) {
        // PlaceNewUnit may fail after the unit has been listed or given an owner. Deleting it then
        // would leave a dangling pointer there, so it is freed only while nothing holds it.
        if (scenario.Units.List().IndexOf(unit) < 0 && !unit->Owner) delete unit;
        throw;
    }
    Talk.UnitsChanged = 1;
    Talk.Locals[0] = unit->ID;
    return kTrue;
}

// A unit that is not found counts as already deleted and is no error. A nonzero offMap takes the
// unit off the map but keeps it among the reserve units; 0 removes it for good.
int32_t TConversationScript::DeleteUnit(std::string& parameters, std::string&) {
    int32_t unitID = NextValue(parameters);
    int32_t offMap = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit* unit = FindUnit(unitID);
    if (!unit) return kTrue;
    TScenario& scenario = *Talk.Scenario;
    // Fetched before the removal, because the fog is updated afterwards and the unit may no longer
    // lead to its player by then.
    TPlayer* player = unit->GetPlayer();
    if (offMap != 0) {
        if (player && player == scenario.GetCurrentPlayer() && player->Controller == kControllerComputer)
            ScriptError("[DeleteUnit] Moving unit to offline in same player's turn!");
        scenario.RemoveUnit(unit, false, true);
        // PlaceUnitsToCity accepts only units without an owner, so clearing this is what lets a
        // reserve unit be placed again.
        unit->Owner = nullptr;
        // The check keeps a unit from being listed twice in the reserve.
        if (scenario.ReserveUnits.IndexOf(unit) < 0) scenario.ReserveUnits.Add(unit);
    } else {
        scenario.RemoveUnit(unit, true, false);
    }
    if (player) player->UpdateFog();
    return kTrue;
}

int32_t TConversationScript::KillUnit(std::string& parameters, std::string&) {
    int32_t unitID = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TUnit* unit = FindUnit(unitID);
    // The dead stay dead: another 1000 taken from their 16-bit hit points would wrap them round
    // and stand them up again.
    if (!unit || unit->IsDead()) return kTrue;
    // Set before CheckDeadUnits, so the mark is already there when the death is dealt with.
    unit->KilledByScript = 1;
    // Worked out in 32 bits and held at the 16-bit minimum: 30 becomes -970, while anything under
    // -31768 would not fit after the subtraction.
    unit->BaseStats.HitPoints.Value = int16_t(std::max(int32_t(unit->BaseStats.HitPoints.Value) - 1000, int32_t(INT16_MIN)));
    // The base value alone was changed; the stats are worked out anew before CheckDeadUnits looks
    // for the dead.
    unit->RecalcStats(true);
    Talk.Scenario->CheckDeadUnits();
    return kTrue;
}

// Moves the group of the named unit or, with ID 0 or none, the group of the conversation.
int32_t TConversationScript::MoveGroup(std::string& parameters, std::string&) {
    int32_t column = NextValue(parameters);
    int32_t row = NextValue(parameters);
    int32_t unitID = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    TGroup* group = Talk.Group;
    if (unitID != 0) {
        group = RequireUnit(unitID).GetGroup();
        if (!group) ScriptError(FormatMessage("Unit %d is not in group", unitID));
    } else if (!group) {
        ScriptError("No group to move!");
    }
    if (!scenario.IsOnMap(column, row))
        ScriptError("Cell outside the map: " + std::to_string(column) + ", " + std::to_string(row) + ".");
    // MoveObject works by position in the object list, so a group that is not in the list cannot
    // be moved.
    int index = scenario.Objects.IndexOf(group);
    if (index < 0) ScriptError("No group to move!");
    // The script gives cells but MoveObject takes map coordinates. Range and fog depend on where
    // the group stands, so they follow the move.
    scenario.MoveObject(index, CellCentre(column), CellCentre(row));
    scenario.ComputeRange(column, row, group);
    group->UpdatePlayerFog();
    return kTrue;
}

// The unit IDs run to the end of the list or to the first 0. Anything after that 0 is an error:
// "5,6,0,7" leaves "7" for CheckNoMoreParameters to refuse.
int32_t TConversationScript::PlaceUnitsToCity(std::string& parameters, std::string&) {
    int32_t cityID = NextValue(parameters);
    int32_t forHire = NextValue(parameters);
    if (forHire != 0 && forHire != 1) ScriptError("Flag can be only 0 or 1");
    std::vector<int32_t> unitIDs = UnitIDList(parameters);
    CheckNoMoreParameters(parameters);
    // The three are the city, the flag and at least one unit.
    if (unitIDs.empty()) ScriptError(FormatMessage("Command should have at least %d parameters!", 3));
    TCity& city = RequireCityObject(cityID);
    for (int32_t id : unitIDs) {
        TUnit* unit = FindUnit(id);
        // Units that are missing or belong to something already are passed over, and the rest of
        // the list is still placed.
        if (!unit || unit->Owner) continue;
        // Taken out of the reserve before the city gets it, so that two lists do not hold the same
        // unit.
        int reserve = Talk.Scenario->ReserveUnits.IndexOf(unit);
        if (reserve >= 0) Talk.Scenario->ReserveUnits.Extract(reserve);
        unit->OwnerIndex = kNoPlayer;
        if (forHire)
            city.AddUnitForHire(unit, false, false, true);
        else
            city.AddUnit(unit, false, false, true);
    }
    return kTrue;
}

// A player left out or negative means the one whose turn it is, not the group's player as in
// ChangeRelation and SetFogArea.
int32_t TConversationScript::SetCityOwner(std::string& parameters, std::string&) {
    int32_t cityID = NextValue(parameters);
    int32_t player = OptionalValue(parameters, -1);
    int32_t mode = OptionalValue(parameters, 0);
    CheckNoMoreParameters(parameters);
    TCity& city = RequireCityObject(cityID);
    if (player < 0) player = Talk.Scenario->CurrentPlayerIndex;
    // Called for its check alone: it refuses a bad index before the city changes hands.
    PlayerAt(player, "Invalid player index: %d.");
    city.SetOwner(player, mode);
    return kTrue;
}

int32_t TConversationScript::EnableMerchant(std::string& parameters, std::string&) {
    int32_t merchantID = NextValue(parameters);
    int32_t state = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TMerchant* merchant = FindMerchant(merchantID);
    if (!merchant) ScriptError(FormatMessage("Merchant not found! ID=%d", merchantID));
    // Only 1 enables the merchant; every other value disables it.
    merchant->Enabled = state == 1;
    return kTrue;
}

// A negative first player means the group's player, while the second must be named. The relation
// is written both ways, so the two players always hold the same value for each other after this
// command.
int32_t TConversationScript::ChangeRelation(std::string& parameters, std::string&) {
    int32_t a = NextValue(parameters);
    int32_t b = NextValue(parameters);
    int32_t relation = NextValue(parameters);
    CheckNoMoreParameters(parameters);
    TScenario& scenario = RequireScenario();
    if (a < 0) a = GroupPlayerIndex();
    // Each index also picks an entry in the other player's Relations, so both are held under
    // kMaxPlayers as well as under the player count.
    const int32_t players = std::min(kMaxPlayers, scenario.Players.Count());
    if (a >= players) ScriptError("ChangeRelation:Invalid 1st player index!");
    if (b < 0 || b >= players) ScriptError("ChangeRelation:Invalid 2nd player index!");
    if (relation < 0 || relation > 2) ScriptError("ChangeRelation:Invalid relation!");
    scenario.Players[a]->Relations[b] = uint8_t(relation);
    scenario.Players[b]->Relations[a] = uint8_t(relation);
    // Runs after the new relations are stored, since they decide which units in a city are now
    // hostile.
    for (TMapObject* object : scenario.Objects)
        if (object->Kind == kMapObjectCity) static_cast<TCity*>(object)->ExpelHostileUnits();
    // Fog, occupancy and the selected range are refreshed last, when both the relations and the
    // units put out of cities are settled.
    scenario.UpdateAllFog();
    scenario.RebuildOccupancy();
    RefreshSelectedRange(scenario);
    return kTrue;
}

// reveal 0 hides the area, 1 marks it explored in the fog as it stands, and 2 adds it to the
// player's list of revealed areas.
int32_t TConversationScript::SetFogArea(std::string& parameters, std::string&) {
    int32_t areaID = NextValue(parameters);
    int32_t reveal = NextValue(parameters);
    int32_t player = OptionalValue(parameters, -1);
    CheckNoMoreParameters(parameters);
    if (player < 0) player = GroupPlayerIndex();
    TPlayer& target = PlayerAt(player, "SetFogArea: invalid player.");
    if (reveal < 0 || reveal > 2) ScriptError("SetFogArea: invalid reveal value.");
    TArea* area = Talk.Scenario->Areas.GetByID(areaID);
    // The list gives nothing and no error for ID 0.
    if (!area) ScriptError(FormatMessage("Area not found: %d.", areaID));
    // 0 and 1 write straight into the fog map and do nothing for a player without one. 2 is stored
    // with the player, so it needs no fog map.
    if (reveal == 0 && target.Fog)
        target.Fog->HideArea(*area);
    else if (reveal == 1 && target.Fog)
        target.Fog->RevealArea(*area, kFogExplored);
    else if (reveal == 2)
        target.RevealedAreas.Add(area);
    // Comes last so that the fog is worked out with the changed area or list.
    target.UpdateFog();
    return kTrue;
}

}  // namespace GameData
