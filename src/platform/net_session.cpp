#include "platform/net_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace Platform {

namespace {

constexpr size_t kReadChunk = 65536;
// A peer's unread bytes beyond this wait in the socket until the frames before are handled.
constexpr size_t kMaxUnread = 256 * 1024;
constexpr int kFlushOnCloseMs = 500;

uint64_t NowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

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

// Set in the tests' environment: nothing may leave this machine. A datagram, a connection or a
// listening socket beyond 127.0.0.0/8 ends the program there, so that the test that asked for it
// fails instead of reaching other machines.
bool LoopbackOnly() {
    static const bool only = [] {
        const char* value = std::getenv("THORNVALE_NET_LOOPBACK_ONLY");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return only;
}

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

void CheckReachable(uint32_t address, const char* what) {
    if (!LoopbackOnly() || IsLoopback(address)) return;
    std::fprintf(stderr, "network: %s %u.%u.%u.%u refused: only this machine (127.0.0.0/8) may be reached here\n",
                 what, unsigned(address >> 24), unsigned(address >> 16 & 0xFF), unsigned(address >> 8 & 0xFF),
                 unsigned(address & 0xFF));
    std::abort();
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Sends a whole buffer on a blocking path (the join handshake), within a deadline.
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
        poll(&p, 1, int(std::min<uint64_t>(deadline - now, 100)));
    }
    return true;
}

}  // namespace

bool ParseNetEndpoint(const std::string& text, uint16_t defaultPort, NetEndpoint& out) {
    std::string host = text;
    uint16_t port = defaultPort;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
        if (value == 0 || value > 65535) return false;
        port = uint16_t(value);
    }
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    out.Address = ntohl(a.s_addr);
    out.Port = port;
    return true;
}

NetConfig NetConfig::FromEnvironment() {
    NetConfig c;
    if (const char* port = std::getenv("THORNVALE_NET_PORT")) {
        NetEndpoint e;
        if (ParseNetEndpoint(std::string("0.0.0.0:") + port, 0, e)) c.DiscoveryPort = e.Port;
    }
    if (const char* bind = std::getenv("THORNVALE_NET_BIND")) {
        NetEndpoint e;
        if (ParseNetEndpoint(bind, 0, e)) c.BindAddress = e.Address;
    }
    if (const char* targets = std::getenv("THORNVALE_NET_DISCOVERY")) {
        std::string list = targets;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            NetEndpoint e;
            if (ParseNetEndpoint(list.substr(start, comma - start), c.DiscoveryPort, e))
                c.DiscoveryTargets.push_back(e);
            start = comma + 1;
        }
    }
    return c;
}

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

NetSession::NetSession(NetConfig config, const NetGuid& application)
    : config_(std::move(config)), application_(application) {}

NetSession::~NetSession() { Close(); }

// --- discovery

std::vector<NetSessionDesc> NetSession::EnumSessions(uint32_t timeoutMs, const std::vector<NetEndpoint>& targets) {
    cancelEnum_ = false;
    std::vector<NetEndpoint> to = targets.empty() ? config_.DiscoveryTargets : targets;
    const bool broadcast = to.empty();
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
            nextProbe = now + 300;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(std::min<uint64_t>({deadline - now, nextProbe - now, 20})));
        uint8_t buffer[kNetProbeSize + 1];
        for (;;) {
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got < 0) break;
            NetProbeReply reply;
            if (!DecodeProbeReply(buffer, size_t(got), reply) || reply.Nonce != probe.Nonce ||
                reply.Session.Application != application_)
                continue;
            reply.Session.Address = ntohl(from.sin_addr.s_addr);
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
        reply.Session.CurrentPlayers = uint32_t(players_.size());
        const std::vector<uint8_t> bytes = EncodeProbeReply(reply);
        sendto(udpFd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from), n);
    }
}

