// What a computer player keeps of its world: an AI unit for each of its game units with the
// fitness that scores it, the tasks it pursues with their kind and target, the multitasks of one
// pass, and the named armies that scripts keep together. Every class is a stored record with an
// AI ID of its own (not the ID of the game unit it stands for), except the multitask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "definitions/rule_ids.h"
#include "foundation/containers.h"
#include "foundation/data_object.h"

namespace GameData {
class TUnit;
class TGroup;
class TCity;
class TMapObject;
struct TNotification;
}  // namespace GameData

namespace AIHandler {

class TAIHandler;
class TAIArmy;
class TAITaskHeader;

using GameData::TAITaskKind;
using GameData::tkAttackGroup;
using GameData::tkAttackUnit;
using GameData::tkEscortUnit;
using GameData::tkFollowUnit;
using GameData::tkGoToArea;
using GameData::tkGoToCity;
using GameData::tkGuardArea;
using GameData::tkIdle;

// Target kinds: what the target's object ID names.
constexpr int32_t kTargetNone = 0;
constexpr int32_t kTargetUnit = 1;
constexpr int32_t kTargetGroup = 2;
constexpr int32_t kTargetCell = 3;
constexpr int32_t kTargetCity = 4;
constexpr int32_t kTargetNoObject = 5;  // always valid, never visible, never hostile

// Scores one unit against a task (the header it is scored against is set before each scoring).
class TAIFitness : public Data::TDataObject {
public:
    explicit TAIFitness(TAIHandler* handler = nullptr) : Handler(handler) {}

    TAIHandler* Handler = nullptr;
    TAITaskHeader* Header = nullptr;  // not owned
    int32_t UnitID = 0;               // the game unit this AI unit stands for

    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // Measures against the header last set (ai_recruiting.cpp).
    int32_t AttackFitness() const;
    int32_t ManaFitness() const;
    int32_t DistanceToTarget() const;
    int32_t ScoutFitness() const;
    int32_t GuardFitness() const;
    int32_t SiegeFitness() const;
};

// What a task aims at.
class TAITarget : public Data::TDataObject {
public:
    explicit TAITarget(TAIHandler* handler = nullptr) : Handler(handler) {}

    TAIHandler* Handler = nullptr;
    int32_t ObjectID = 0;  // a game unit, a group or a city by the target kind
    int32_t ChasedID = 0;  // what guard and escort tasks chase; 0 none
    uint8_t Valid = 0;
    int32_t TargetKind = kTargetNone;
    int32_t ChasedKind = kTargetNone;  // 0 none, 1 unit, 2 group
    int32_t Column = -1;               // the target's last known cell; -1 unknown
    int32_t Row = -1;
    int32_t Radius = 0;

    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // The world behind the target (ai_world_links.cpp).
    GameData::TMapObject* GetObject() const;
    GameData::TUnit* GetUnit() const;    // kind 1
    GameData::TGroup* GetGroup() const;  // kind 2, or the group of a kind-1 unit
    GameData::TCity* GetCity() const;    // kind 4
    void SetObject(const GameData::TMapObject* object);
    bool Validate();
    bool IsVisible() const;
    bool IsHostile() const;
    void UpdateCell();
    void SetCellFrom(const GameData::TNotification& notification);
    GameData::TUnit* GetChasedObject() const;
    void SetChasedUnit(const GameData::TUnit* unit);
    // Path cost from the target cell (limit 10000).
    int32_t PathCostTo(int32_t column, int32_t row) const;
};

class TAITaskHeader : public Data::TDataObject {
public:
    explicit TAITaskHeader(TAIHandler* handler = nullptr);

    int32_t Kind = 0;
    std::unique_ptr<TAITarget> Target;

    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

// The AI's record of one game unit of the player.
class TAIUnit : public Data::TDataObject {
public:
    explicit TAIUnit(TAIHandler* handler = nullptr);

    TAIHandler* Handler = nullptr;
    std::unique_ptr<TAIFitness> Fitness;
    uint8_t Valid = 0;
    TAIArmy* Army = nullptr;  // the army holding the unit; not owned
    int32_t ArmyID = 0;       // as read, to find the army after loading
    uint8_t Taken = 0;        // on some task
    uint8_t InArmy = 0;
    int32_t Score = 0;        // working value of recruiting and regrouping

    // Set while the main thread removed the unit during its handler's turn: the worker may still
    // hold it, so it is kept, invalid and cut off from its game unit, until the turn ends.
    bool Retired = false;

