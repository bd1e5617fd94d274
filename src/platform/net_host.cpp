// The host: it opens the session, greets the machines that join, keeps their players and relays for
// everyone.
#include "platform/net_session.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/net_connection.h"
#include "platform/net_sockets.h"

namespace Platform {

using namespace NetSockets;

// Opens the sockets first, then resets the session's state under the lock, and starts the I/O
// thread last, when everything it works on is in place.
void NetSession::Host(const NetSessionDesc& desc) {
    if (IsOpen()) throw NetError(DPERR_ALREADYINITIALIZED);
    CheckReachable(config_.BindAddress, "a host listening on");
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    udpFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int one = 1;
    bool ok = listenFd_ >= 0 && udpFd_ >= 0 && wakeFd_ >= 0;
    if (ok) {
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Several hosts on one machine may answer the same discovery port.
        setsockopt(udpFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in tcp = AddressOf(config_.BindAddress, config_.SessionPort);
        const sockaddr_in udp = AddressOf(config_.BindAddress, config_.DiscoveryPort);
        // The order matters: the session port is bound and listening before the discovery port is
        // taken, so no joiner can be sent to a port that refuses it.
        ok = bind(listenFd_, reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp) == 0 &&
             listen(listenFd_, 16) == 0 && bind(udpFd_, reinterpret_cast<const sockaddr*>(&udp), sizeof udp) == 0;
    }
    if (!ok) {
        // Any of the three may have been opened before another failed, so all are closed before
        // the error is raised.
        CloseFd(listenFd_);
        CloseFd(udpFd_);
        CloseFd(wakeFd_);
        throw NetError(DPERR_CANTCREATESESSION);
    }
    SetNonBlocking(listenFd_);
    SetNonBlocking(udpFd_);
    // A configured port of 0 lets the system choose, so the real number has to be read back from
    // the socket; joiners learn it through session_.
    sessionPort_ = BoundPort(listenFd_);
    discoveryPort_ = BoundPort(udpFd_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        session_ = desc;
        session_.Instance = RandomGuid();
        session_.Application = application_;
        // 0 asks for the largest session; a larger wish than kNetMaxPlayers is cut to it.
        session_.MaxPlayers = desc.MaxPlayers == 0 ? kNetMaxPlayers : std::min(desc.MaxPlayers, kNetMaxPlayers);
        session_.CurrentPlayers = 0;
        session_.Address = config_.BindAddress;
        session_.Port = sessionPort_;
        players_.clear();
        queues_.clear();
        owners_.clear();
        // Player IDs start somewhere else in every session, so that an old session's IDs mean
        // nothing in a new one.
        nextPlayerID_ = (RandomWord() & 0x00FFFF00u) + 0x100;
        open_ = true;
        lost_ = false;
        host_ = true;
    }
    StartIoThread();
}

// Takes in connections until accept4 has none left. Each starts unjoined, and only a valid
// greeting in HandleHostFrame changes that.
void NetSession::AcceptConnections() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Connections still greeting hold no place, but only so many may wait: the oldest of
        // them goes, as an honest joiner greets at once.
        size_t greeting = 0;
        Connection* oldest = nullptr;
        for (auto& c : connections_) {
            if (c->joined || c->dead) continue;
            ++greeting;
            if (!oldest || c->since < oldest->since) oldest = c.get();
        }
        // With a limit of 16 and 16 already greeting, the oldest is marked dead, which leaves 15
        // and makes room for the new one. Dead ones are passed over in the count above.
        if (oldest && greeting >= config_.MaxGreetingConnections) oldest->dead = true;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->since = c->lastHeard = c->lastSent = NowMs();
        connections_.push_back(std::move(c));
    }
}

// Counts machines rather than remote players, so a machine holds its place from its welcome on,
// even before it creates a player. One local player and two joined machines make 3.
uint32_t NetSession::Places() const {
    uint32_t places = 0;
    for (const NetPlayer& p : players_) places += p.Local;
    for (const auto& c : connections_) places += c->joined && !c->dead;
    return places;
}

// Adds a player for this machine when owner is null, otherwise for the machine behind that
// connection. A local player gets a message queue, a remote one an entry in owners_, on which the
// later ownership checks rest.
uint32_t NetSession::AddPlayerOnHost(const std::string& name, Connection* owner) {
    uint32_t id = 0;
    // The counter may wrap round, so 0, which stands for no player, and IDs still in use are
    // passed over.
    do id = nextPlayerID_++;
    while (id == 0 || FindPlayer(id));
    players_.push_back(NetPlayer{id, name, {}, owner == nullptr, true});
    if (owner) {
        players_.back().OnHost = false;
        owners_[id] = owner;
    } else {
        queues_[id];
    }
    NetFrameData added;
    added.Kind = NetFrame::PlayerAdded;
    added.Player = id;
    added.Name = name;
    added.Players.push_back(NetPlayerRecord{id, owner == nullptr, name, {}});
    // The owner learns of its player through PlayerCreated instead. A PlayerAdded ahead of it
    // would make the joiner know the ID already and treat the answer as a protocol breach.
    Broadcast(added, owner);
    return id;
}

