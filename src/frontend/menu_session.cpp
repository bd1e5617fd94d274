/*
 * Fills the menu's table of session functions with closures that look up the global game at each
 * call and capture nothing, so the table can be built at static initialization, before any game
 * exists. Starting play, saving a game and loading a saved one throw when there is nothing to act
 * on, which lets the menu report the failure. The others then do nothing, or answer false or an
 * empty name.
 */
#include "frontend/menu_session.h"

#include "frontend/dp_framework.h"
#include "platform/exceptions.h"
#include "session/game.h"

namespace Main {

TMenuSession SessionOfGame() {
    TMenuSession s;
    s.HasScenario = [] { return Game && Game->Scenario; };
    s.HasNetwork = [] { return DPFrame::DPFramework != nullptr; };
    s.CloseScenario = [] {
        if (Game) Game->CloseScenario();
    };
    s.RefreshUnits = [] {
        if (Game && Game->Scenario) Game->Scenario->RefreshUnits();
    };
    s.PlayerName = [](int player) {
        // The index is checked against the scenario's own players, so a row drawn beyond them, or
        // while no scenario is loaded, gets an empty name.
        if (!Game || !Game->Scenario || player < 0 || player >= Game->Scenario->Players.Count()) return std::string();
        return Game->Scenario->Players[player]->Name;
    };
    s.StartNetworkGame = [](const TGameParams& params) {
        if (!Game || !Game->Scenario) throw Platform::Exception("Error creating game!");
        Game->StartGame(params);
    };
    s.Activate = [] {
        if (Game) Game->Activate();
    };
    s.LoadScenario = [](const std::string& fileName, int32_t mission) {
        if (Game) Game->LoadScenario(fileName, mission);
    };
    s.StartGame = [] {
        if (!Game || !Game->Scenario) throw Platform::Exception("No scenario is loaded.");
        TGameParams params;
        params.SetDefaults();
        Game->StartGame(params);
    };
    s.SaveMissionStart = [] {
        if (Game) Game->SaveMissionStart();
    };
    s.SaveGame = [](const std::string& fileName, bool missionStart, bool transfer) {
        if (!Game) throw Platform::Exception("No game to save.");
        Game->SaveGame(fileName, missionStart, transfer);
    };
    s.LoadGame = [](const std::string& fileName) {
        if (!Game) throw Platform::Exception("No game to load into.");
        Game->LoadGame(fileName);
    };
    return s;
}

TMenuSession MenuSession = SessionOfGame();

}  // namespace Main
