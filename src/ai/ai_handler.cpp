// The handler's record, its lookups and the two ways in which the world tells it about units.
#include "ai/ai_handler.h"

#include <algorithm>
#include <string>

#include "ai/ai_handler_maker.h"
#include "foundation/random.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace AIHandler {

namespace {

// Binary searches by ID rely on ascending IDs; a record that breaks the order is damaged.
template <typename T>
void AddAscending(Data::TDataList<T>& list, T* item) {
    // An equal ID is refused as well as a lower one: after 10005 comes 10006 at the earliest. The
    // function owns the item from the call on, so it frees it before raising.
    if (list.Count() > 0 && item->ID <= list[list.Count() - 1]->ID) {
        delete item;
        Data::RaiseInvalidData();
    }
    list.Add(item);
}

// Until a list takes the item nobody else owns it, so a failed load has to free it here before the
// exception travels on.
template <typename T>
T* LoadNew(Platform::Stream& stream, T* item) {
    try {
        item->LoadFromStream(stream);
    } catch (...) {
        delete item;
        throw;
    }
    return item;
}

int32_t ReadCount(Platform::Stream& stream) {
    // The count is checked before anything is allocated: with 20 bytes left, 5 elements pass and 6
    // are refused, as is a negative count.
    int32_t n = stream.ReadValue<int32_t>();
    // Every element holds at least its 4-byte ID.
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 4);
    return n;
}

}  // namespace

TAIHandler::TAIHandler(GameData::TPlayer* player)
    : Player(player), Scenario(player ? player->Scenario : nullptr) {
    if (Scenario) {
        ThreatGridHeight = Scenario->Height;
        // One zeroed entry per map cell; a negative width or height yields an empty grid. Without
        // a scenario the grid stays empty too.
        ThreatGrid.assign(size_t(std::max<int>(0, Scenario->Width)) * size_t(std::max<int>(0, Scenario->Height)), 0);
    }
}

// Members die in reverse order of declaration, which would destroy Units before Tasks; Clear runs
// first to keep the order it needs.
TAIHandler::~TAIHandler() { Clear(); }

std::unique_ptr<GameData::TComputerPlayer> MakeAIHandler(GameData::TPlayer& player) {
    return std::make_unique<TAIHandler>(&player);
}

// The cast is unchecked and AI is dereferenced, so callers must know that the player has a
// handler; RemoveUnit tests AI first.
TAIHandler& HandlerOf(const GameData::TPlayer& player) { return static_cast<TAIHandler&>(*player.AI); }

void TAIHandler::Clear() {
    PassFlag = 0;
    // Tasks, multitasks and armies refer to the units, so they go first.
    MultiTasks.Clear();
    Tasks.Clear();
    Armies.Clear();
    UsableUnits.Clear();
    Units.Clear();
    Orders.Clear();
    FreeRetired();
    ForgetFills();
}

void TAIHandler::FreeRetired() {
    retiredTasks_.clear();
    retiredUnits_.clear();
}

// Reads the fields in exactly the order SaveToStream writes them, so a change to one needs the
// same change in the other. Multitasks, usable units and the threat grid are not part of the
// record.
void TAIHandler::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    NextID = stream.ReadValue<int32_t>();
    PassFlag = stream.ReadValue<uint32_t>();
    int32_t highest = 0;

    for (int32_t i = 0, n = ReadCount(stream); i < n; ++i) {
        TAIUnit* unit = LoadNew(stream, new TAIUnit(this));
        highest = std::max(highest, unit->ID);
        AddAscending(Units, unit);
    }
    for (int32_t i = 0, n = ReadCount(stream); i < n; ++i) {
        auto* task = new TAITask(this);
        task->Init(this, false);
        LoadNew(stream, task);
        highest = std::max(highest, task->ID);
        // Tasks are added without the ascending check, so their order is not guaranteed and
        // FindTask scans the list.
        Tasks.Add(task);
    }
    for (int32_t i = 0, n = ReadCount(stream); i < n; ++i) {
        auto* army = new TAIArmy(this);
        army->Init(this, false);
        LoadNew(stream, army);
        highest = std::max(highest, army->ID);
        AddAscending(Armies, army);
    }
    // A unit's record names its army only by ID, and armies are read after units, so the pointers
    // can be set only now.
    for (TAIUnit* unit : Units) {
        if (!unit->InArmy) continue;
        unit->Army = Armies.FindByID(unit->ArmyID);
        if (!unit->Army) throw Data::EInvalidData("AIArmy with given ID not found.");
    }
    Orders.LoadFromStream(stream);
    // A counter at or below a stored ID would hand that ID out a second time.
    if (highest < INT32_MAX) NextID = std::max(NextID, highest + 1);
}

void TAIHandler::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(NextID);
    stream.WriteValue<uint32_t>(PassFlag);
    stream.WriteValue<int32_t>(Units.Count());
    for (const TAIUnit* u : Units) u->SaveToStream(stream);
    stream.WriteValue<int32_t>(Tasks.Count());
    for (const TAITask* t : Tasks) t->SaveToStream(stream);
    stream.WriteValue<int32_t>(Armies.Count());
    for (const TAIArmy* a : Armies) a->SaveToStream(stream);
    Orders.SaveToStream(stream);
}

// The AI unit gets its own ID from NewID; the game unit's ID is kept apart in Fitness. A null unit
// is still registered, with unit ID 0 and not valid.
int32_t TAIHandler::AddUnit(GameData::TUnit* unit) {
    auto* ai = new TAIUnit(this);
    ai->ID = NewID();
    ai->Fitness->UnitID = unit ? unit->ID : 0;
    ai->Valid = unit && Scenario && Scenario->Units.FindByID(unit->ID) != nullptr;
    int index;
    // Find also yields the position at which the insert keeps the list ascending.
    if (Units.List().Find(ai->ID, TAIUnitList::CompareID, index)) {
        int32_t id = ai->ID;
        delete ai;
        throw Platform::Exception("Object with given ID is already in list (" + std::to_string(id) + ").");
    }
    Units.List().Insert(ai, index);
    return 1;
}

