// The I/O thread: it polls every socket of the session, reads and writes frames, keeps the links
// alive and drops the peers that are gone.
#include "platform/net_session.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/net_connection.h"
#include "platform/net_sockets.h"

namespace Platform {

using namespace NetSockets;

namespace {

// One recv takes at most this much. The kMaxUnread test runs before each read, so a connection can
// reach just under 256 + 64 = 320 KiB unread.
constexpr size_t kReadChunk = 65536;
// A peer's unread bytes beyond this wait in the socket until the frames before are handled.
constexpr size_t kMaxUnread = 256 * 1024;
constexpr int kFlushOnCloseMs = 500;

}  // namespace

// Ends the poll in IoLoop early, so that it rebuilds its set of descriptors. The eight bytes match
// what IoLoop reads back.
void NetSession::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Needs lock_ held. An overfull peer is only marked dead here, because callers such as Broadcast
// are walking connections_; IoLoop removes it later.
void NetSession::QueueFrame(Connection& c, const NetFrameData& f) {
    if (c.dead) return;
    const std::vector<uint8_t> bytes = EncodeFrame(f);
    if (c.out.size() - c.outStart + bytes.size() > config_.MaxPendingBytes) {
        // A peer that takes nothing in is as good as gone.
        c.dead = true;
        return;
    }
    c.out.insert(c.out.end(), bytes.begin(), bytes.end());
    // The running poll may have been set up without POLLOUT for this connection, and without the
    // wake the frame could wait out the poll's timeout.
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

// Call without lock_ held: IoLoop takes it in every round, so the join would never return.
void NetSession::StopIoThread() {
    closing_ = true;
    Wake();
    if (io_.joinable()) io_.join();
}

// Each round builds the poll set under lock_, polls without it so that other threads can queue
// frames, then handles the results under lock_ again. The pointers in polled survive the gap
// because connections_ holds its elements by unique_ptr, and Close clears it only after this
// thread has ended.
void NetSession::IoLoop() {
    uint64_t closeDeadline = 0;
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (closing_) {
                // Set once, in the first round that sees closing_. The goodbyes queued by Close
                // get this long to go out; dead connections are not waited for.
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
                // While closing nothing is read, so asking for POLLIN would make poll return at
                // once, over and over, for input that stays in the socket.
                short events = closing_ ? 0 : POLLIN;
                if (c->out.size() > c->outStart) events |= POLLOUT;
                fds.push_back(pollfd{c->fd, events, 0});
                polled.push_back(c.get());
            }
        }
        // A quarter of the keep-alive time, held between 10 and 100 ms: 200 gives 50, 2000 gives
        // 100, 20 gives 10. The limit makes KeepAlive and the closing deadline run even when no
        // socket stirs.
        poll(fds.data(), fds.size(), int(std::max<uint32_t>(10, std::min<uint32_t>(100, config_.KeepAliveMs / 4))));
        std::lock_guard<std::mutex> guard(lock_);
        uint64_t drained = 0;
        // Ends when read finds nothing more, which needs wakeFd_ to be non-blocking; otherwise the
        // thread would stop here with lock_ held.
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
            // Another thread's QueueFrame may have marked it dead while poll ran without the lock.
            if (c.dead) continue;
            if (revents & POLLOUT) WriteConnection(c);
            // poll reports POLLHUP and POLLERR unasked. Reading turns them into recv's end or
            // error, after any bytes that still wait.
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
                // A joined machine's connection leads to the host, so its end is the end of the
                // session.
                LoseSession();
                break;
            }
            DropConnection(c, c.broke);
            // The erase moves the next connection to index i, so i stays.
            connections_.erase(connections_.begin() + std::ptrdiff_t(i));
        }
    }
}

// outStart marks how far the socket has taken the buffer. With 1000 bytes queued and 600 taken it
// stands at 600, and the next POLLOUT goes on from there; at 1000 both are reset.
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
        // Tested before Append, since afterwards Pending is no longer zero. It starts the clock
        // that KeepAlive holds against FrameTimeoutMs.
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
        // The handler may have ended the session, and the frames behind this one then have nowhere
        // to go.
        if (!open_ || lost_) return;
    }
    // The next frame's time runs from the end of the last one.
    if (c.in.Pending() == 0)
        c.frameSince = 0;
    else if (taken)
        c.frameSince = NowMs();
    // Next returns false both for an unfinished frame and for an impossible length; only the
    // second breaks the connection.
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
        // Nothing to do: ReadConnection renewed lastHeard when the bytes came in.
        case NetFrame::Pong: return true;
        case NetFrame::Bye: c.dead = true; return true;
        default: return false;
    }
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
        // Unsent bytes already serve as a sign of life, so a ping is queued only on an idle, empty
        // connection.
        if (now - c->lastSent >= config_.KeepAliveMs && c->out.size() == c->outStart) {
            QueueFrame(*c, ping);
            c->lastSent = now;
        }
    }
}

}  // namespace Platform
