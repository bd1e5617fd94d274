/*
 * Keeps the current link in one atomic pointer, so that worker threads can read it while another
 * thread sets or clears it, and answers from it whether a remote side has left. The pointer is not
 * owned: storing another link frees nothing. Messages are sorted by sender first, and by their
 * type word only when the system sent them.
 */
#include "world/network_link.h"

#include <atomic>

#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

namespace {
std::atomic<TNetworkLink*> CurrentLink{nullptr};
}  // namespace

TNetworkLink* NetworkLink() { return CurrentLink.load(); }
void SetNetworkLink(TNetworkLink* link) { CurrentLink.store(link); }

TNetMessageMeaning ClassifyNetMessage(uint32_t sender, const std::vector<uint8_t>& message) {
    if (sender != kNetSystemSender) return TNetMessageMeaning::Action;
    if (message.size() < 4) return TNetMessageMeaning::Ignored;
    // Built low byte first, whatever the machine's byte order: the bytes 01 01 00 00 give 0x101,
    // kNetHostMigrated.
    const uint32_t type = uint32_t(message[0]) | uint32_t(message[1]) << 8 | uint32_t(message[2]) << 16 |
                          uint32_t(message[3]) << 24;
    return type == kNetSessionLost || type == kNetPlayerDestroyed || type == kNetHostMigrated
               ? TNetMessageMeaning::ConnectionLost
               : TNetMessageMeaning::Ignored;
}

bool IsRemoteSideGone(const TScenario& scenario) {
    TNetworkLink* link = NetworkLink();
    if (!link) return false;
    for (const TPlayer* player : scenario.Players)
        if (player->Controller == kControllerRemote && player->NetworkSender != 0 &&
            !link->IsConnected(player->NetworkSender))
            return true;
    return false;
}

}  // namespace GameData
