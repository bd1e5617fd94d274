// The action dispatch: once per tick the session takes the current player's waiting action and
// carries it out by kind, then releases the poster with a result, at once or through a result
// action of its own that runs the pending conversations, the victory check and a due autosave
// first.
//
// Every machine of a network game dispatches the same actions in the same order, so an action is
// checked here, against the scenario alone, before anything is done: one that names an object
// that is not there, a group the player does not own or a number out of range changes nothing and
// gets the same refusal on every machine.
#include <algorithm>
#include <iterator>

#include "session/game.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/map_spells.h"
#include "world/network_link.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

using namespace GameData;

constexpr int32_t kTriggerEnterLocation = 4;
constexpr int32_t kFightOrdersGiven = 3;
constexpr int32_t kFightSideLeaves = 2;
constexpr int32_t kMeetAttack = 1;
constexpr int32_t kMeetTalk = 2;
constexpr int32_t kFirstTalkChoice = 2000;
// More answers than any talk page can hold; the dialog itself knows its own count.
constexpr int32_t kTalkChoiceLimit = 1000;
constexpr int32_t kMerchantSlots = 6;
constexpr int32_t kMerchantDeals = 7;
constexpr int32_t kCityUnitLists = 4;

bool OwnsGroup(const TPlayer& player, const TGroup* group) {
    return group && player.GetRelationToGroup(group) == kRelationSelf;
}

bool IsLocation(const TMapObject* object) {
    return object && (object->Kind == kMapObjectCity || object->Kind == kMapObjectBuilding);
}

// Conversations keyed to entering that city or building, run at the next result.
void TriggerEnter(TScenario& scenario, int32_t key) {
    scenario.TriggerConversations(scenario.CurrentPlayerIndex, kTriggerEnterLocation, key);
}

// The first defender row that holds units; row 0 when all are empty.
int32_t FirstDefenderRow(const TCity& city) {
    for (int row = 0; row < city.DefenderRows; ++row)
        if (city.GetRowUnitCount(row) > 0) return row;
    return 0;
}

// Whether a fight between the player's group and another is shown on this machine's screen.
bool FightOnScreen(const TScenario& scenario, const TPlayer& player, const TPlayer* defender) {
    return &player == scenario.ViewingPlayer || (defender && defender == scenario.ViewingPlayer);
}

// One taken action as its handler carries it out: the session, the scenario, the current
// player with its selected group, and the action's arguments.
struct TDispatch {
    TGame& Game;
    TScenario& Scenario;
    TPlayer& Player;
    TGroup* Selected;
    const TPlayerAction& Action;
    const int32_t* Args;

    // A refusal: the kinds whose result comes later (from a walk, a cast, the fight screen) get
    // theirs at once, so that no poster waits for an answer that never comes.
    void RefuseAtOnce() const { Player.SetResult(arCannotGo); }
    void RefusePosted() const { Player.PostResult(arCannotGo); }
    // The scenario is still the one the action came in: a fight or the mission's end may close it.
    bool ScenarioStays() const { return Game.Scenario.get() == &Scenario; }
};

using TActionHandler = void (*)(TDispatch&);

void EndTurn(TDispatch& d) {
    d.Game.PendingSpell = 0;
    d.Player.SetResult(arDone);
    d.Player.EndTurn();
    TScenario& scenario = d.Scenario;
    const int count = scenario.Players.Count();
    scenario.CurrentPlayerIndex = int16_t(count > 0 ? (scenario.CurrentPlayerIndex + 1) % count : 0);
    if (scenario.CurrentPlayerIndex == 0) scenario.NewDay();
    d.Game.BeginTurn();
}

void Fight(TDispatch& d) {
    TGroup* defender = d.Scenario.FindGroupByID(d.Args[0]);
    if (!OwnsGroup(d.Player, d.Selected) || !defender || defender == d.Selected || OwnsGroup(d.Player, defender)) {
        d.RefusePosted();
        return;
    }
    d.Game.FightGroups(d.Selected, defender, FightOnScreen(d.Scenario, d.Player, defender->GetPlayer()));
    if (d.ScenarioStays()) d.Player.PostResult(arDone);
}

