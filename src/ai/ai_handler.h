// TAIHandler: the brain of a computer player, owned by every player and saved inside its record:
// its AI units, tasks, armies, the orders queued by scripts and the threat grid. The game world
// tells it about units only through AddUnit and RemoveUnit; the handler changes the world only by
// posting player actions, as the user interface does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_model.h"
#include "ai/ai_script_stack.h"
#include "foundation/data_object.h"
#include "world/computer_player.h"
#include "world/player_action.h"
#include "world/world_reader.h"

namespace GameData {
class TPlayer;
class TScenario;
class TUnit;
class TGroup;
class TCity;
class TLocation;
class TMapObject;
}  // namespace GameData

namespace AIHandler {

// The first AI ID of a new handler.
constexpr int32_t kFirstAIID = 10000;
// The limit of every cost flood fill the AI measures with.
constexpr int32_t kPathCostLimit = 10000;

// Arrival modes of a move order.
constexpr int32_t kMoveWalk = 0;
constexpr int32_t kMoveAttack = 1;
constexpr int32_t kMoveMeet = 2;

// The spell lists of the map-spell choice, by number (L1 .. L15).
enum TSpellListID : int { L1 = 1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15 };

class TAIHandler : public GameData::TComputerPlayer {
public:
    explicit TAIHandler(GameData::TPlayer* player);
    ~TAIHandler() override;
    TAIHandler(const TAIHandler&) = delete;
    TAIHandler& operator=(const TAIHandler&) = delete;

    GameData::TPlayer* Player = nullptr;
    GameData::TScenario* Scenario = nullptr;
    uint32_t PassFlag = 0;
    TAITaskList Tasks{false};
    TAIMultiTaskList MultiTasks{false};
    TAIUnitList Units{true};
    TAIVirtualUnitList UsableUnits{false};
    TAIArmyList Armies{true};
    TAIScriptStack Orders;
    std::vector<int32_t> ThreatGrid;  // [column][row]: index column * height + row
    int32_t ThreatGridHeight = 0;
    int32_t NextID = kFirstAIID;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    // Empties units, tasks, multitasks, armies and the queue; the ID counter stays.
    void Clear() override;

    int32_t NewID() { return NextID++; }

    // Registers a game unit under a new AI unit; returns 1.
    int32_t AddUnit(GameData::TUnit* unit) override;
    // Forgets a game unit; with deleteTasks the tasks of every player aimed at it go too. False
    // when this handler did not know the unit.
    bool RemoveUnit(GameData::TUnit* unit, bool deleteTasks) override;

    TAIUnit* FindAIUnit(const GameData::TUnit* unit) const;
    TAIUnit* FindAIUnitByUnitID(int32_t unitID) const;
    TAITask* FindTask(int32_t taskID) const;
    TAIArmy* FindArmy(int32_t armyID) const;
    TAITask* FindTaskOfUnit(const TAIUnit* unit) const;
    TAIArmy* FindArmyOfUnit(const TAIUnit* unit) const;
    // Releases the task's units and destroys it.
    void DeleteTask(TAITask* task);

    bool IsNeutral() const;
    // The player's relation to the owner of a group (254 own, 1 enemy, ...).
    int32_t RelationTo(const GameData::TGroup* group) const;

    // Script orders (ai_script_orders.cpp). Each queues its text; false when the queue is full.
    bool QueueDeleteTask(int32_t taskID);
    bool QueueAssignUnitTask(int32_t unitID, int32_t taskID);
    bool QueueUnassignUnitTask(int32_t unitID);
    bool QueueAssignArmyTask(int32_t armyID, int32_t taskID);
    bool QueueUnassignArmyTask(int32_t armyID);
    bool QueueAddUnitArmy(int32_t unitID, int32_t armyID);
    bool QueueRemoveUnitArmy(int32_t unitID);
    bool QueueActivateTask(int32_t taskID);
    bool QueueDeactivateTask(int32_t taskID);
    // Carries out every queued order, also those queued meanwhile; false when there was none.
    bool ExecuteScriptCommands();

    // Path costs (ai_paths.cpp), on the handler's own cost buffer.
    int32_t PathCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow);
    // A cost flood fill from a cell into the own buffer, read back with CostAt.
    void FillCosts(int32_t column, int32_t row, int32_t limit);
    int32_t CostAt(int32_t column, int32_t row) const;
    // TScenario::FindReachableCellTowards with the own buffer.
    bool FindReachableCellTowards(int32_t& column, int32_t& row);
    // Drops the kept fills: the ground may change while an action is carried out.
    void ForgetFills();

