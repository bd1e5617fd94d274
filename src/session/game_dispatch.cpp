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

#include "world/map_spells.h"
#include "session/game.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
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

    TPlayer& player = *current;
    TGroup* selected = player.GetSelectedGroup();
    const int32_t* args = action.Args;
    // A refusal: the kinds whose result comes later (from a walk, a cast, the fight screen) get
    // theirs at once, so that no poster waits for an answer that never comes.
    auto refuseAtOnce = [&] { player.SetResult(arCannotGo); };
    auto refusePosted = [&] { player.PostResult(arCannotGo); };

    switch (action.Kind) {
        case paEndTurn: {
            PendingSpell = 0;
            player.SetResult(arDone);
            player.EndTurn();
            const int count = scenario.Players.Count();
            scenario.CurrentPlayerIndex = int16_t(count > 0 ? (scenario.CurrentPlayerIndex + 1) % count : 0);
            if (scenario.CurrentPlayerIndex == 0) scenario.NewDay();
            BeginTurn();
            break;
        }
        case paFight: {
            TGroup* defender = scenario.FindGroupByID(args[0]);
            if (!OwnsGroup(player, selected) || !defender || defender == selected || OwnsGroup(player, defender)) {
                refusePosted();
                break;
            }
            FightGroups(selected, defender, FightOnScreen(scenario, player, defender->GetPlayer()));
            if (Scenario.get() == &scenario) player.PostResult(arDone);
            break;
        }
        case paResult: {
            RunPendingConversations();
            if (Scenario.get() != &scenario) break;
            if (scenario.CityScreenOpen) LayoutCityBuildings();
            const int32_t winner = FindWinner();
            if (winner >= 0) {
                // The scenario and its players may be gone after this.
                EndMission(winner);
                break;
            }
            if (AutoSaveDue) {
                AutoSaveDue = false;
                AutoSave();
            }
            player.SetResult(args[0]);
            break;
        }
        case paSelectObject: {
            TMapObject* object = args[0] ? scenario.FindObjectByID(args[0]) : nullptr;
            player.SelectObject(object);
            // With nobody watching, nothing is centred: the answer comes at once.
            const TPlayer* viewing = scenario.ViewingPlayer;
            const bool viewersOwnView = &player == viewing && player.Controller == kControllerHuman &&
                                        object && IsOnMapScreen(object->X, object->Y);
            if (object && object->Kind == kMapObjectGroup && viewing && viewing->CanSee(object) && !viewersOwnView)
                CentreMapOn(object->X, object->Y, 0, true);
            else
                player.SetResult(arDone);
            break;
        }
        case paMoveGroup: {
            TGroup* group = player.GetActiveGroup();
            TMapObject* target = scenario.FindObjectByID(args[5]);
            const bool join = GetActionByte(action, kMoveJoinFlagOffset) != 0;
            const bool location = GetActionByte(action, kMoveLocationFlagOffset) != 0;
            const bool refresh = GetActionByte(action, kMoveRefreshFlagOffset) != 0;
            const int32_t keep = args[4];
            const int32_t meet = args[2] & 0xFF;
            const bool toGroup = target && target->Kind == kMapObjectGroup && target != group;
            if (!OwnsGroup(player, group) || keep < 0) {
                refuseAtOnce();
            } else if (join) {
                if (!toGroup || !OwnsGroup(player, static_cast<TGroup*>(target))) {
                    refuseAtOnce();
                    break;
                }
                group->MoveToJoin(static_cast<TGroup*>(target), keep, refresh);
            } else if (args[2] != 0) {
                if (!toGroup || (meet != kMeetAttack && meet != kMeetTalk)) {
                    refuseAtOnce();
                    break;
                }
                group->MoveToGroup(static_cast<TGroup*>(target), meet, refresh, keep);
            } else if (location) {
                if (!IsLocation(target)) {
                    refuseAtOnce();
                    break;
                }
                group->MoveToLocation(static_cast<TLocation*>(target), keep, refresh);
            } else if (!scenario.IsOnMap(args[0], args[1])) {
                refuseAtOnce();
            } else {
                group->MoveTo(args[0], args[1], refresh, keep);
            }
            break;
        }
        case paCastSpell: {
            const int32_t casterID = args[0], spellID = args[1], column = args[2], row = args[3];
            if (!OwnsGroup(player, selected) || ValidateMapSpellCast(scenario, casterID, spellID, column, row) < 0) {
                refuseAtOnce();
                break;
            }
            selected->CastSpell(casterID, spellID, column, row);
            break;
        }
        case paUnfoldGroup:
        case paFoldGroup: {
            TGroup* group = scenario.FindGroupByID(args[0]);
            if (!OwnsGroup(player, group)) {
                refuseAtOnce();
                break;
            }
            if (action.Kind == paUnfoldGroup)
                group->Unfold();
            else
                group->Fold();
            break;
        }
        case paMarkUnits: {
            uint8_t marks[kGroupSlots];
            bool valid = OwnsGroup(player, selected);
            for (int i = 0; i < kGroupSlots; ++i) {
                marks[i] = GetActionByte(action, kMarkUnitsOffset + i);
                valid = valid && marks[i] <= 1;
            }
            if (!valid) {
                refusePosted();
                break;
            }
            const int units = selected->GetUnitCount();
            bool allMarked = units > 0;
            for (int i = 0; i < units; ++i) allMarked = allMarked && marks[i] != 0;
            if (allMarked) {
                player.PostResult(arAllMarked);
                break;
            }
            std::copy(marks, marks + kGroupSlots, selected->SplitMarks);
            player.PostResult(arDone);
            break;
        }
        case paEnterCity: {
            TCity* city = scenario.FindCityByID(args[0]);
            if (!city || (selected && !OwnsGroup(player, selected))) {
                refusePosted();
                break;
            }
            if (city->NoScreen) {
                TriggerEnter(scenario, city->ID);
                if (selected) selected->PayEnterCost(city);
            } else {
                if (selected) selected->NotifyEnterCity(city);
                EnterCityScreen(city, selected);
                StopMapClickMarker();
                TriggerEnter(scenario, city->ID);
            }
            player.PostResult(arDone);
            break;
        }
        case paAttackCity: {
            TCity* city = scenario.FindCityByID(args[0]);
            if (!city || !OwnsGroup(player, selected) || player.GetRelationToCity(city) == kRelationSelf) {
                refusePosted();
                break;
            }
            const int32_t row = FirstDefenderRow(*city);
            FightCity(selected, city, row, FightOnScreen(scenario, player, city->GetOwner()));
            if (Scenario.get() == &scenario) player.PostResult(arDone);
            break;
        }
        case paEnterBuilding: {
            TBuilding* building = scenario.FindBuildingByID(args[0]);
            if (!building || !OwnsGroup(player, selected)) {
                refusePosted();
                break;
            }
            TriggerEnter(scenario, building->ID);
            selected->PayEnterCost(building);
            player.PostResult(arDone);
            break;
        }
        case paLeaveCity:
            if (!scenario.CityScreenOpen) {
                refusePosted();
                break;
            }
            LeaveCityScreen();
            player.PostResult(arDone);
            break;
        case paMoveCityUnit:
            if (!scenario.CityScreenOpen || args[0] < 0 || args[0] >= kCityUnitLists || args[2] < 0 ||
                args[2] >= kCityUnitLists) {
                player.SetResult(arCannotGo);
                break;
            }
            MoveCityUnit(args[0], args[1], args[2], args[3]);
            player.SetResult(arDone);
            break;
        case paFightOrders:
            // Orders belong to a fight that is being fought; the fight screen reads them.
            if (scenario.FightRunning && (args[0] == kFightOrdersGiven || args[0] == kFightSideLeaves))
                SetFightOrders(args[0], args + 1);
            break;
        case paSelectMerchant:
            if (!scenario.CityScreenOpen || args[0] < 0 || args[0] >= kMerchantSlots) {
                refusePosted();
                break;
            }
            SelectCityMerchant(args[0]);
            player.PostResult(arDone);
            break;
        case paMerchantDeal:
            if (!scenario.CityScreenOpen || args[0] < 0 || args[0] >= kMerchantDeals ||
                args[2] != scenario.CurrentPlayerIndex) {
                player.SetResult(arCannotGo);
                break;
            }
            ExecuteMerchantDeal(args[0], args[1], args[2], args[3]);
            player.SetResult(arDone);
            break;
        case paTalkAnswer: {
            const int32_t answer = args[0];
            const bool valid =
                answer == arDone || (answer >= kFirstTalkChoice && answer < kFirstTalkChoice + kTalkChoiceLimit);
            if (TalkDialog && valid) CloseTalkDialog(answer);
            break;
        }
        default:
            break;
    }
}

}  // namespace Main
