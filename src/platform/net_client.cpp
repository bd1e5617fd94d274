// A joining machine: its greeting, what its host tells it, and the loss of the host.
#include "platform/net_session.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/net_connection.h"
#include "platform/net_sockets.h"

namespace Platform {

using namespace NetSockets;

// Connects, greets and waits for the welcome on the calling thread, with a socket no other thread
// knows yet. Only once the host has accepted does it fill the session's state under the lock and
// start the I/O thread, so a join that fails during the greeting leaves the earlier players and
// queues untouched.
void NetSession::Join(const NetSessionDesc& desc) {
    if (IsOpen()) throw NetError(DPERR_ALREADYINITIALIZED);
    CheckReachable(desc.Address, "joining a session at");
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw NetError(DPERR_NOCONNECTION);
    SetNonBlocking(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // One deadline covers connecting, sending the greeting and waiting for the answer, so a slow
    // step leaves less time for the next.
    const uint64_t deadline = NowMs() + config_.ConnectTimeoutMs;
    const sockaddr_in a = AddressOf(desc.Address, desc.Port);
    // Until the connection object takes fd over, nothing else would close it, so failures after
    // this point go through here.
    auto fail = [&](uint32_t code) {
        close(fd);
        throw NetError(code);
    };
    // On a non-blocking socket connect normally returns EINPROGRESS. The socket turns writable
    // when the attempt ends, whether well or badly, and SO_ERROR then tells which.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
        fail(DPERR_NOCONNECTION);
    {
        pollfd p{fd, POLLOUT, 0};
        const uint64_t now = NowMs();
        if (poll(&p, 1, int(deadline > now ? deadline - now : 0)) != 1) fail(DPERR_TIMEOUT);
        int error = 0;
        socklen_t n = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n);
        if (error != 0) fail(DPERR_NOCONNECTION);
    }
    NetFrameData hello;
    hello.Kind = NetFrame::Hello;
    hello.Magic = kNetHelloMagic;
    hello.Version = kNetProtocolVersion;
    hello.Application = application_;
    hello.Instance = desc.Instance;
    if (!SendAll(fd, EncodeFrame(hello), deadline)) fail(DPERR_CONNECTIONLOST);
    auto connection = std::make_unique<Connection>();
    NetFrameData answer;
    // TCP keeps no frame borders: an answer may come in pieces or with later frames behind it.
    // Each round first tries to take a whole frame from the splitter and reads more bytes only
    // when there is none.
    for (;;) {
        std::vector<uint8_t> body;
        if (connection->in.Next(body)) {
            if (!DecodeFrameBody(body.data(), body.size(), answer)) fail(DPERR_CONNECTIONLOST);
            // A refusal without a code still has to raise an error, so 0 becomes
            // DPERR_NONEWPLAYERS.
            if (answer.Kind == NetFrame::Refused) fail(answer.Code ? answer.Code : DPERR_NONEWPLAYERS);
            if (answer.Kind != NetFrame::Welcome || answer.Session.Application != application_ ||
                answer.Session.Instance != desc.Instance)
                fail(DPERR_CONNECTIONLOST);
            break;
        }
        if (connection->in.Broken()) fail(DPERR_CONNECTIONLOST);
        const uint64_t now = NowMs();
        if (now >= deadline) fail(DPERR_TIMEOUT);
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(std::min<uint64_t>(deadline - now, 100)));
        uint8_t buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // Zero bytes means the host closed its side; no answer can follow.
        if (got == 0) fail(DPERR_CONNECTIONLOST);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            fail(DPERR_CONNECTIONLOST);
        }
        connection->in.Append(buffer, size_t(got));
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) fail(DPERR_GENERIC);
    connection->fd = fd;
    connection->joined = true;
    connection->since = connection->lastHeard = connection->lastSent = NowMs();
    {
        std::lock_guard<std::mutex> guard(lock_);
        session_ = answer.Session;
        // The host describes itself with the address it bound, which may be 0 for any, so the
        // address and port that worked for this join are kept instead.
        session_.Address = desc.Address;
        session_.Port = desc.Port;
        players_.clear();
        queues_.clear();
        for (const NetPlayerRecord& r : answer.Players) {
            // A repeated ID in the welcome is skipped, keeping player IDs unique.
            if (FindPlayer(r.ID)) continue;
            players_.push_back(NetPlayer{r.ID, r.Name, r.Data, false, r.OnHost});
        }
        connections_.clear();
        connections_.push_back(std::move(connection));
        open_ = true;
        lost_ = false;
        host_ = false;
        // What the host sent right after its welcome may have come with it.
        HandleFrames(*connections_.front());
    }
    StartIoThread();
}

