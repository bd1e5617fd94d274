// The computer-player tests' fixture: a small world whose player 1 is a computer player at war
// with player 2, and whose turn it is.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_handler.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/support/small_world.h"

namespace AITest {

class ComputerPlayerTest : public ::testing::Test {
protected:
    explicit ComputerPlayerTest(int32_t width = 24, int32_t height = 12) : world{width, height} {}

    void SetUp() override {
        player.Controller = GameData::kControllerComputer;
        s.CurrentPlayerIndex = 1;
        world.SetRelation(1, 2, GameData::kRelationEnemy);
    }
    // A group on the map whose units its owner's computer player knows.
    GameData::TGroup* Group(int owner, int column, int row, std::vector<GameData::TUnit*> units) {
        GameData::TGroup* g = world.AddGroup(owner, column, row, units);
        s.RebuildOccupancy();
        for (GameData::TUnit* u : units) world.Player(owner).AI->AddUnit(u);
        return g;
    }

    WorldTest::SmallWorld world;
    GameData::TScenario& s = world.Scenario();
    GameData::TPlayer& player = world.Player(1);
    AIHandler::TAIHandler& ai = AIHandler::HandlerOf(player);
};

}  // namespace AITest
