// The maker of the brain that every player of a scenario gets: scenarios are made with it.
#pragma once

#include <memory>

#include "world/computer_player.h"

namespace AIHandler {

std::unique_ptr<GameData::TComputerPlayer> MakeAIHandler(GameData::TPlayer& player);

}  // namespace AIHandler