// --- opening and closing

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
        ok = bind(listenFd_, reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp) == 0 &&
             listen(listenFd_, 16) == 0 && bind(udpFd_, reinterpret_cast<const sockaddr*>(&udp), sizeof udp) == 0;
    }
    if (!ok) {
        CloseFd(listenFd_);
        CloseFd(udpFd_);
        CloseFd(wakeFd_);
        throw NetError(DPERR_CANTCREATESESSION);
    }
    SetNonBlocking(listenFd_);
    SetNonBlocking(udpFd_);
    sessionPort_ = BoundPort(listenFd_);
    discoveryPort_ = BoundPort(udpFd_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        session_ = desc;
        session_.Instance = RandomGuid();
        session_.Application = application_;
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

void NetSession::Join(const NetSessionDesc& desc) {
    if (IsOpen()) throw NetError(DPERR_ALREADYINITIALIZED);
    CheckReachable(desc.Address, "joining a session at");
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw NetError(DPERR_NOCONNECTION);
    SetNonBlocking(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const uint64_t deadline = NowMs() + config_.ConnectTimeoutMs;
    const sockaddr_in a = AddressOf(desc.Address, desc.Port);
    auto fail = [&](uint32_t code) {
        close(fd);
        throw NetError(code);
    };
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
    for (;;) {
        std::vector<uint8_t> body;
        if (connection->in.Next(body)) {
            if (!DecodeFrameBody(body.data(), body.size(), answer)) fail(DPERR_CONNECTIONLOST);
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
        session_.Address = desc.Address;
        session_.Port = desc.Port;
        players_.clear();
        queues_.clear();
        for (const NetPlayerRecord& r : answer.Players) {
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

void NetSession::Close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!open_) return;
        NetFrameData bye;
        bye.Kind = NetFrame::Bye;
        for (auto& c : connections_)
            if (c->joined && !c->dead) QueueFrame(*c, bye);
    }
    StopIoThread();
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& c : connections_) CloseFd(c->fd);
    connections_.clear();
    CloseFd(listenFd_);
    CloseFd(udpFd_);
    CloseFd(wakeFd_);
    players_.clear();
    queues_.clear();
    owners_.clear();
    created_.clear();
    awaited_.clear();
    open_ = false;
    lost_ = false;
    host_ = false;
    changed_.notify_all();
}

bool NetSession::IsOpen() const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_;
}

void NetSession::CheckOpen() const {
    if (!open_) throw NetError(DPERR_NOCONNECTION);
}

NetSessionDesc NetSession::GetSessionDesc() const {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    NetSessionDesc d = session_;
    d.CurrentPlayers = uint32_t(players_.size());
    return d;
}

void NetSession::SetSessionDesc(const NetSessionDesc& desc) {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    if (!host_) throw NetError(DPERR_ACCESSDENIED);
    session_.Flags = desc.Flags;
    for (int i = 0; i < 4; ++i) session_.User[i] = desc.User[i];
    if (IsValidNetName(desc.Name)) session_.Name = desc.Name;
    NetFrameData f;
    f.Kind = NetFrame::SessionDesc;
    f.Session = session_;
    f.Session.CurrentPlayers = uint32_t(players_.size());
    Broadcast(f, nullptr);
    PushSystem(kNetSysSetSessionDesc, 0, false);
}

// --- players

NetPlayer* NetSession::FindPlayer(uint32_t id) {
    for (NetPlayer& p : players_)
        if (p.ID == id) return &p;
    return nullptr;
}

const NetPlayer* NetSession::FindPlayer(uint32_t id) const {
    for (const NetPlayer& p : players_)
        if (p.ID == id) return &p;
    return nullptr;
}

uint32_t NetSession::Places() const {
    uint32_t places = 0;
    for (const NetPlayer& p : players_) places += p.Local;
    for (const auto& c : connections_) places += c->joined && !c->dead;
    return places;
}

uint32_t NetSession::AddPlayerOnHost(const std::string& name, Connection* owner) {
    uint32_t id = 0;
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
    Broadcast(added, owner);
    return id;
}

uint32_t NetSession::CreatePlayer(const std::string& name) {
    std::unique_lock<std::mutex> guard(lock_);
    CheckOpen();
    if (lost_) throw NetError(DPERR_SESSIONLOST);
    if (!IsValidNetName(name)) throw NetError(DPERR_INVALIDPARAMS);
    if (host_) {
        if (Places() >= session_.MaxPlayers) throw NetError(DPERR_CANTCREATEPLAYER);
        const uint32_t id = AddPlayerOnHost(name, nullptr);
        PushSystem(kNetSysCreatePlayer, id, false);
        return id;
    }
    const uint32_t request = nextRequest_++;
    NetFrameData f;
    f.Kind = NetFrame::CreatePlayer;
    f.Request = request;
    f.Name = name;
    awaited_[request] = name;
    QueueFrame(*connections_.front(), f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.ConnectTimeoutMs);
    while (!created_.count(request)) {
        const bool timedOut = changed_.wait_until(guard, deadline) == std::cv_status::timeout;
        if (created_.count(request)) break;
        if (lost_ || timedOut) {
            awaited_.erase(request);
            throw NetError(lost_ ? DPERR_SESSIONLOST : DPERR_TIMEOUT);
        }
    }
    // The I/O thread has added the player already, so nothing sent to it right after is lost.
    const auto [code, id] = created_[request];
    created_.erase(request);
    if (code != 0) throw NetError(code);
    return id;
}

void NetSession::RemovePlayer(uint32_t id) {
    players_.erase(std::remove_if(players_.begin(), players_.end(), [id](const NetPlayer& p) { return p.ID == id; }),
                   players_.end());
    queues_.erase(id);
    owners_.erase(id);
}

void NetSession::DestroyPlayer(uint32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!open_) return;
    const NetPlayer* p = FindPlayer(id);
    if (!p || !p->Local) return;
    RemovePlayer(id);
    if (host_) {
        NetFrameData removed;
        removed.Kind = NetFrame::PlayerRemoved;
        removed.Player = id;
        Broadcast(removed, nullptr);
    } else if (!lost_) {
        NetFrameData f;
        f.Kind = NetFrame::DestroyPlayer;
        f.Player = id;
        QueueFrame(*connections_.front(), f);
    }
    PushSystem(kNetSysDestroyPlayer, id, false);
}

