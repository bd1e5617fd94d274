// Session discovery: the asking side, and the host that answers.
#include "platform/net_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/net_connection.h"
#include "platform/net_sockets.h"

namespace Platform {

using namespace NetSockets;

// Sends one probe to each target, repeats it during the time window and gathers the answers into
// one entry per session. It blocks the caller for the whole window, as more hosts may always
// answer, unless cancelEnum_ is set meanwhile.
std::vector<NetSessionDesc> NetSession::EnumSessions(uint32_t timeoutMs, const std::vector<NetEndpoint>& targets) {
    cancelEnum_ = false;
    std::vector<NetEndpoint> to = targets.empty() ? config_.DiscoveryTargets : targets;
    const bool broadcast = to.empty();
    // With no target given or configured, the probe goes to the local network's broadcast address,
    // which the socket may use only with SO_BROADCAST set.
    if (broadcast) to.push_back(NetEndpoint{INADDR_BROADCAST, config_.DiscoveryPort});
    for (const NetEndpoint& e : to) CheckReachable(e.Address, broadcast ? "a discovery broadcast to" : "a discovery probe to");
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw NetError(DPERR_NOCONNECTION);
    if (broadcast) {
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    }
    SetNonBlocking(fd);
    NetProbe probe;
    probe.Application = application_;
    // Hosts copy this random word into their replies, so an answer to an earlier search is told
    // apart and ignored.
    probe.Nonce = RandomWord();
    const std::vector<uint8_t> datagram = EncodeProbe(probe);
    std::vector<NetSessionDesc> found;
    const uint64_t start = NowMs();
    const uint64_t deadline = start + (timeoutMs ? timeoutMs : config_.EnumWindowMs);
    uint64_t nextProbe = start;
    for (;;) {
        const uint64_t now = NowMs();
        if (now >= deadline || cancelEnum_) break;
        // Asked again now and then: a datagram may be lost.
        if (now >= nextProbe) {
            for (const NetEndpoint& e : to) {
                const sockaddr_in a = AddressOf(e.Address, e.Port);
                sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            }
            // With a window of 1000 ms the probes go out at about 0, 300, 600 and 900 ms.
            nextProbe = now + 300;
        }
        pollfd p{fd, POLLIN, 0};
        // Waits for the nearest of the deadline and the next probe, but at most 20 ms, so that a
        // cancel is noticed soon.
        poll(&p, 1, int(std::min<uint64_t>({deadline - now, nextProbe - now, 20})));
        // The extra byte shows up datagrams that are too long: recvfrom cuts them to the buffer,
        // and their size still comes out above kNetProbeSize.
        uint8_t buffer[kNetProbeSize + 1];
        for (;;) {
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            // The socket is non-blocking, so a negative result ends this round once the waiting
            // datagrams are read.
            if (got < 0) break;
            NetProbeReply reply;
            if (!DecodeProbeReply(buffer, size_t(got), reply) || reply.Nonce != probe.Nonce ||
                reply.Session.Application != application_)
                continue;
            // The sender's address replaces the one in the reply, since a host bound to any
            // address knows itself only as 0.
            reply.Session.Address = ntohl(from.sin_addr.s_addr);
            // A host answers every probe that reaches it; its instance identifies it, and the
            // latest reply wins, with the newest player count.
            auto same = [&](const NetSessionDesc& d) { return d.Instance == reply.Session.Instance; };
            auto it = std::find_if(found.begin(), found.end(), same);
            if (it == found.end())
                found.push_back(reply.Session);
            else
                *it = reply.Session;
        }
    }
    close(fd);
    return found;
}

void NetSession::AnswerProbes() {
    // At most 64 datagrams a call, so that a stream of probes cannot keep the caller from its
    // other work; the rest wait in the socket.
    for (int i = 0; i < 64; ++i) {
        uint8_t buffer[kNetProbeSize + 1];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got = recvfrom(udpFd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got < 0) return;
        NetProbe probe;
        // Only a whole probe for this game is answered, never anything else.
        if (!DecodeProbe(buffer, size_t(got), probe) || probe.Version != kNetProtocolVersion ||
            probe.Application != application_)
            continue;
        // A probe from beyond this machine cannot come from a test: it goes unanswered there.
        if (LoopbackOnly() && !IsLoopback(ntohl(from.sin_addr.s_addr))) continue;
        NetProbeReply reply;
        reply.Nonce = probe.Nonce;
        reply.Session = session_;
        // session_ does not follow the player count, so it is filled in for each reply.
        reply.Session.CurrentPlayers = uint32_t(players_.size());
        const std::vector<uint8_t> bytes = EncodeProbeReply(reply);
        sendto(udpFd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from), n);
    }
}

}  // namespace Platform
