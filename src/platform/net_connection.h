// One TCP connection of a session as the I/O thread keeps it: the host has one per machine
// (joined or still greeting), a joiner one to its host. Guarded by the session's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net_session.h"
#include "platform/net_wire.h"

namespace Platform {

struct NetSession::Connection {
    int fd = -1;
    bool joined = false;
    bool dead = false;
    bool broke = false;  // dropped for breaking the protocol rather than for leaving
    bool closeWhenSent = false;
    NetFrameSplitter in;
    std::vector<uint8_t> out;
    size_t outStart = 0;
    uint64_t since = 0, lastHeard = 0, lastSent = 0;
    // When the frame now coming began to arrive; 0 while none is under way.
    uint64_t frameSince = 0;
};

}  // namespace Platform
