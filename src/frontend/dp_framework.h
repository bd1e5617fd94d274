// TDPFramework: the game's layer over the network session: connections, addresses, sessions,
// players, player data and messages, every failure raised as an EDirectPlayError named after its
// code. One exists while a network game is set up or played, reached through DPFramework; it is
// also the world's network link, through which the players' actions travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/net_results.h"
#include "platform/net_session.h"
#include "world/network_link.h"

namespace DPFrame {

class EDirectPlayError : public Platform::Exception {
public:
    using Exception::Exception;
};

// "DP_OK", the name of a network error code, or "0x%08X" of any other code.
std::string DirectPlayErrorName(uint32_t code);
// Raises EDirectPlayError for every code but 0.
void CheckDirectPlay(uint32_t code);

using TGuid = Platform::NetGuid;
using TSessionDesc = Platform::NetSessionDesc;

// Flags.
constexpr uint32_t DPID_ALLPLAYERS = 0;
constexpr uint32_t DPID_SYSMSG = 0;
constexpr uint32_t DPSEND_GUARANTEED = 1;
constexpr uint32_t DPRECEIVE_ALL = 1;
constexpr uint32_t DPRECEIVE_TOPLAYER = 2;
constexpr uint32_t DPRECEIVE_PEEK = 8;
constexpr uint32_t DPSET_GUARANTEED = 2;
constexpr uint32_t DPGET_REMOTE = 0;
constexpr uint32_t DPENUMSESSIONS_AVAILABLE = 1;
constexpr uint32_t DPPLAYER_LOCAL = 0x0008;
constexpr uint32_t DPPLAYER_ONHOST = 0x0100;
constexpr uint32_t DPSESSION_NEWPLAYERSDISABLED = Platform::kNetSessionNewPlayersDisabled;
constexpr uint32_t DPSESSION_MIGRATEHOST = Platform::kNetSessionMigrateHost;
constexpr uint32_t DPSESSION_KEEPALIVE = Platform::kNetSessionKeepAlive;
constexpr uint32_t DPSESSION_JOINDISABLED = Platform::kNetSessionJoinDisabled;
constexpr uint32_t DPSESSION_DIRECTPLAYPROTOCOL = Platform::kNetSessionReliableProtocol;
// System messages.
constexpr uint32_t DPSYS_CREATEPLAYERORGROUP = Platform::kNetSysCreatePlayer;
constexpr uint32_t DPSYS_DESTROYPLAYERORGROUP = Platform::kNetSysDestroyPlayer;
constexpr uint32_t DPSYS_SESSIONLOST = Platform::kNetSysSessionLost;
constexpr uint32_t DPSYS_HOST = Platform::kNetSysHost;
constexpr uint32_t DPSYS_SETPLAYERORGROUPDATA = Platform::kNetSysSetPlayerData;
constexpr uint32_t DPSYS_SETSESSIONDESC = Platform::kNetSysSetSessionDesc;
static_assert(DPSYS_SESSIONLOST == GameData::kNetSessionLost && DPSYS_HOST == GameData::kNetHostMigrated &&
              DPSYS_DESTROYPLAYERORGROUP == GameData::kNetPlayerDestroyed);

// Service providers and the data types of an address's elements.
extern const TGuid DPSPGUID_TCPIP;
extern const TGuid DPSPGUID_IPX;
extern const TGuid DPAID_ServiceProvider;
extern const TGuid DPAID_INet;

struct TConnectionInfo {
    TGuid ServiceProvider{};
    std::vector<uint8_t> ConnectionData;
    uint32_t NameSize = 0;
    uint32_t NameFlags = 0;
    std::string ShortName;
    std::string LongName;
    uint32_t Flags = 0;
};

struct TPlayerInfo {
    uint32_t ID = 0;
    uint32_t Type = 0;
    uint32_t NameSize = 0;
    uint32_t NameFlags = 0;
    std::string ShortName;
    std::string LongName;
    uint32_t Flags = 0;
};

class TDPFramework : public GameData::TNetworkLink {
public:
    TDPFramework();
    explicit TDPFramework(Platform::NetConfig config);
    ~TDPFramework() override;

    void EnumConnections();
    // An address: elements of {data-type GUID, uint32 size, data}.
    void InitializeConnection(const std::vector<uint8_t>& address);
    static std::vector<uint8_t> CreateTCPIPAddress(const std::string& host);
    static std::vector<uint8_t> CreateIPXAddress();
    // Fills Sessions with what answers within the time-out (0: the network's default).
    void EnumSessions(uint32_t timeout);
    // Ends a running EnumSessions on another thread early.
    void CancelSessionEnumeration();
    void HostSession(const std::string& name, uint32_t flags, uint32_t maxPlayers, uint32_t user1, uint32_t user2,
                     uint32_t user3, uint32_t user4);
    void JoinSession(int index);
    void CloseSession();
    TSessionDesc GetSessionDesc();
    void SetSessionDesc(const TSessionDesc& desc);
    // The listed session that is the given one (the same session instance), or -1.
    int FindSession(const TSessionDesc& desc) const;
    void EnumPlayers(uint32_t flags);
    uint32_t CreatePlayer(const std::string& name);
    void DestroyPlayer(uint32_t id);
    void SetPlayerData(uint32_t id, const void* data, size_t size, uint32_t flags);
    std::vector<uint8_t> GetPlayerData(uint32_t id, uint32_t flags);
    void Send(uint32_t from, uint32_t to, uint32_t flags, const void* data, size_t size) override;
    // One message taken whole: no second receiver can come between finding and taking it.
    bool Receive(uint32_t to, uint32_t flags, uint32_t& sender, std::vector<uint8_t>& message) override;
    bool IsConnected(uint32_t player) override { return session_.IsConnected(player); }

    Platform::NetSession& Session() { return session_; }

    std::vector<TConnectionInfo> Connections;
    uint8_t IsHost = 0;
    TGuid ApplicationGUID{};
    std::vector<TSessionDesc> Sessions;
    std::vector<TPlayerInfo> Players;

private:
    Platform::NetSession session_;
    std::vector<Platform::NetEndpoint> enumTargets_;
    bool initialized_ = false;
};

// Where a new framework takes its network settings from: the environment, unless a test says.
extern std::function<Platform::NetConfig()> NetworkConfig;

// The framework of the network game; null offline. Setting it also makes it the world's link.
extern TDPFramework* DPFramework;
void SetNetworkFramework(TDPFramework* framework);
// Deletes the framework and nulls the global.
void DeleteNetworkFramework();

}  // namespace DPFrame
