// TTransfer: the human player's surviving units between two campaign missions, the units the next
// scenario offers and requires, and their placement on the next map.
#pragma once

#include <cstdint>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "world/unit.h"

namespace GameData {

class TScenario;

// Positions of the flags in TUnit::TransferFlags: the next mission requires the unit; the next
// scenario added it.
constexpr int kTransferLocked = 0;
constexpr int kTransferNew = 1;

// The two transfer flags of one unit, as stored.
struct TTransferFlags {
    uint8_t Locked;
    uint8_t New;
};

class TTransfer : public Data::TDataObject {
public:
    TTransfer() = default;
    ~TTransfer() override;

    Data::TDataList<TUnit> AvailableUnits{true};
    Data::TDataList<TUnit> TransferredUnits{true};

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void CollectUnits(TScenario& scenario, int32_t playerIndex);
    void AddScenarioUnits(TScenario& scenario);
    void LockRequiredUnits(TScenario& scenario);
    void TransferUnit(TUnit* unit);
    void ReturnUnit(TUnit* unit);
    void PlaceUnits(TScenario& scenario, int32_t playerIndex);
};

}  // namespace GameData
