// TAIHandler: the brain of a computer player, owned by every player and saved inside its record:
// its AI units, tasks, armies, the orders queued by scripts and the threat grid. The game world
// tells it about units only through AddUnit and RemoveUnit.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/ai_model.h"
#include "ai/ai_script_stack.h"
#include "foundation/data_object.h"

namespace GameData {
class TPlayer;
class TScenario;
class TUnit;
}  // namespace GameData

namespace AIHandler {

// The first AI ID of a new handler.
constexpr int32_t kFirstAIID = 10000;

class TAIHandler : public Data::TDataObject {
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

    // The whole computer turn, on the player's worker thread.
    void PlayTurn();
    // Registers a game unit under a new AI unit; returns 1.
    int32_t AddUnit(GameData::TUnit* unit);
    // Forgets a game unit; with deleteTasks the tasks of every player aimed at it go too. False
    // when this handler did not know the unit.
    bool RemoveUnit(GameData::TUnit* unit, bool deleteTasks);

    TAIUnit* FindAIUnit(const GameData::TUnit* unit) const;
    TAIUnit* FindAIUnitByUnitID(int32_t unitID) const;
    TAITask* FindTask(int32_t taskID) const;
    TAIArmy* FindArmy(int32_t armyID) const;
    TAITask* FindTaskOfUnit(const TAIUnit* unit) const;
    TAIArmy* FindArmyOfUnit(const TAIUnit* unit) const;
    // Releases the task's units and destroys it.
    void DeleteTask(TAITask* task);

private:
    // Takes a unit that is about to be destroyed out of every list that refers to it.
    void Forget(TAIUnit* unit);
};

}  // namespace AIHandler