bool NetSession::IsConnected(uint32_t id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_ && !lost_ && FindPlayer(id) != nullptr;
}

std::vector<NetPlayer> NetSession::Players() const {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    return players_;
}

void NetSession::SetPlayerData(uint32_t id, const void* data, size_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    NetPlayer* p = FindPlayer(id);
    if (!p || !p->Local) throw NetError(DPERR_INVALIDPLAYER);
    if (size > kNetMaxPlayerData) throw NetError(DPERR_BUFFERTOOLARGE);
    const auto* bytes = static_cast<const uint8_t*>(data);
    p->Data.assign(bytes, bytes + size);
    if (lost_) return;
    NetFrameData f;
    f.Player = id;
    f.Data = p->Data;
    if (host_) {
        f.Kind = NetFrame::PlayerData;
        Broadcast(f, nullptr);
        PushSystem(kNetSysSetPlayerData, id, false);
    } else {
        // The host announces it to everyone, this machine included.
        f.Kind = NetFrame::SetPlayerData;
        QueueFrame(*connections_.front(), f);
    }
}

void NetSession::GetPlayerData(uint32_t id, std::vector<uint8_t>& data) const {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    const NetPlayer* p = FindPlayer(id);
    if (!p) throw NetError(DPERR_INVALIDPLAYER);
    data = p->Data;
}

// --- messages

bool NetSession::PushMessage(uint32_t to, uint32_t from, const std::vector<uint8_t>& data) {
    auto it = queues_.find(to);
    if (it == queues_.end()) return true;
    if (it->second.size() >= config_.MaxQueuedMessages) return false;
    it->second.emplace_back(from, data);
    changed_.notify_all();
    return true;
}

bool NetSession::PushSystem(uint32_t type, uint32_t player, bool bounded) {
    std::vector<uint8_t> message(8);
    WriteLE32(message.data(), type);
    WriteLE32(message.data() + 4, player);
    for (auto& [id, queue] : queues_) {
        if (bounded && queue.size() >= config_.MaxQueuedMessages) return false;
        queue.emplace_back(0, message);
    }
    changed_.notify_all();
    return true;
}

bool NetSession::Deliver(uint32_t from, uint32_t to, const std::vector<uint8_t>& data, Connection* source) {
    NetFrameData f;
    f.Kind = NetFrame::Message;
    f.From = from;
    f.To = to;
    f.Data = data;
    if (to == 0) {
        for (auto& [id, queue] : queues_)
            if (id != from && !PushMessage(id, from, data)) return false;
        if (host_)
            Broadcast(f, source);
        else if (!source)
            QueueFrame(*connections_.front(), f);
        return true;
    }
    if (queues_.count(to)) return PushMessage(to, from, data);
    if (host_) {
        auto owner = owners_.find(to);
        if (owner != owners_.end() && owner->second != source) QueueFrame(*owner->second, f);
    } else if (!source) {
        QueueFrame(*connections_.front(), f);
    }
    return true;
}

