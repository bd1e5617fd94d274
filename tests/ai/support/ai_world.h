// The AI tests' world: the world tests' small scenario, and a stand-in for the main thread that
// takes every action a computer player's worker posts, records it and answers it.
#pragma once

#include <functional>
#include <vector>

#include "ai/ai_handler.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/support/small_world.h"

namespace AITest {

using Responder = std::function<int32_t(const GameData::TPlayerAction&)>;

// Does what the session does for the actions that only select and mark (select the object, set
// the selected group's split marks) and answers 1; every other action is only answered with 1.
int32_t DefaultAnswer(GameData::TPlayer& player, const GameData::TPlayerAction& action);

// Runs work on a worker thread for the player while this thread answers the actions it posts
// with respond (DefaultAnswer when empty). Returns the actions in the order they were posted.
// A worker that does not finish within seconds is stopped and the test fails.
std::vector<GameData::TPlayerAction> RunWorker(GameData::TPlayer& player, const std::function<void()>& work,
                                               Responder respond = {});

// Sets the player's fog: every cell visible now (or unexplored).
void SeeAll(GameData::TPlayer& player, bool visible = true);
void SetFog(GameData::TPlayer& player, int32_t column, int32_t row, uint8_t value);

// The kinds of a log of actions.
std::vector<int32_t> Kinds(const std::vector<GameData::TPlayerAction>& actions);

}  // namespace AITest
