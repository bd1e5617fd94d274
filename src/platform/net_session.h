// A network session between machines: one machine hosts, the others join it over TCP and the
// host relays for everyone. Delivery is reliable and in order per sender; a message to all
// players reaches every player but its sender; player-data changes are announced to every
// machine, the changer's included. Sessions are found by UDP discovery. Every frame from a peer
// is checked before use, and a peer that breaks the protocol, floods or falls silent is dropped:
// its players are announced as destroyed, or, when the host is lost, the session as lost.
// All operations may be called from several threads at once; none waits without a time limit.
// With THORNVALE_NET_LOOPBACK_ONLY set (the tests' environment) nothing may leave this machine:
// a broadcast, a probe, a join or a listening socket beyond 127.0.0.0/8 ends the program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "platform/net_config.h"
#include "platform/net_results.h"
#include "platform/net_wire.h"

namespace Platform {

// A failed network operation; Code is one of net_results.h.
class NetError : public Exception {
public:
    explicit NetError(uint32_t code) : Exception(NetResultName(code)), code_(code) {}
    uint32_t Code() const { return code_; }

private:
    uint32_t code_;
};

struct NetPlayer {
    uint32_t ID = 0;
    std::string Name;
    std::vector<uint8_t> Data;
    bool Local = false;   // created on this machine
    bool OnHost = false;  // created on the hosting machine
};

class NetSession {
public:
    NetSession(NetConfig config, const NetGuid& application);
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Asks the discovery targets (or the host named by address) for sessions of the application
    // and collects the answers for timeoutMs (0: the configured window); each session once, in
    // the order they answered. CancelEnumeration ends a running one early.
    std::vector<NetSessionDesc> EnumSessions(uint32_t timeoutMs, const std::vector<NetEndpoint>& targets = {});
    void CancelEnumeration() { cancelEnum_ = true; }

    // Opens a session as its host with the description's flags, limit, name and user values.
    void Host(const NetSessionDesc& desc);
    // Joins the session that discovery found.
    void Join(const NetSessionDesc& desc);
    // Leaves or ends the session; the local players go with it. Harmless when none is open.
    void Close();
    bool IsOpen() const;
    bool IsHost() const { return host_; }
    NetSessionDesc GetSessionDesc() const;
    // The host only: changes the session's flags and user values and announces them.
    void SetSessionDesc(const NetSessionDesc& desc);
    // The ports the host listens on.
    uint16_t BoundDiscoveryPort() const { return discoveryPort_; }
    uint16_t BoundSessionPort() const { return sessionPort_; }

    uint32_t CreatePlayer(const std::string& name);
    void DestroyPlayer(uint32_t id);
    std::vector<NetPlayer> Players() const;
    // Whether the player is in the open session; false once the session is lost.
    bool IsConnected(uint32_t id) const;
    // Data of a local player, announced to every machine.
    void SetPlayerData(uint32_t id, const void* data, size_t size);
    void GetPlayerData(uint32_t id, std::vector<uint8_t>& data) const;
    // From a local player to one player or to all (0).
    void Send(uint32_t from, uint32_t to, const void* data, size_t size);
    // Takes the next message for a local player (any local player when to is 0); sender 0 is
    // a system message. False when none waits.
    bool Receive(uint32_t to, uint32_t& from, std::vector<uint8_t>& message);

    // The machine that answers for dropped peers (for tests): how many were dropped.
    int DroppedPeers() const { return droppedPeers_; }

private:
    // One peer's connection (net_connection.h).
    struct Connection;

    // The host (net_host.cpp).
    void AcceptConnections();
    void HandleHostFrame(Connection& c, const NetFrameData& f);
    // Places of the session: the host's own players and every machine that has joined.
    uint32_t Places() const;
    uint32_t AddPlayerOnHost(const std::string& name, Connection* owner);
    void DropConnection(Connection& c, bool broke);

    // A joining machine (net_client.cpp).
    void HandleClientFrame(const NetFrameData& f);
    void LoseSession();

    // Discovery, the host's side (net_discovery.cpp).
    void AnswerProbes();

    // The I/O thread (net_io_loop.cpp).
    void StartIoThread();
    void StopIoThread();
    void IoLoop();
    void ReadConnection(Connection& c);
    void HandleFrames(Connection& c);
    void WriteConnection(Connection& c);
    // Ping, pong and goodbye, the same from either side; false for any other frame.
    bool HandleLinkFrame(Connection& c, const NetFrameData& f);
    void KeepAlive();
    void QueueFrame(Connection& c, const NetFrameData& f);
    void Broadcast(const NetFrameData& f, const Connection* except);
    void Wake();

    // Players and messages, the same on either side (net_session.cpp).
    bool Deliver(uint32_t from, uint32_t to, const std::vector<uint8_t>& data, Connection* source);
    bool PushMessage(uint32_t to, uint32_t from, const std::vector<uint8_t>& data);
    // To every local player; a bounded push fails when a queue is full.
    bool PushSystem(uint32_t type, uint32_t player, bool bounded);
    void RemovePlayer(uint32_t id);
    void CheckOpen() const;
    NetPlayer* FindPlayer(uint32_t id);
    const NetPlayer* FindPlayer(uint32_t id) const;

    NetConfig config_;
    NetGuid application_;
    std::atomic<bool> cancelEnum_{false};

    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    bool lost_ = false;
    std::atomic<bool> host_{false};
    NetSessionDesc session_;
    std::vector<NetPlayer> players_;
    std::map<uint32_t, std::deque<std::pair<uint32_t, std::vector<uint8_t>>>> queues_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::map<uint32_t, Connection*> owners_;  // the host: the machine of each remote player
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> created_;  // request -> {code, ID}
    std::map<uint32_t, std::string> awaited_;  // request -> name, while CreatePlayer waits
    uint32_t nextRequest_ = 1;
    uint32_t nextPlayerID_ = 0;
    std::atomic<int> droppedPeers_{0};

    int listenFd_ = -1;
    int udpFd_ = -1;
    int wakeFd_ = -1;
    uint16_t discoveryPort_ = 0;
    uint16_t sessionPort_ = 0;
    std::thread io_;
    std::atomic<bool> stopIo_{false};
    std::atomic<bool> closing_{false};
};

}  // namespace Platform