// Other players' tasks may aim at the unit or hold it, so the tasks of every handler in the
// scenario are visited. An unknown unit returns before any task is touched.
bool TAIHandler::RemoveUnit(GameData::TUnit* unit, bool deleteTasks) {
    TAIUnit* ai = FindAIUnit(unit);
    if (!ai) return false;
    std::vector<TAIHandler*> handlers;
    if (Scenario)
        for (GameData::TPlayer* p : Scenario->Players)
            if (p->AI) handlers.push_back(&HandlerOf(*p));
    // Without a scenario, or when the player is not listed in it, this handler would be missed and
    // its tasks would keep the pointer.
    if (std::find(handlers.begin(), handlers.end(), this) == handlers.end()) handlers.push_back(this);
    for (TAIHandler* h : handlers)
        for (int i = h->Tasks.Count() - 1; i >= 0; --i) {
            // The walk runs backwards because DeleteTask takes the current entry out of the list:
            // removing entry 3 leaves entries 0 to 2 where they were.
            TAITask* task = h->Tasks[i];
            if (deleteTasks && task->Header->Target->ObjectID == unit->ID)
                h->DeleteTask(task);
            else if (task->HoldsUnit(ai))
                task->ReleaseUnit(ai);
        }
    if (TAIArmy* army = FindArmyOfUnit(ai)) army->RemoveUnit(ai);
    Forget(ai);
    TAIUnit* gone = Units.List().Extract(Units.List().IndexOf(ai));
    // The worker may still hold this pointer, so the object is marked and parked until FreeRetired
    // instead of being deleted.
    if (TurnRunning) {
        gone->Valid = 0;
        gone->Retired = true;
        gone->Taken = 0;
        retiredUnits_.emplace_back(gone);
    } else {
        delete gone;
    }
    return true;
}

// Removes references only; the unit stays in Units, from which RemoveUnit extracts it afterwards.
void TAIHandler::Forget(TAIUnit* unit) {
    UsableUnits.Remove(unit);
    for (TAITask* task : Tasks) task->Units.Remove(unit);
    for (TAIMultiTask* multi : MultiTasks)
        if (multi->CombinedTask) multi->CombinedTask->Units.Remove(unit);
    for (TAIArmy* army : Armies) army->Units.Remove(unit);
}

TAIUnit* TAIHandler::FindAIUnit(const GameData::TUnit* unit) const {
    return unit ? FindAIUnitByUnitID(unit->ID) : nullptr;
}

// Units is sorted by AI ID, not by game unit ID, so a binary search is not possible here.
TAIUnit* TAIHandler::FindAIUnitByUnitID(int32_t unitID) const {
    for (TAIUnit* u : Units)
        if (u->UnitID() == unitID) return u;
    return nullptr;
}

TAITask* TAIHandler::FindTask(int32_t taskID) const {
    for (TAITask* t : Tasks)
        if (t->ID == taskID) return t;
    return nullptr;
}

TAIArmy* TAIHandler::FindArmy(int32_t armyID) const {
    for (TAIArmy* a : Armies)
        if (a->ID == armyID) return a;
    return nullptr;
}

TAITask* TAIHandler::FindTaskOfUnit(const TAIUnit* unit) const {
    for (TAITask* t : Tasks)
        if (t->HoldsUnit(unit)) return t;
    return nullptr;
}

TAIArmy* TAIHandler::FindArmyOfUnit(const TAIUnit* unit) const {
    for (TAIArmy* a : Armies)
        if (a->Contains(unit)) return a;
    return nullptr;
}

void TAIHandler::DeleteTask(TAITask* task) {
    task->ReleaseAll();
    for (TAIMultiTask* multi : MultiTasks) multi->Members.Remove(task);
    int index = Tasks.List().IndexOf(task);
    // A task outside this list has had its units released and its multitask links cut by now, but
    // it is not destroyed here.
    if (index < 0) return;
    TAITask* gone = Tasks.List().Extract(index);
    // During the turn the worker may still hold the task: it stays, inactive, until the turn ends.
    if (TurnRunning) {
        gone->Active = 0;
        retiredTasks_.emplace_back(gone);
    } else {
        delete gone;
    }
}

// The neutral player is the one at index 0 of the scenario; without a scenario or player the
// answer is false.
bool TAIHandler::IsNeutral() const { return Scenario && Player && Scenario->PlayerIndex(Player) == 0; }

int32_t TAIHandler::RelationTo(const GameData::TGroup* group) const {
    return Player ? Player->GetRelationToGroup(group) : GameData::kRelationNone;
}

// Divides by 2 to the power 31, so a raw value of 1073741824 gives 0.5. RawDraw uses the same
// generator, so the order of calls to both decides which value each gets.
double TAIHandler::Draw() { return double(Base::NextRandom(Base::AIRandom)) / 2147483648.0; }

int32_t TAIHandler::RawDraw() { return Base::NextRandom(Base::AIRandom); }

// The handler has room for a single reader, so holds must not be nested: an inner one would
// replace the outer reader and drop it at its end. Without a player or scenario no reader is made.
TWorldHold::TWorldHold(TAIHandler& handler) : handler_(handler) {
    if (handler_.Player && handler_.Scenario) handler_.reader_.emplace(*handler_.Player);
}

// Resetting an empty reader does nothing, so this also suits a hold that never made one.
TWorldHold::~TWorldHold() { handler_.reader_.reset(); }

}  // namespace AIHandler
