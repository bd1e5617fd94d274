/*
 * Wraps the clock, random numbers and socket calls that the session's files build on. Times are in
 * milliseconds of a steady clock, so a deadline is NowMs plus a span and does not move when the
 * system time is set. The loopback guard ends the process instead of returning an error, so a
 * caller has to ask it before it touches the network.
 */
#include "platform/net_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace Platform::NetSockets {

uint64_t NowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The generator is seeded once, on first use; the mutex is there because mt19937 may not be used
// from two threads at once.
uint32_t RandomWord() {
    static std::mutex m;
    static std::random_device device;
    static std::mt19937 generator(device());
    std::lock_guard<std::mutex> guard(m);
    return generator();
}

NetGuid RandomGuid() {
    NetGuid g;
    for (int i = 0; i < 16; i += 4) WriteLE32(g.data() + i, RandomWord());
    return g;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

sockaddr_in AddressOf(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

uint16_t BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

bool LoopbackOnly() {
    // Read once and kept, so changing the variable after the first call has no effect.
    static const bool only = [] {
        const char* value = std::getenv("THORNVALE_NET_LOOPBACK_ONLY");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return only;
}

void CheckReachable(uint32_t address, const char* what) {
    if (!LoopbackOnly() || IsLoopback(address)) return;
    std::fprintf(stderr, "network: %s %u.%u.%u.%u refused: only this machine (127.0.0.0/8) may be reached here\n",
                 what, unsigned(address >> 24), unsigned(address >> 16 & 0xFF), unsigned(address >> 8 & 0xFF),
                 unsigned(address & 0xFF));
    std::abort();
}

// The descriptor becomes -1, so a second call does nothing.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes, uint64_t deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const uint64_t now = NowMs();
        if (now >= deadline) return false;
        pollfd p{fd, POLLOUT, 0};
        // Waits in slices of at most 100 ms, and never past the deadline; then send is tried again
        // whether or not the socket became writable.
        poll(&p, 1, int(std::min<uint64_t>(deadline - now, 100)));
    }
    return true;
}

}  // namespace Platform::NetSockets