// Applies one frame from the host. A case that accepts its frame returns; one that finds it
// impossible in the present state breaks out of the switch and so reaches the line that marks the
// connection as broken. Needs the connection that Join put in connections_.
void NetSession::HandleClientFrame(const NetFrameData& f) {
    Connection& c = *connections_.front();
    auto remote = [&](uint32_t id) {
        const NetPlayer* p = FindPlayer(id);
        return p && !p->Local;
    };
    if (HandleLinkFrame(c, f)) return;
    switch (f.Kind) {
        case NetFrame::PlayerAdded:
            if (f.Player == 0 || FindPlayer(f.Player) || players_.size() >= kNetMaxPlayers) break;
            players_.push_back(NetPlayer{f.Player, f.Name, {}, false, !f.Players.empty() && f.Players[0].OnHost});
            if (!PushSystem(kNetSysCreatePlayer, f.Player, true)) break;
            return;
        case NetFrame::PlayerRemoved:
            // The host may remove only players of other machines; a notice naming a local or
            // unknown player counts as a protocol breach.
            if (!remote(f.Player)) break;
            RemovePlayer(f.Player);
            if (!PushSystem(kNetSysDestroyPlayer, f.Player, true)) break;
            return;
        case NetFrame::PlayerData: {
            NetPlayer* p = FindPlayer(f.Player);
            // A local player's own data stands as set here; the notice still comes back.
            if (!p) break;
            if (!p->Local) p->Data = f.Data;
            if (!PushSystem(kNetSysSetPlayerData, f.Player, true)) break;
            return;
        }
        case NetFrame::PlayerCreated: {
            // An answer must match a request really made and not yet answered: with nextRequest_
            // at 4, only 1 to 3 can be valid, and one already in created_ is a repeat.
            if (f.Request == 0 || f.Request >= nextRequest_ || created_.count(f.Request)) break;
            // Code 0 means success, which must bring a new, non-zero player ID.
            if (f.Code == 0 && (f.Player == 0 || FindPlayer(f.Player))) break;
            auto awaited = awaited_.find(f.Request);
            if (awaited == awaited_.end()) {
                // The caller gave up waiting: the host's player for it goes again.
                if (f.Code == 0) {
                    NetFrameData gone;
                    gone.Kind = NetFrame::DestroyPlayer;
                    gone.Player = f.Player;
                    QueueFrame(c, gone);
                }
                return;
            }
            // The player and its queue exist before the next frame is read: the host relays
            // others' messages to it right after this answer.
            if (f.Code == 0) {
                players_.push_back(NetPlayer{f.Player, awaited->second, {}, true, false});
                queues_[f.Player];
                PushSystem(kNetSysCreatePlayer, f.Player, false);
            }
            // The request moves from awaited_ to created_, where the waiting caller finds its code
            // and ID once notify_all wakes it.
            awaited_.erase(awaited);
            created_[f.Request] = {f.Code, f.Player};
            changed_.notify_all();
            return;
        }
        case NetFrame::Message:
            // The sender must be a known player of another machine. A receiver of 0 names no
            // single player and passes; any other must have a queue here, which only local players
            // get.
            if (!remote(f.From) || (f.To != 0 && !queues_.count(f.To))) break;
            if (!Deliver(f.From, f.To, f.Data, &c)) break;
            return;
        case NetFrame::SessionDesc: {
            const uint32_t address = session_.Address;
            const uint16_t port = session_.Port;
            // A new description may change the session's settings but not turn it into another
            // session.
            if (f.Session.Instance != session_.Instance) break;
            session_ = f.Session;
            session_.Address = address;
            session_.Port = port;
            if (!PushSystem(kNetSysSetSessionDesc, 0, true)) break;
            return;
        }
        default: break;
    }
    c.broke = true;
}

// Runs its steps once: later calls return at lost_, so the loss is announced and a broken host
// counted a single time. notify_all wakes callers waiting for an answer that can no longer come.
void NetSession::LoseSession() {
    if (lost_) return;
    Connection& c = *connections_.front();
    if (c.broke) ++droppedPeers_;
    c.dead = true;
    CloseFd(c.fd);
    lost_ = true;
    PushSystem(kNetSysSessionLost, 0, false);
    changed_.notify_all();
}

}  // namespace Platform