void Result(TDispatch& d) {
    TGame& game = d.Game;
    game.RunPendingConversations();
    if (!d.ScenarioStays()) return;
    if (d.Scenario.CityScreenOpen) game.LayoutCityBuildings();
    const int32_t winner = game.FindWinner();
    if (winner >= 0) {
        // The scenario and its players may be gone after this.
        game.EndMission(winner);
        return;
    }
    if (game.AutoSaveDue) {
        game.AutoSaveDue = false;
        game.AutoSave();
    }
    d.Player.SetResult(d.Args[0]);
}

void SelectObject(TDispatch& d) {
    TPlayer& player = d.Player;
    TMapObject* object = d.Args[0] ? d.Scenario.FindObjectByID(d.Args[0]) : nullptr;
    player.SelectObject(object);
    // With nobody watching, nothing is centred: the answer comes at once.
    const TPlayer* viewing = d.Scenario.ViewingPlayer;
    const bool viewersOwnView = &player == viewing && player.Controller == kControllerHuman && object &&
                                d.Game.IsOnMapScreen(object->X, object->Y);
    if (object && object->Kind == kMapObjectGroup && viewing && viewing->CanSee(object) && !viewersOwnView)
        d.Game.CentreMapOn(object->X, object->Y, 0, true);
    else
        player.SetResult(arDone);
}

void MoveGroup(TDispatch& d) {
    TPlayer& player = d.Player;
    const TPlayerAction& action = d.Action;
    const int32_t* args = d.Args;
    TGroup* group = player.GetActiveGroup();
    TMapObject* target = d.Scenario.FindObjectByID(args[5]);
    const bool join = GetActionByte(action, kMoveJoinFlagOffset) != 0;
    const bool location = GetActionByte(action, kMoveLocationFlagOffset) != 0;
    const bool refresh = GetActionByte(action, kMoveRefreshFlagOffset) != 0;
    const int32_t keep = args[4];
    const int32_t meet = args[2] & 0xFF;
    const bool toGroup = target && target->Kind == kMapObjectGroup && target != group;
    if (!OwnsGroup(player, group) || keep < 0) {
        d.RefuseAtOnce();
    } else if (join) {
        if (!toGroup || !OwnsGroup(player, static_cast<TGroup*>(target))) {
            d.RefuseAtOnce();
            return;
        }
        group->MoveToJoin(static_cast<TGroup*>(target), keep, refresh);
    } else if (args[2] != 0) {
        if (!toGroup || (meet != kMeetAttack && meet != kMeetTalk)) {
            d.RefuseAtOnce();
            return;
        }
        group->MoveToGroup(static_cast<TGroup*>(target), meet, refresh, keep);
    } else if (location) {
        if (!IsLocation(target)) {
            d.RefuseAtOnce();
            return;
        }
        group->MoveToLocation(static_cast<TLocation*>(target), keep, refresh);
    } else if (!d.Scenario.IsOnMap(args[0], args[1])) {
        d.RefuseAtOnce();
    } else {
        group->MoveTo(args[0], args[1], refresh, keep);
    }
}

void CastSpell(TDispatch& d) {
    const int32_t casterID = d.Args[0], spellID = d.Args[1], column = d.Args[2], row = d.Args[3];
    if (!OwnsGroup(d.Player, d.Selected) || ValidateMapSpellCast(d.Scenario, casterID, spellID, column, row) < 0) {
        d.RefuseAtOnce();
        return;
    }
    d.Selected->CastSpell(casterID, spellID, column, row);
}

