// TAIHandler: the brain of a computer player, owned by every player and saved inside its record.
#pragma once

#include <cstdint>

#include "foundation/data_object.h"

namespace GameData {
class TPlayer;
class TUnit;
}  // namespace GameData

namespace AIHandler {

class TAIHandler : public Data::TDataObject {
public:
    explicit TAIHandler(GameData::TPlayer* player);
    ~TAIHandler() override;
    TAIHandler(const TAIHandler&) = delete;
    TAIHandler& operator=(const TAIHandler&) = delete;

    GameData::TPlayer* Player = nullptr;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // The whole computer turn, on the player's worker thread.
    void PlayTurn();
    int32_t AddUnit(GameData::TUnit* unit);
    bool RemoveUnit(GameData::TUnit* unit, bool deleteTasks);
};

}  // namespace AIHandler
