// What the network session's files share below the session itself: the millisecond clock of its
// deadlines, unpredictable words, the socket calls it makes, and the guard that keeps the tests'
// traffic on this machine.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "platform/net_wire.h"

namespace Platform::NetSockets {

// Milliseconds of a steady clock.
uint64_t NowMs();

// For nonces, session instances and the first player ID of a session.
uint32_t RandomWord();
NetGuid RandomGuid();

void SetNonBlocking(int fd);
// An IPv4 address and port, both in host order.
sockaddr_in AddressOf(uint32_t address, uint16_t port);
uint16_t BoundPort(int fd);
// Closes an open descriptor and marks it closed.
void CloseFd(int& fd);
// Sends a whole buffer on a blocking path (the join handshake), within a deadline.
bool SendAll(int fd, const std::vector<uint8_t>& bytes, uint64_t deadline);

// Set in the tests' environment: nothing may leave this machine. A datagram, a connection or a
// listening socket beyond 127.0.0.0/8 ends the program there, so that the test that asked for it
// fails instead of reaching other machines.
bool LoopbackOnly();
inline bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }
void CheckReachable(uint32_t address, const char* what);

}  // namespace Platform::NetSockets
