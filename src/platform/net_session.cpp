// The session's calls that either side makes: opening and closing aside from hosting and joining,
// the session's description, players and messages.
#include "platform/net_session.h"

#include <algorithm>
#include <chrono>

#include "platform/net_connection.h"
#include "platform/net_sockets.h"

namespace Platform {

using namespace NetSockets;

NetSession::NetSession(NetConfig config, const NetGuid& application)
    : config_(std::move(config)), application_(application) {}

// Close joins the I/O thread; destroying a std::thread that is still joinable would end the
// program.
NetSession::~NetSession() { Close(); }

// --- opening and closing

void NetSession::Close() {
    {
        // The goodbyes are queued while the I/O thread still runs, since that thread is what sends
        // them. This scope then gives up lock_, which the thread needs to finish.
        std::lock_guard<std::mutex> guard(lock_);
        if (!open_) return;
        NetFrameData bye;
        bye.Kind = NetFrame::Bye;
        for (auto& c : connections_)
            if (c->joined && !c->dead) QueueFrame(*c, bye);
    }
    StopIoThread();
    std::lock_guard<std::mutex> guard(lock_);
    // Only now, with the I/O thread gone, may the descriptors close: a number closed earlier could
    // be reused by another open while it is still being polled.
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

// Needs lock_ held. Methods that hold it use this rather than IsOpen, which would lock the same
// non-recursive mutex again.
void NetSession::CheckOpen() const {
    if (!open_) throw NetError(DPERR_NOCONNECTION);
}

NetSessionDesc NetSession::GetSessionDesc() const {
    std::lock_guard<std::mutex> guard(lock_);
    CheckOpen();
    NetSessionDesc d = session_;
    // The count is filled in on the copy; session_ itself is not updated as players come and go.
    d.CurrentPlayers = uint32_t(players_.size());
    return d;
}

// Takes over flags, user values and name only; the player limit and the identifiers stay as they
// were. An invalid name is passed over and the old one kept, without an error.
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

// The pointer leads into players_, so it holds only under lock_ and until a player is added or
// removed.
const NetPlayer* NetSession::FindPlayer(uint32_t id) const {
    for (const NetPlayer& p : players_)
        if (p.ID == id) return &p;
    return nullptr;
}

// The host adds the player at once. A joined machine sends a numbered request and waits on
// changed_ until the answer with that number is in created_, the session is lost or
// ConnectTimeoutMs has passed.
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
    // Noted before lock_ is released, so the name is in place when the I/O thread handles the
    // answer.
    awaited_[request] = name;
    QueueFrame(*connections_.front(), f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.ConnectTimeoutMs);
    // changed_ is also notified for messages and for closing, so each wake-up has to look for this
    // request's own answer.
    while (!created_.count(request)) {
        const bool timedOut = changed_.wait_until(guard, deadline) == std::cv_status::timeout;
        // Looked up again before the timeout counts, because the answer may have come just as the
        // time ran out.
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

// Needs lock_ held. Messages the player had not yet received go with its queue.
void NetSession::RemovePlayer(uint32_t id) {
    players_.erase(std::remove_if(players_.begin(), players_.end(), [id](const NetPlayer& p) { return p.ID == id; }),
                   players_.end());
    queues_.erase(id);
    owners_.erase(id);
}

// An unknown ID or another machine's player is ignored without an error.
void NetSession::DestroyPlayer(uint32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!open_) return;
    const NetPlayer* p = FindPlayer(id);
    if (!p || !p->Local) return;
    // From here p no longer points at this player. Its queue is gone too, so the system message
    // below reaches only the other local players.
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

// After a loss the data is still kept here for GetPlayerData, but no longer announced.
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
    // No queue means no local player of that ID, which counts as success; false is kept for a full
    // queue.
    if (it == queues_.end()) return true;
    if (it->second.size() >= config_.MaxQueuedMessages) return false;
    it->second.emplace_back(from, data);
    changed_.notify_all();
    return true;
}

// The message is eight bytes, type then player, both little-endian, from sender 0. For player 5
// the last four are 05 00 00 00. An unbounded push ignores MaxQueuedMessages, so the notice gets
// through to a full queue.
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

// A null source means the message starts on this machine; otherwise it came in over that
// connection and must not go back there. False means that a local queue was full.
bool NetSession::Deliver(uint32_t from, uint32_t to, const std::vector<uint8_t>& data, Connection* source) {
    NetFrameData f;
    f.Kind = NetFrame::Message;
    f.From = from;
    f.To = to;
    f.Data = data;
    if (to == 0) {
        for (auto& [id, queue] : queues_)
            if (id != from && !PushMessage(id, from, data)) return false;
        // The host passes it to every joined machine but the source. A joined machine sends only
        // its own messages to the host, which relays them; one that came from the host stops here.
        if (host_)
            Broadcast(f, source);
        else if (!source)
            QueueFrame(*connections_.front(), f);
        return true;
    }
    // Between two players of this machine the message never touches the network.
    if (queues_.count(to)) return PushMessage(to, from, data);
    if (host_) {
        auto owner = owners_.find(to);
        if (owner != owners_.end() && owner->second != source) QueueFrame(*owner->second, f);
    } else if (!source) {
        QueueFrame(*connections_.front(), f);
    }
    return true;
}

// The sender must be a local player, while the receiver may be on any machine. A full local queue
// is reported as DPERR_BUSY.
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
    // With to 0 the queues are searched in order of player ID, not of arrival: if 3 and 7 both
    // have messages, those of 3 come out first.
    for (auto& [id, queue] : queues_) {
        if (to != 0 && id != to) continue;
        if (queue.empty()) continue;
        from = queue.front().first;
        message = std::move(queue.front().second);
        queue.pop_front();
        return true;
    }
    // Asked only after the search, to tell an unknown player from one whose queue is empty.
    if (to != 0 && !queues_.count(to)) throw NetError(DPERR_INVALIDPLAYER);
    return false;
}

}  // namespace Platform
