// What the network pages keep of a scenario that can be played over the network, and the lobby's
// record of each player's choice: its side and whether it has confirmed it, as the player
// publishes it to the other machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net_wire.h"
#include "session/game.h"

namespace Gfx {
class TSprite;
}
namespace DXWin {
class TDXControl;
}

namespace Main {

struct TScenarioInfo {
    std::string FileName;
    int32_t ScenarioID = 0;
    int32_t Sides = 0;
    std::string Description;
    std::unique_ptr<Gfx::TSprite> Thumbnail;
    int32_t Width = 0;
    int32_t Height = 0;

    TScenarioInfo();
    ~TScenarioInfo();
};

// The session's user values: the network version (major = value / 100, minor = value % 100).
constexpr uint32_t kNetworkVersion = 100;
constexpr uint32_t kMaxSessionPlayers = 8;
constexpr int kMaxSides = 4;
constexpr int kLobbyPositions = 8;
constexpr size_t kLobbyStateSize = 8;

struct TLobbyState {
    int32_t Side = 0;  // 0 observer, 1 to the scenario's sides
    uint8_t Ready = 0;
};

// A player's published data as the lobby counts it: a record of exactly 8 bytes whose side is
// one of the scenario's (0 to sides, at most 4) and whose ready flag is 0 or 1; anything else
// from a peer counts as an observer who is not ready.
TLobbyState ReadLobbyState(const std::vector<uint8_t>& data, int32_t sides);
std::vector<uint8_t> WriteLobbyState(const TLobbyState& state);

// The machine's and the user's names in code page 1250, at most 255 bytes.
std::string LocalComputerName();
std::string LocalUserName();
// Enables or disables a control of the network pages, leaving one already so alone.
void SetControlEnabled(DXWin::TDXControl* control, bool enabled);

}  // namespace Main
