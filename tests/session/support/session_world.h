// A session on a small world for the window tests: the game object with its key table, a
// headless application and window system, a small map with players 1 (the local human, viewing
// and current) and 2 (a computer), and the session's map window on it.
#pragma once

#include <memory>
#include <string>

#include "common/game_screens.h"
#include "common/toolkit_harness.h"
#include "session/game.h"
#include "session/map_window.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/support/small_world.h"

namespace SessionTest {

class SessionWorld {
public:
    explicit SessionWorld(int width = 20, int height = 20) : world(width, height, 3) {
        Main::Game = &game;
        Main::InitHotKeys(game.HotKeys);
        GameData::TScenario& s = world.Scenario();
        // The session plays the small world's scenario; the world keeps owning it.
        game.Scenario.reset(&s);
        s.Players[0]->Controller = GameData::kControllerComputer;
        s.Players[1]->Controller = GameData::kControllerHuman;
        s.Players[2]->Controller = GameData::kControllerComputer;
        s.ViewingPlayer = s.Players[1];
        s.CurrentPlayerIndex = 1;
        world.SetRelation(1, 2, GameData::kRelationEnemy);
        map = new Main::TMapWindow(h.system.get());
        game.MapWindow.Reset(map);
        map->SetScenario(&s);
        map->Show();
        h.MoveMouse(400, 300);
    }
    ~SessionWorld() {
        game.MapWindow.Reset();
        game.MiniMap.Reset();
        game.CommandPad.Reset();
        game.GroupPanel.Reset();
        (void)game.Scenario.release();
        Main::Game = nullptr;
    }
    SessionWorld(const SessionWorld&) = delete;
    SessionWorld& operator=(const SessionWorld&) = delete;

    GameData::TScenario& Scenario() { return world.Scenario(); }
    GameData::TPlayer& Human() { return *world.Scenario().Players[1]; }
    // The action the human's mailbox holds, taken out; its result set back to done.
    GameData::TPlayerAction TakePosted() {
        GameData::TPlayerAction action{};
        Human().TakeAction(action);
        Human().SetResult(GameData::arDone);
        return action;
    }
    // Window point of a cell's centre.
    DXWin::TPoint Cell(int column, int row) {
        return {column * 40 + 20 - Scenario().ScrollX, row * 40 + 20 - Scenario().ScrollY};
    }

    ToolkitTest::Harness h;
    Main::TGame game{TestSupport::GameScreens()};
    WorldTest::SmallWorld world;
    Main::TMapWindow* map = nullptr;
};

}  // namespace SessionTest