    int32_t UnitID() const { return Fitness->UnitID; }

    // The world behind the unit (ai_world_links.cpp).
    GameData::TUnit* GetUnit() const;
    // Once false, false for good.
    bool IsValid();
    bool IsPlaced() const;
    GameData::TGroup* GetGroup() const;
    GameData::TCity* GetCity() const;
    // The group's cell, else the city's; 0, 0 without a game unit.
    void GetCell(int32_t& column, int32_t& row) const;
    int32_t PathCostTo(int32_t column, int32_t row) const;
    int32_t PathCostTo(const TAIUnit* other) const;
    bool IsForHire() const;
    bool IsInCityWithoutScreen() const;
    // Valid, placed, not for hire and not in a city without screen.
    bool IsUsable();

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

using TAIUnitList = Data::TDataList<TAIUnit>;            // owning, sorted by ID
using TAIVirtualUnitList = Data::TObjectList<TAIUnit>;   // not owning

class TAITask : public Data::TDataObject {
public:
    explicit TAITask(TAIHandler* handler = nullptr);
    ~TAITask() override;

    TAIHandler* Handler = nullptr;
    std::string Name;  // given by the scenario; empty for the AI's own tasks
    int32_t Reserved = 0;
    std::unique_ptr<TAITaskHeader> Header;
    TAIVirtualUnitList Units{false};
    int32_t Priority = 0;
    int32_t CommittedStrength = 0;
    int32_t RequiredStrength = 0;
    uint8_t Active = 1;
    Data::TObjectList<TAITask> Subtasks{true};  // always empty; not stored

    // Links the handler and, when asked, draws an ID from its counter.
    void Init(TAIHandler* handler, bool assignID);
    void Assign(const Data::TDataObject& source) override;
    // Reads the record; the AI unit IDs are found in the handler's unit list.
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // False when the unit is taken or in an army.
    bool AddUnit(TAIUnit* unit);
    void ReleaseUnit(TAIUnit* unit);
    // False when the unit is in an army or not taken.
    bool UnassignUnit(TAIUnit* unit);
    void AddArmy(TAIArmy* army);
    bool RemoveArmy(TAIArmy* army);
    void ReleaseAll();
    bool HoldsUnit(const TAIUnit* unit) const;
    bool HoldsUnitOfArmy(const TAIArmy* army) const;
    void SetGoToArea(int32_t column, int32_t row, int32_t radius);
    void SetGoToCity(const GameData::TCity* city);
    bool HoldsGameUnit(const GameData::TUnit* unit) const;
    TAITarget& Target() const { return *Header->Target; }
    int32_t Kind() const { return Header->Kind; }

    // Upkeep (ai_turn.cpp).
    bool IsFinished();
    void RefreshTarget();
    void ApplyNotification(const GameData::TNotification& notification);
};

using TAITaskList = Data::TDataList<TAITask>;           // owning, in creation or load order
using TAIVirtualTaskList = Data::TObjectList<TAITask>;  // not owning

// The tasks that one pass executes together under one combined order; never stored.
class TAIMultiTask : public Data::TDataObject {
public:
    explicit TAIMultiTask(TAIHandler* handler = nullptr) : Handler(handler) {}

    TAIHandler* Handler = nullptr;
    std::unique_ptr<TAITask> CombinedTask;
    TAIVirtualTaskList Members{false};

    void Assign(const Data::TDataObject&) override {}
    void LoadFromStream(Platform::Stream&) override {}
    void SaveToStream(Platform::Stream&) const override {}
    void Clear() override {}
};

using TAIMultiTaskList = Data::TDataList<TAIMultiTask>;

// Units that scripts keep together under a name.
class TAIArmy : public Data::TDataObject {
public:
    explicit TAIArmy(TAIHandler* handler = nullptr) : Handler(handler) {}

    std::string Name;
    TAIVirtualUnitList Units{false};
    TAIHandler* Handler = nullptr;

    void Init(TAIHandler* handler, bool assignID);
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // Refused when the unit is already in an army or taken. Joins the army's task, if it has one.
    bool AddUnit(TAIUnit* unit);
    bool RemoveUnit(TAIUnit* unit);
    void RemoveAll();
    bool Contains(const TAIUnit* unit) const;
    bool AnyUnitTaken() const;
};

using TAIArmyList = Data::TDataList<TAIArmy>;  // owning, sorted by ID

}  // namespace AIHandler
