// Where a network session looks for others and listens, and the limits it holds its peers to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct NetEndpoint {
    uint32_t Address = 0;  // IPv4, host order
    uint16_t Port = 0;
};

constexpr uint16_t kNetDefaultDiscoveryPort = 47310;

struct NetConfig {
    // Where discovery probes go. Empty: the local network's broadcast on the discovery port.
    std::vector<NetEndpoint> DiscoveryTargets;
    // Where a host listens: its address (0 any), its discovery port (0: any free one) and its
    // session port (0: any free one).
    uint32_t BindAddress = 0;
    uint16_t DiscoveryPort = kNetDefaultDiscoveryPort;
    uint16_t SessionPort = 0;
    uint32_t EnumWindowMs = 1000;
    // A join's whole greeting, and how long a connection may stay without greeting.
    uint32_t ConnectTimeoutMs = 5000;
    // A frame begun and not finished within this drops its connection.
    uint32_t FrameTimeoutMs = 3000;
    // Connections still greeting hold no place; beyond this many the oldest goes.
    size_t MaxGreetingConnections = 16;
    uint32_t KeepAliveMs = 1000;
    uint32_t DeadPeerMs = 10000;
    // The most messages that may wait for one local player; a peer that fills the queue is
    // dropped as a flood.
    size_t MaxQueuedMessages = 65536;
    // The most bytes waiting to go to one peer before it counts as gone.
    size_t MaxPendingBytes = size_t(8) << 20;

    // The defaults, changed by THORNVALE_NET_DISCOVERY ("a.b.c.d:port,..."), THORNVALE_NET_BIND
    // ("a.b.c.d") and THORNVALE_NET_PORT (the discovery port).
    static NetConfig FromEnvironment();
};

// "a.b.c.d" or "a.b.c.d:port" (with the given port when none is written); false when unreadable.
bool ParseNetEndpoint(const std::string& text, uint16_t defaultPort, NetEndpoint& out);

}  // namespace Platform