    // Actions (ai_actions.cpp). Each posts one action to the player's mailbox and waits.
    int32_t Act(const GameData::TPlayerAction& action);
    int32_t PostTurnStart();
    int32_t PostEndTurn();
    int32_t SelectObject(const GameData::TMapObject* object);
    int32_t SetMarks(uint8_t mark0, uint8_t mark1, uint8_t mark2);
    int32_t PostMove(int32_t column, int32_t row, bool refresh, int32_t reserve, const GameData::TMapObject* target,
                     bool cityFlag, int32_t mode, bool join);
    int32_t CastSpell(int slot, int32_t spellID, int32_t column, int32_t row);
    int32_t UnfoldGroup(const GameData::TGroup* group);
    int32_t FoldGroup(const GameData::TGroup* group);
    int32_t EnterCity(const GameData::TCity* city);
    int32_t LeaveCity();
    int32_t MoveCityUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t row);
    // Marking operations on the selected group.
    int32_t MarkOnly(const TAIUnit* unit);
    int32_t MarkAlso(const std::vector<TAIUnit*>& units);
    int32_t SetMark(const TAIUnit* unit, uint8_t mark);
    int32_t SelectAll(const GameData::TGroup* group);
    GameData::TGroup* SelectedGroup() const;

    // Movement orders (ai_actions.cpp).
    int32_t MoveTo(int32_t column, int32_t row, bool refresh, int32_t reserve, bool strict);
    int32_t JoinGroup(const GameData::TGroup* group, bool strict, bool refresh, int32_t reserve);
    int32_t ApproachGroup(const GameData::TGroup* group, int32_t mode, bool refresh, int32_t reserve);
    int32_t EnterLocation(const GameData::TLocation* location, int32_t reserve, bool refresh);

    // Regrouping (ai_regroup.cpp).
    bool PickTriple(std::vector<TAIUnit*>& remaining, std::vector<TAIUnit*>& triple);
    GameData::TGroup* Regroup(std::vector<TAIUnit*> triple);
    GameData::TGroup* GatherInto(GameData::TGroup* group, std::vector<TAIUnit*> units);
    static bool SameGroup(const std::vector<TAIUnit*>& units);

    // The turn (ai_turn.cpp).
    void PlayTurn() override;
    void RunPasses();
    void RefreshUnits();
    void RefreshTargets();
    bool UpdateTasks();
    void CreateAttackTasks();
    void CreateNeutralTasks();
    void ConsumeNotifications();
    bool BuildMultiTasks();
    bool ExecuteMultiTask(TAIMultiTask* multi);
    // Sets while the worker plays this handler's turn: units and tasks that the main thread
    // removes meanwhile are kept (retired) until the turn ends, as the worker may still hold them.
    bool TurnRunning = false;
    // Frees what was retired during a turn.
    void FreeRetired();
    // Kinds of the multitasks executed, with their pass, for a log of a turn (tests, tools).
    std::vector<std::pair<int, int32_t>> ExecutedKinds;

    // Recruiting (ai_recruiting.cpp).
    void RecruitForTasks();
    void RecruitUnits(TAITask* task, std::vector<TAIUnit*>& candidates);

    // Executors (ai_executors.cpp).
    int32_t ExecuteAttackGroup(TAITask* task, TAITask* outer);
    int32_t ExecuteGoToArea(TAITask* task, TAITask* outer);
    int32_t ExecuteGuardArea(TAITask* task);
    int32_t ExecuteEscort(TAITask* task);
    int32_t ExecuteFollow(TAITask* task);
    bool CampNearArea(int32_t column, int32_t row, int32_t radius);
    bool IsAggressive(const TAITask* task);
    // While the task is aggressive: fights the weak visible enemies within 2 cells of the group.
    void FightWeakEnemiesNear(const std::vector<TAIUnit*>& units, TAITask* task);

    // Engagement and the threat grid (ai_engagement.cpp).
    void RebuildThreatGrid();
    int32_t ThreatAt(int32_t column, int32_t row) const;
    GameData::TUnit* FindWeakestEnemyNear(int32_t column, int32_t row, int32_t radius);
    GameData::TUnit* FindBestPreyNear(TAIUnit* unit, int32_t radius);
    bool CanReachGroup(const GameData::TGroup* group);
    bool HostileNear(int32_t column, int32_t row, int32_t radius) const;
    bool NoFriendNear(int32_t column, int32_t row, int32_t radius) const;
    bool CrowdAt(int32_t column, int32_t row, int32_t radius, int32_t& count) const;
    bool BestCrowdCell(int32_t& column, int32_t& row, int32_t radius) const;
    GameData::TGroup* OwnGroupInNeed(const std::vector<TAIUnit*>& units, int32_t column, int32_t row, int32_t radius);
    GameData::TGroup* OwnGroupUnderThreat(const std::vector<TAIUnit*>& units, int32_t column, int32_t row,
                                          int32_t radius, bool byDefence);
    bool FightGroup(const std::vector<TAIUnit*>& units, GameData::TGroup* target, TAITask* task);

    // Map spells (ai_spells.cpp).
    static std::vector<int32_t> SpellList(int list);
    static double SwapProbability(int list);
    void ShuffleSpells(std::vector<int32_t>& list, double p);
    bool CastSucceeds(int slot, int32_t spellID, int32_t column, int32_t row);
    bool TryCastList(int list, GameData::TGroup* caster, GameData::TGroup* target);
    bool CastAreaOnCrowd(GameData::TGroup* caster, int32_t column, int32_t row);
    bool CastBestDamage(GameData::TGroup* caster, GameData::TGroup* target);
    bool CastBesideGroup(GameData::TGroup* caster, int32_t& column, int32_t& row);
    bool CastSpell33At(GameData::TGroup* caster, int32_t column, int32_t row);
    bool TrySpell36Opening(GameData::TGroup* caster, GameData::TGroup* target);
    bool SupportAttack(GameData::TGroup* caster, GameData::TGroup* ally, GameData::TGroup* enemy);
    bool SupportWeak(GameData::TGroup* caster, GameData::TGroup* ally);
    bool HarassSupport(GameData::TGroup* caster, GameData::TGroup* ally, GameData::TGroup* enemy);
    bool Harass(GameData::TGroup* caster, GameData::TGroup* ally, GameData::TGroup* enemy);
    bool SupportThreatened(GameData::TGroup* caster, GameData::TGroup* enemy, const std::vector<TAIUnit*>& units);
    bool SupportNeedy(GameData::TGroup* caster, GameData::TGroup* enemy, const std::vector<TAIUnit*>& units);

    // City operations (ai_cities.cpp).
    void LeaveCities(const std::vector<TAIUnit*>& units, const GameData::TCity* kept, int32_t column, int32_t row);
    int32_t ExecuteGoToCity(TAITask* task);
    void GoIntoCity(GameData::TCity* city, TAITask* task);
    void EmptyStandingGroup(GameData::TCity* city);
    void ArrangeDefenders(GameData::TCity* city);

    // A draw of the AI's generator in [0, 1), and its raw value.
    double Draw();
    int32_t RawDraw();