// Handles one frame from a machine. Until it has joined, a Hello that matches this session is the
// only thing accepted; afterwards it may act only for the players it owns. Anything else marks the
// connection as broken.
void NetSession::HandleHostFrame(Connection& c, const NetFrameData& f) {
    auto owned = [&](uint32_t id) {
        auto it = owners_.find(id);
        return it != owners_.end() && it->second == &c;
    };
    if (!c.joined) {
        if (f.Kind != NetFrame::Hello || f.Magic != kNetHelloMagic || f.Version != kNetProtocolVersion ||
            f.Application != application_ || f.Instance != session_.Instance) {
            c.broke = true;
            return;
        }
        if ((session_.Flags & (kNetSessionJoinDisabled | kNetSessionNewPlayersDisabled)) ||
            Places() >= session_.MaxPlayers) {
            NetFrameData refused;
            refused.Kind = NetFrame::Refused;
            refused.Code = DPERR_NONEWPLAYERS;
            QueueFrame(c, refused);
            // The connection stays open until the refusal has gone out, so the joiner gets the
            // reason and not just a closed socket.
            c.closeWhenSent = true;
            return;
        }
        c.joined = true;
        NetFrameData welcome;
        welcome.Kind = NetFrame::Welcome;
        welcome.Session = session_;
        welcome.Session.CurrentPlayers = uint32_t(players_.size());
        // The welcome holds the players that fit in one frame; the others follow it as they
        // would have come had they joined later, each player and then its data.
        size_t inWelcome = 0;
        for (const NetPlayer& p : players_) {
            welcome.Players.push_back(NetPlayerRecord{p.ID, p.OnHost, p.Name, p.Data});
            // The limit is on the body, so the 4 bytes ahead of it are taken off. The player that
            // makes the frame too large is removed again: if the sixth does not fit, inWelcome
            // stays 5 and the loop below starts with index 5.
            if (EncodeFrame(welcome).size() - 4 > kNetMaxFrameBody) {
                welcome.Players.pop_back();
                break;
            }
            ++inWelcome;
        }
        QueueFrame(c, welcome);
        for (size_t i = inWelcome; i < players_.size(); ++i) {
            const NetPlayer& p = players_[i];
            NetFrameData added;
            added.Kind = NetFrame::PlayerAdded;
            added.Player = p.ID;
            added.Name = p.Name;
            added.Players.push_back(NetPlayerRecord{p.ID, p.OnHost, p.Name, {}});
            QueueFrame(c, added);
            // PlayerAdded frames go without data, so a player that has some needs a second frame,
            // sent after the first because the joiner rejects data for an unknown player.
            if (p.Data.empty()) continue;
            NetFrameData data;
            data.Kind = NetFrame::PlayerData;
            data.Player = p.ID;
            data.Data = p.Data;
            QueueFrame(c, data);
        }
        return;
    }
    if (HandleLinkFrame(c, f)) return;
    switch (f.Kind) {
        case NetFrame::CreatePlayer: {
            NetFrameData answer;
            answer.Kind = NetFrame::PlayerCreated;
            answer.Request = f.Request;
            // A machine gets the one player the game gives a machine; its place is its own.
            bool owns = false;
            for (const auto& [id, owner] : owners_) owns |= owner == &c;
            // A refusal is an ordinary answer with a code: the machine stays joined, and its
            // waiting caller gets the error.
            if ((session_.Flags & kNetSessionNewPlayersDisabled) || owns || players_.size() >= session_.MaxPlayers) {
                answer.Code = DPERR_CANTCREATEPLAYER;
                QueueFrame(c, answer);
                return;
            }
            answer.Player = AddPlayerOnHost(f.Name, &c);
            // Queued before any later message is relayed, so the joiner has the player and its
            // queue when the first message for it arrives.
            QueueFrame(c, answer);
            if (!PushSystem(kNetSysCreatePlayer, answer.Player, true)) c.broke = true;
            return;
        }
        case NetFrame::DestroyPlayer: {
            if (!owned(f.Player)) break;
            RemovePlayer(f.Player);
            NetFrameData removed;
            removed.Kind = NetFrame::PlayerRemoved;
            removed.Player = f.Player;
            Broadcast(removed, &c);
            if (!PushSystem(kNetSysDestroyPlayer, f.Player, true)) c.broke = true;
            return;
        }
        case NetFrame::SetPlayerData: {
            if (!owned(f.Player)) break;
            // owned has already matched the ID to this connection, and a player with an owner is
            // in players_, so the result is used without a null check.
            FindPlayer(f.Player)->Data = f.Data;
            NetFrameData data;
            data.Kind = NetFrame::PlayerData;
            data.Player = f.Player;
            data.Data = f.Data;
            // Goes to everyone, the sender included, whose own notice of the change comes from
            // this frame.
            Broadcast(data, nullptr);
            if (!PushSystem(kNetSysSetPlayerData, f.Player, true)) c.broke = true;
            return;
        }
        case NetFrame::Message:
            // The sender is the connection's own player, and the receiver one that exists.
            if (!owned(f.From) || (f.To != 0 && !FindPlayer(f.To))) break;
            if (!Deliver(f.From, f.To, f.Data, &c)) c.broke = true;
            return;
        default: break;
    }
    c.broke = true;
}

// Closes the socket and removes the players the machine leaves behind, telling the other machines
// and the local game about each. Only a connection that broke the protocol adds to droppedPeers_;
// one that simply left does not.
void NetSession::DropConnection(Connection& c, bool broke) {
    if (broke) ++droppedPeers_;
    CloseFd(c.fd);
    // The IDs are gathered first, so that the walk over owners_ is finished before RemovePlayer
    // changes the session's tables.
    std::vector<uint32_t> gone;
    for (auto& [id, owner] : owners_)
        if (owner == &c) gone.push_back(id);
    for (uint32_t id : gone) {
        RemovePlayer(id);
        NetFrameData removed;
        removed.Kind = NetFrame::PlayerRemoved;
        removed.Player = id;
        Broadcast(removed, &c);
        PushSystem(kNetSysDestroyPlayer, id, false);
    }
}

}  // namespace Platform
