// TComputerPlayer: what the world asks of the brain that may steer a player. Every player owns
// one, saved inside its record; the world tells it of the units the player gains and loses and
// lets it play the player's turn on the worker thread. The brain itself lives above the world.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/data_object.h"

namespace GameData {

class TPlayer;
class TUnit;

class TComputerPlayer : public Data::TDataObject {
public:
    // Registers a game unit that the player gains; returns 1.
    virtual int32_t AddUnit(TUnit* unit) = 0;
    // Forgets a game unit; with deleteTasks whatever every player's brain aimed at it goes too.
    // False when this brain did not know the unit.
    virtual bool RemoveUnit(TUnit* unit, bool deleteTasks) = 0;
    // The whole computer turn, on the player's worker thread.
    virtual void PlayTurn() = 0;
};

// Makes a player's brain; the player's constructor calls its scenario's maker.
using TComputerPlayerMaker = std::unique_ptr<TComputerPlayer> (*)(TPlayer& player);

}  // namespace GameData
