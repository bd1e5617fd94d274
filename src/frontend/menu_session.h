// What the main menu asks of the game session: whether a game is loaded, going back to it,
// starting the campaign's first mission, and saving and loading games. The session's own code
// answers through these; one it does not answer yet is empty, and the menu then reports the
// request as failed instead of pretending it was done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session/game.h"

namespace Main {

struct TMenuSession {
    std::function<bool()> HasScenario;
    // A network session exists (the network pages keep it).
    std::function<bool()> HasNetwork;
    std::function<void()> Activate;
    // Closes the running scenario and loads one from the scenario archive.
    std::function<void(const std::string& fileName, int32_t mission)> LoadScenario;
    // Starts play on the loaded scenario with the default parameters.
    std::function<void()> StartGame;
    std::function<void()> SaveMissionStart;
    std::function<void(const std::string& fileName, bool missionStart, bool transfer)> SaveGame;
    std::function<void(const std::string& fileName)> LoadGame;
    // The network lobby: closing the loaded scenario, making its units ready for a network game,
    // the name of its player i, and starting play with the lobby's slots.
    std::function<void()> CloseScenario;
    std::function<void()> RefreshUnits;
    std::function<std::string(int player)> PlayerName;
    std::function<void(const TGameParams& params)> StartNetworkGame;
};

// Wired to the game session (session/game.h) as far as the session goes.
extern TMenuSession MenuSession;
TMenuSession SessionOfGame();

}  // namespace Main