void UnfoldOrFoldGroup(TDispatch& d) {
    TGroup* group = d.Scenario.FindGroupByID(d.Args[0]);
    if (!OwnsGroup(d.Player, group)) {
        d.RefuseAtOnce();
        return;
    }
    if (d.Action.Kind == paUnfoldGroup)
        group->Unfold();
    else
        group->Fold();
}

void MarkUnits(TDispatch& d) {
    TGroup* selected = d.Selected;
    uint8_t marks[kGroupSlots];
    bool valid = OwnsGroup(d.Player, selected);
    for (int i = 0; i < kGroupSlots; ++i) {
        marks[i] = GetActionByte(d.Action, kMarkUnitsOffset + i);
        valid = valid && marks[i] <= 1;
    }
    if (!valid) {
        d.RefusePosted();
        return;
    }
    const int units = selected->GetUnitCount();
    bool allMarked = units > 0;
    for (int i = 0; i < units; ++i) allMarked = allMarked && marks[i] != 0;
    if (allMarked) {
        d.Player.PostResult(arAllMarked);
        return;
    }
    std::copy(marks, marks + kGroupSlots, selected->SplitMarks);
    d.Player.PostResult(arDone);
}

void EnterCity(TDispatch& d) {
    TScenario& scenario = d.Scenario;
    TGroup* selected = d.Selected;
    TCity* city = scenario.FindCityByID(d.Args[0]);
    if (!city || (selected && !OwnsGroup(d.Player, selected))) {
        d.RefusePosted();
        return;
    }
    if (city->NoScreen) {
        TriggerEnter(scenario, city->ID);
        if (selected) selected->PayEnterCost(city);
    } else {
        if (selected) selected->NotifyEnterCity(city);
        d.Game.EnterCityScreen(city, selected);
        d.Game.StopMapClickMarker();
        TriggerEnter(scenario, city->ID);
    }
    d.Player.PostResult(arDone);
}

void AttackCity(TDispatch& d) {
    TCity* city = d.Scenario.FindCityByID(d.Args[0]);
    if (!city || !OwnsGroup(d.Player, d.Selected) || d.Player.GetRelationToCity(city) == kRelationSelf) {
        d.RefusePosted();
        return;
    }
    const int32_t row = FirstDefenderRow(*city);
    d.Game.FightCity(d.Selected, city, row, FightOnScreen(d.Scenario, d.Player, city->GetOwner()));
    if (d.ScenarioStays()) d.Player.PostResult(arDone);
}

void EnterBuilding(TDispatch& d) {
    TBuilding* building = d.Scenario.FindBuildingByID(d.Args[0]);
    if (!building || !OwnsGroup(d.Player, d.Selected)) {
        d.RefusePosted();
        return;
    }
    TriggerEnter(d.Scenario, building->ID);
    d.Selected->PayEnterCost(building);
    d.Player.PostResult(arDone);
}

void LeaveCity(TDispatch& d) {
    if (!d.Scenario.CityScreenOpen) {
        d.RefusePosted();
        return;
    }
    d.Game.LeaveCityScreen();
    d.Player.PostResult(arDone);
}

void MoveCityUnit(TDispatch& d) {
    const int32_t* args = d.Args;
    if (!d.Scenario.CityScreenOpen || args[0] < 0 || args[0] >= kCityUnitLists || args[2] < 0 ||
        args[2] >= kCityUnitLists) {
        d.Player.SetResult(arCannotGo);
        return;
    }
    d.Game.MoveCityUnit(args[0], args[1], args[2], args[3]);
    d.Player.SetResult(arDone);
}

void FightOrders(TDispatch& d) {
    // Orders belong to a fight that is being fought; the fight screen reads them.
    if (d.Scenario.FightRunning && (d.Args[0] == kFightOrdersGiven || d.Args[0] == kFightSideLeaves))
        d.Game.SetFightOrders(d.Args[0], d.Args + 1);
}

