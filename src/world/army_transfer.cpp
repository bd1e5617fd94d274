#include "world/army_transfer.h"

#include <algorithm>
#include <vector>

#include "definitions/rule_constants.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

constexpr int kLocked = kTransferLocked;
constexpr int kNew = kTransferNew;

// The flag record of one unit: the unit's ID and its two flags. The ID keeps the flags with
// their unit, whatever order the lists come back in.
constexpr int64_t kFlagRecordSize = 6;

TUnit* FindIn(const Data::TDataList<TUnit>& list, int32_t id) {
    for (TUnit* unit : list)
        if (unit->ID == id) return unit;
    return nullptr;
}

}  // namespace

TTransfer::~TTransfer() = default;

void TTransfer::Clear() {
    AvailableUnits.List().Clear();
    TransferredUnits.List().Clear();
}

void TTransfer::SaveToStream(Platform::Stream& stream) const {
    AvailableUnits.SaveToStream(stream);
    TransferredUnits.SaveToStream(stream);
    stream.WriteValue<uint32_t>(Data::ListTag);
    stream.WriteValue<int32_t>(AvailableUnits.Count() + TransferredUnits.Count());
    for (const Data::TDataList<TUnit>* list : {&AvailableUnits, &TransferredUnits})
        for (const TUnit* unit : *list) {
            stream.WriteValue<int32_t>(unit->ID);
            stream.WriteValue<uint8_t>(unit->TransferFlags[kLocked]);
            stream.WriteValue<uint8_t>(unit->TransferFlags[kNew]);
        }
}

void TTransfer::LoadFromStream(Platform::Stream& stream) {
    Clear();
    AvailableUnits.LoadFromStream(stream);
    TransferredUnits.LoadFromStream(stream);
    Data::CheckData(stream.ReadValue<uint32_t>() == Data::ListTag);
    const int32_t n = stream.ReadValue<int32_t>();
    // One record per unit of the two lists, each naming a unit that is there.
    Data::CheckData(n == AvailableUnits.Count() + TransferredUnits.Count() && n <= stream.Remaining() / kFlagRecordSize);
    // The flags find their unit by ID: two units of one ID, or one ID named twice, would put both
    // records on one unit and lose the other's flags.
    std::vector<int32_t> ids;
    for (const Data::TDataList<TUnit>* list : {&AvailableUnits, &TransferredUnits})
        for (const TUnit* unit : *list) ids.push_back(unit->ID);
    std::sort(ids.begin(), ids.end());
    Data::CheckData(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    std::vector<bool> given(ids.size(), false);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = stream.ReadValue<int32_t>();
        const uint8_t locked = stream.ReadValue<uint8_t>();
        const uint8_t isNew = stream.ReadValue<uint8_t>();
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        Data::CheckData(at != ids.end() && *at == id && !given[size_t(at - ids.begin())]);
        given[size_t(at - ids.begin())] = true;
        TUnit* unit = FindIn(AvailableUnits, id);
        if (!unit) unit = FindIn(TransferredUnits, id);
        unit->TransferFlags[kLocked] = locked;
        unit->TransferFlags[kNew] = isNew;
    }
}

void TTransfer::CollectUnits(TScenario& scenario, int32_t playerIndex) {
    if (playerIndex < 0 || playerIndex >= scenario.Players.Count()) return;
    const TPlayer* player = scenario.Players[playerIndex];
    // From the end, each unit going to the front: the available list keeps the scenario's order.
    for (int i = scenario.Units.Count() - 1; i >= 0; --i) {
        if (i >= scenario.Units.Count()) continue;
        TUnit* unit = scenario.Units[i];
        if (unit->GetPlayer() != player) continue;
        // Mercenaries waiting in the player's own tavern follow the city's owner, yet they were
        // never paid for: they stay with the city.
        if (unit->IsForHire()) continue;
        // The fallen stay behind: healing them first would bring them back to life.
        if (unit->IsDead()) continue;
        unit->RemoveAllEffects();
        unit->BaseStats.HitPoints.Value = unit->Stats.GetMax(unit->Stats.HitPoints);
        unit->BaseStats.Mana.Value = unit->Stats.GetMax(unit->Stats.Mana);
        unit->BaseStats.Morale = int16_t(RuleConstant(Data2::rcDefaultMorale));
        unit->RecalcStats(true);
        scenario.DetachUnit(unit);
        AvailableUnits.List().Insert(unit, 0);
        unit->TransferFlags[kLocked] = 0;
        unit->TransferFlags[kNew] = 0;
    }
}

void TTransfer::AddScenarioUnits(TScenario& scenario) {
    for (int32_t id : scenario.OfferedUnitIDs) {
        TUnit* unit = scenario.FindUnitByID(id);
        if (!unit) continue;
        scenario.DetachReserveUnit(unit);
        AvailableUnits.Add(unit);
        unit->TransferFlags[kNew] = 1;
    }
}

void TTransfer::LockRequiredUnits(TScenario& scenario) {
    const Data::TDynamicArray<int32_t>& required = scenario.RequiredUnitIDs;
    for (int i = AvailableUnits.Count() - 1; i >= 0; --i) {
        TUnit* unit = AvailableUnits[i];
        if (std::find(required.begin(), required.end(), unit->ID) == required.end()) continue;
        AvailableUnits.List().Extract(i);
        TransferredUnits.List().Insert(unit, 0);
        unit->TransferFlags[kLocked] = 1;
    }
}

void TTransfer::TransferUnit(TUnit* unit) {
    const int i = AvailableUnits.List().IndexOf(unit);
    if (i < 0) return;
    AvailableUnits.List().Extract(i);
    TransferredUnits.Add(unit);
}

void TTransfer::ReturnUnit(TUnit* unit) {
    const int i = TransferredUnits.List().IndexOf(unit);
    if (i < 0) return;
    TransferredUnits.List().Extract(i);
    AvailableUnits.Add(unit);
}

void TTransfer::PlaceUnits(TScenario& scenario, int32_t playerIndex) {
    if (playerIndex < 0 || playerIndex >= scenario.Players.Count()) return;
    const TArea& arrival = *scenario.Players[playerIndex]->ArrivalArea;
    // Each unit leaves the list once the scenario has it, so that a failing placement leaves no
    // unit owned twice.
    while (TransferredUnits.Count() > 0) {
        TUnit* unit = TransferredUnits[0];
        scenario.PlaceUnitInArea(unit, playerIndex, arrival, true, unit->Hero == 0, true, false);
        TransferredUnits.List().Extract(0);
    }
    AvailableUnits.List().Clear();
}

}  // namespace GameData