private:
    // Takes a unit that is about to be destroyed out of every list that refers to it.
    void Forget(TAIUnit* unit);
    // Units that the main thread removed while this handler's turn ran; freed at its end.
    std::vector<std::unique_ptr<TAIUnit>> retiredUnits_;
    std::vector<std::unique_ptr<TAITask>> retiredTasks_;
    // The worker's hold on the world between its actions; let go while an action is carried out.
    std::optional<GameData::TWorldReader> reader_;
    std::vector<int32_t> costs_;
    struct TCostFill {
        int32_t Column = 0, Row = 0, Limit = 0;
        std::vector<int32_t> Costs;
    };
    std::vector<TCostFill> fills_;  // the last fills, oldest first
    const std::vector<int32_t>* current_ = nullptr;
    int gatherDepth_ = 0;
    friend class TWorldHold;
};

// A player's brain as the handler it is (every player's is made by MakeAIHandler).
TAIHandler& HandlerOf(const GameData::TPlayer& player);

// Holds the world for the worker from its construction to its destruction, except while an
// action of the handler waits for the main thread.
class TWorldHold {
public:
    explicit TWorldHold(TAIHandler& handler);
    ~TWorldHold();
    TWorldHold(const TWorldHold&) = delete;
    TWorldHold& operator=(const TWorldHold&) = delete;

private:
    TAIHandler& handler_;
};

// The cell of a group (pixel position / 40).
int32_t GroupColumn(const GameData::TGroup* group);
int32_t GroupRow(const GameData::TGroup* group);
// The cell of a city that its units stand on: its first entry cell, else its position.
void CityCell(const GameData::TCity* city, int32_t& column, int32_t& row);
// The square test: |x - cx| <= r and |y - cy| <= r.
inline bool WithinSquare(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r) {
    return (x - cx <= r && cx - x <= r) && (y - cy <= r && cy - y <= r);
}

}  // namespace AIHandler