void SelectMerchant(TDispatch& d) {
    if (!d.Scenario.CityScreenOpen || d.Args[0] < 0 || d.Args[0] >= kMerchantSlots) {
        d.RefusePosted();
        return;
    }
    d.Game.SelectCityMerchant(d.Args[0]);
    d.Player.PostResult(arDone);
}

void MerchantDeal(TDispatch& d) {
    const int32_t* args = d.Args;
    if (!d.Scenario.CityScreenOpen || args[0] < 0 || args[0] >= kMerchantDeals ||
        args[2] != d.Scenario.CurrentPlayerIndex) {
        d.Player.SetResult(arCannotGo);
        return;
    }
    d.Game.ExecuteMerchantDeal(args[0], args[1], args[2], args[3]);
    d.Player.SetResult(arDone);
}

void TalkAnswer(TDispatch& d) {
    const int32_t answer = d.Args[0];
    const bool valid = answer == arDone || (answer >= kFirstTalkChoice && answer < kFirstTalkChoice + kTalkChoiceLimit);
    if (d.Game.TalkDialog && valid) d.Game.CloseTalkDialog(answer);
}

// The handlers by action kind; a kind without one changes nothing.
constexpr TActionHandler kActionHandlers[] = {
    nullptr,            // paNone
    EndTurn,            // paEndTurn
    Fight,              // paFight
    Result,             // paResult
    SelectObject,       // paSelectObject
    MoveGroup,          // paMoveGroup
    CastSpell,          // paCastSpell
    UnfoldOrFoldGroup,  // paUnfoldGroup
    UnfoldOrFoldGroup,  // paFoldGroup
    MarkUnits,          // paMarkUnits
    EnterCity,          // paEnterCity
    AttackCity,         // paAttackCity
    EnterBuilding,      // paEnterBuilding
    LeaveCity,          // paLeaveCity
    MoveCityUnit,       // paMoveCityUnit
    FightOrders,        // paFightOrders
    SelectMerchant,     // paSelectMerchant
    MerchantDeal,       // paMerchantDeal
    TalkAnswer,         // paTalkAnswer
};
static_assert(std::size(kActionHandlers) == paTalkAnswer + 1, "one handler slot per action kind");

}  // namespace

int32_t TGame::FindWinner() const {
    if (!Scenario) return -1;
    const int count = std::min(Scenario->Players.Count(), kScriptGlobals);
    for (int i = count - 1; i >= 0; --i)
        if (Scenario->GlobalVariables[i] == 0) return i;
    return -1;
}

void TGame::ProcessPlayerAction() {
    if (!Scenario) return;
    // A machine that plays a side may leave in this machine's own turn too, when no remote
    // player's worker reads the network: the game ends here as soon as it has gone.
    if (!Scenario->ConnectionLost && IsRemoteSideGone(*Scenario)) Scenario->ConnectionLost = true;
    if (Scenario->ConnectionLost) {
        // Inside a screen that an action opened, the teardown would free what that screen still
        // uses: close the talk page so that its loop returns, and tear down at the top level.
        if (dispatchDepth_ > 0) {
            if (TalkDialog) CloseTalkDialog(arDone);
            return;
        }
        Deactivate();
        CloseScenario();
        ReturnToMainMenu(0);
        return;
    }
    TScenario& scenario = *Scenario;
    TPlayer* current = scenario.GetCurrentPlayer();
    if (!current) return;
    // What the fight waits for as the last tick left it, for a remote player's worker; taking
    // fight orders ends that wait at once.
    scenario.FightOrdersAwaited = AwaitedFightOrders();
    TPlayerAction action{};
    current->TakeAction(action);
    if (action.Kind == paNone) return;

    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(dispatchDepth_);

    const int32_t kind = action.Kind;
    if (kind < 0 || kind >= int32_t(std::size(kActionHandlers)) || !kActionHandlers[kind]) return;
    TDispatch dispatch{*this, scenario, *current, current->GetSelectedGroup(), action, action.Args};
    kActionHandlers[kind](dispatch);
}

}  // namespace Main