void NetSession::Send(uint32_t from, uint32_t to, const void* data, size_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    const NetPlayer* sender = FindPlayer(from);
    if (!sender || !sender->Local) throw NetError(DPERR_INVALIDPLAYER);
    if (to != 0 && !FindPlayer(to)) throw NetError(DPERR_INVALIDPLAYER);
    if (size > kNetMaxMessage) throw NetError(DPERR_SENDTOOBIG);
    // After the loss the session-lost message has told everyone; what follows goes nowhere.
    if (lost_) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!Deliver(from, to, std::vector<uint8_t>(bytes, bytes + size), nullptr)) throw NetError(DPERR_BUSY);
}

bool NetSession::Receive(uint32_t to, uint32_t& from, std::vector<uint8_t>& message) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!open_) return false;
    for (auto& [id, queue] : queues_) {
        if (to != 0 && id != to) continue;
        if (queue.empty()) continue;
        from = queue.front().first;
        message = std::move(queue.front().second);
        queue.pop_front();
        return true;
    }
    if (to != 0 && !queues_.count(to)) throw NetError(DPERR_INVALIDPLAYER);
    return false;
}

// --- the I/O thread

void NetSession::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void NetSession::QueueFrame(Connection& c, const NetFrameData& f) {
    if (c.dead) return;
    const std::vector<uint8_t> bytes = EncodeFrame(f);
    if (c.out.size() - c.outStart + bytes.size() > config_.MaxPendingBytes) {
        // A peer that takes nothing in is as good as gone.
        c.dead = true;
        return;
    }
    c.out.insert(c.out.end(), bytes.begin(), bytes.end());
    Wake();
}

void NetSession::Broadcast(const NetFrameData& f, const Connection* except) {
    for (auto& c : connections_)
        if (c.get() != except && c->joined) QueueFrame(*c, f);
}

void NetSession::StartIoThread() {
    stopIo_ = false;
    closing_ = false;
    io_ = std::thread([this] { IoLoop(); });
}

void NetSession::StopIoThread() {
    closing_ = true;
    Wake();
    if (io_.joinable()) io_.join();
}

void NetSession::IoLoop() {
    uint64_t closeDeadline = 0;
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (closing_) {
                if (!closeDeadline) closeDeadline = NowMs() + kFlushOnCloseMs;
                bool unsent = false;
                for (auto& c : connections_) unsent |= !c->dead && c->out.size() > c->outStart;
                if (!unsent || NowMs() >= closeDeadline) return;
            }
            fds.clear();
            polled.clear();
            fds.push_back(pollfd{wakeFd_, POLLIN, 0});
            if (host_ && !closing_) {
                fds.push_back(pollfd{listenFd_, POLLIN, 0});
                fds.push_back(pollfd{udpFd_, POLLIN, 0});
            }
            for (auto& c : connections_) {
                if (c->dead) continue;
                short events = closing_ ? 0 : POLLIN;
                if (c->out.size() > c->outStart) events |= POLLOUT;
                fds.push_back(pollfd{c->fd, events, 0});
                polled.push_back(c.get());
            }
        }
        poll(fds.data(), fds.size(), int(std::max<uint32_t>(10, std::min<uint32_t>(100, config_.KeepAliveMs / 4))));
        std::lock_guard<std::mutex> guard(lock_);
        uint64_t drained = 0;
        while (read(wakeFd_, &drained, sizeof drained) > 0) {
        }
        size_t next = 1;
        if (host_ && !closing_) {
            if (fds[1].revents & POLLIN) AcceptConnections();
            if (fds[2].revents & POLLIN) AnswerProbes();
            next = 3;
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const short revents = fds[next + i].revents;
            if (c.dead) continue;
            if (revents & POLLOUT) WriteConnection(c);
            if (!closing_ && (revents & (POLLIN | POLLHUP | POLLERR))) ReadConnection(c);
        }
        if (closing_) continue;
        KeepAlive();
        // Dropped peers go last, once nothing refers to them any more.
        for (size_t i = 0; i < connections_.size();) {
            Connection& c = *connections_[i];
            const bool finished = c.closeWhenSent && c.out.size() == c.outStart;
            if (!c.dead && !finished) {
                ++i;
                continue;
            }
            if (!host_) {
                LoseSession();
                break;
            }
            DropConnection(c, c.broke);
            connections_.erase(connections_.begin() + std::ptrdiff_t(i));
        }
    }
}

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
        if (oldest && greeting >= config_.MaxGreetingConnections) oldest->dead = true;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->since = c->lastHeard = c->lastSent = NowMs();
        connections_.push_back(std::move(c));
    }
}

