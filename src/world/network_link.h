// The network as the world needs it: one link to the other machines of a network game, through
// which players' actions go out and a remote player's actions come in. The multiplayer layer
// implements it; tests use an in-process loopback. While no network game runs there is no link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GameData {

// Network player IDs: 0 is every player as a receiver and the system as a sender.
constexpr uint32_t kNetAllPlayers = 0;
constexpr uint32_t kNetSystemSender = 0;
// Send and receive flags.
constexpr uint32_t kNetSendGuaranteed = 1;
constexpr uint32_t kNetReceiveToPlayer = 2;
// System messages (the first 32-bit word of a message from the system) that end a network game.
constexpr uint32_t kNetSessionLost = 0x31;
constexpr uint32_t kNetPlayerDestroyed = 5;
constexpr uint32_t kNetHostMigrated = 0x101;

// Both operations may be called from the main thread and from worker threads at once.
class TNetworkLink {
public:
    virtual ~TNetworkLink() = default;
    // Sends size bytes from one network player to another (kNetAllPlayers: everyone else),
    // delivered once and in order per sender. Failures raise.
    virtual void Send(uint32_t from, uint32_t to, uint32_t flags, const void* data, size_t size) = 0;
    // Takes the next message waiting for the player, without blocking: false when none waits.
    // sender is kNetSystemSender for a system message.
    virtual bool Receive(uint32_t to, uint32_t flags, uint32_t& sender, std::vector<uint8_t>& message) = 0;
    // Whether the network player is still in the game's session: false once it has left, its
    // machine has gone silent, or the session itself is lost. Reads no message.
    virtual bool IsConnected(uint32_t player) = 0;
};

// The link of the running network game, null when none runs. Set by the multiplayer layer.
TNetworkLink* NetworkLink();
void SetNetworkLink(TNetworkLink* link);

// What a remote player's worker makes of one received message: a player's action to replay (a
// message from a player, to be read as a TNetActionMessage), a system message that changes
// nothing here, or the end of the network game (the session or a player is gone).
enum class TNetMessageMeaning { Action, Ignored, ConnectionLost };
TNetMessageMeaning ClassifyNetMessage(uint32_t sender, const std::vector<uint8_t>& message);

class TScenario;
// Whether the machine of one of the scenario's remote sides has left the running network game
// (or the session is gone), seen without reading the network: the session asks this in every
// turn, also where no remote player's worker reads the network.
bool IsRemoteSideGone(const TScenario& scenario);

}  // namespace GameData