void NetSession::WriteConnection(Connection& c) {
    while (c.out.size() > c.outStart) {
        const ssize_t n = send(c.fd, c.out.data() + c.outStart, c.out.size() - c.outStart, MSG_NOSIGNAL);
        if (n > 0) {
            c.outStart += size_t(n);
            c.lastSent = NowMs();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        c.dead = true;
        return;
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        c.outStart = 0;
    }
}

void NetSession::ReadConnection(Connection& c) {
    uint8_t buffer[kReadChunk];
    while (c.in.Pending() < kMaxUnread) {
        const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            c.dead = true;
            break;
        }
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.dead = true;
            break;
        }
        c.lastHeard = NowMs();
        if (c.in.Pending() == 0) c.frameSince = c.lastHeard;
        c.in.Append(buffer, size_t(got));
    }
    HandleFrames(c);
}

void NetSession::HandleFrames(Connection& c) {
    std::vector<uint8_t> body;
    bool taken = false;
    while (!c.broke && c.in.Next(body)) {
        taken = true;
        NetFrameData f;
        if (!DecodeFrameBody(body.data(), body.size(), f)) {
            c.broke = true;
            break;
        }
        if (host_)
            HandleHostFrame(c, f);
        else
            HandleClientFrame(f);
        if (!open_ || lost_) return;
    }
    // The next frame's time runs from the end of the last one.
    if (c.in.Pending() == 0)
        c.frameSince = 0;
    else if (taken)
        c.frameSince = NowMs();
    if (c.in.Broken()) c.broke = true;
    if (c.broke) c.dead = true;
}

bool NetSession::HandleLinkFrame(Connection& c, const NetFrameData& f) {
    switch (f.Kind) {
        case NetFrame::Ping: {
            NetFrameData pong;
            pong.Kind = NetFrame::Pong;
            QueueFrame(c, pong);
            return true;
        }
        case NetFrame::Pong: return true;
        case NetFrame::Bye: c.dead = true; return true;
        default: return false;
    }
}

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
            if ((session_.Flags & kNetSessionNewPlayersDisabled) || owns || players_.size() >= session_.MaxPlayers) {
                answer.Code = DPERR_CANTCREATEPLAYER;
                QueueFrame(c, answer);
                return;
            }
            answer.Player = AddPlayerOnHost(f.Name, &c);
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
            FindPlayer(f.Player)->Data = f.Data;
            NetFrameData data;
            data.Kind = NetFrame::PlayerData;
            data.Player = f.Player;
            data.Data = f.Data;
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
            if (f.Request == 0 || f.Request >= nextRequest_ || created_.count(f.Request)) break;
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
            awaited_.erase(awaited);
            created_[f.Request] = {f.Code, f.Player};
            changed_.notify_all();
            return;
        }
        case NetFrame::Message:
            if (!remote(f.From) || (f.To != 0 && !queues_.count(f.To))) break;
            if (!Deliver(f.From, f.To, f.Data, &c)) break;
            return;
        case NetFrame::SessionDesc: {
            const uint32_t address = session_.Address;
            const uint16_t port = session_.Port;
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

void NetSession::KeepAlive() {
    const uint64_t now = NowMs();
    NetFrameData ping;
    ping.Kind = NetFrame::Ping;
    for (auto& c : connections_) {
        if (c->dead) continue;
        // A frame sent a byte now and then, never finished, holds the connection no longer.
        if (c->frameSince && now - c->frameSince > config_.FrameTimeoutMs) {
            c->broke = true;
            c->dead = true;
            continue;
        }
        if (!c->joined) {
            if (now - c->since > config_.ConnectTimeoutMs) c->dead = true;
            continue;
        }
        if (now - c->lastHeard > config_.DeadPeerMs) {
            c->dead = true;
            continue;
        }
        if (now - c->lastSent >= config_.KeepAliveMs && c->out.size() == c->outStart) {
            QueueFrame(*c, ping);
            c->lastSent = now;
        }
    }
}

void NetSession::DropConnection(Connection& c, bool broke) {
    if (broke) ++droppedPeers_;
    CloseFd(c.fd);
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
