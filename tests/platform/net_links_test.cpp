// Machines of a session on poor links and in processes of their own: a relay that delays
// everything and cuts it into small pieces, discovery datagrams lost on the way, and a host with
// two clients as three processes exchanging ordered broadcasts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "common/eventually.h"
#include "platform/net_session.h"
#include "platform/net_sockets.h"
#include "platform/net_wire.h"

using namespace Platform;

namespace {

const NetGuid kApp = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr uint32_t kLoopback = 0x7F000001;
using Clock = std::chrono::steady_clock;

// Port 0 lets the system choose a free discovery port, so tests can run side by side; callers then
// have to ask BoundDiscoveryPort for the real one. The search window of 1500 ms has to leave time
// for repeated probes.
NetConfig TestConfig() {
    NetConfig c;
    c.BindAddress = kLoopback;
    c.DiscoveryPort = 0;
    c.EnumWindowMs = 1500;
    c.KeepAliveMs = 100;
    c.DeadPeerMs = 5000;
    return c;
}

using TestSupport::Eventually;


// A slow link in front of a host: TCP bytes go through after a delay, a few at a time, and the
// first discovery probes are lost.
class SlowLink {
public:
    // Both sockets are bound, and the TCP one listens, before the thread starts. The ports can
    // therefore be asked for as soon as the constructor returns, and an early connection waits in
    // the backlog.
    SlowLink(uint16_t tcpPort, uint16_t udpPort, int delayMs, int lostProbes)
        : tcpTarget_(tcpPort), udpTarget_(udpPort), delay_(delayMs), lostProbes_(lostProbes) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Platform::NetSockets::AddressOf(kLoopback, 0);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 4);
        udp_ = socket(AF_INET, SOCK_DGRAM, 0);
        bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        thread_ = std::thread([this] { Run(); });
    }
    // The thread must end before the descriptors are closed, because Run still polls and reads
    // them.
    ~SlowLink() {
        stop_ = true;
        thread_.join();
        for (int fd : {listen_, udp_, client_, server_, udpServer_})
            if (fd >= 0) close(fd);
    }
    // The system picked the port at bind, so it has to be read back from the socket.
    uint16_t TcpPort() const { return Platform::NetSockets::BoundPort(listen_); }
    uint16_t UdpPort() const { return Platform::NetSockets::BoundPort(udp_); }

private:
    // Up to three bytes and the earliest moment they may be passed on.
    struct Chunk {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    // Takes what has arrived without waiting, cuts it into pieces of three bytes and sends those
    // whose time has come. Ten bytes read at once become pieces of 3, 3, 3 and 1, all due after
    // the same delay. As the delay is constant, the queue is ordered by due time and looking at
    // its front is enough.
    void Forward(int from, int to, std::deque<Chunk>& queue, bool& open) {
        uint8_t b[4096];
        const ssize_t n = recv(from, b, sizeof b, MSG_DONTWAIT);
        // Zero means the sender closed its side. With nothing waiting, recv gives -1, which queues
        // nothing and leaves the direction open.
        if (n == 0) open = false;
        for (ssize_t i = 0; i < n; i += 3)
            queue.push_back({Clock::now() + std::chrono::milliseconds(delay_),
                             std::vector<uint8_t>(b + i, b + std::min<ssize_t>(n, i + 3))});
        while (!queue.empty() && queue.front().due <= Clock::now()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the whole test program.
            send(to, queue.front().bytes.data(), queue.front().bytes.size(), MSG_NOSIGNAL);
            queue.pop_front();
        }
    }
    // One thread serves both protocols. TCP goes through two queues, one for each direction, while
    // datagrams pass at once or are lost.
    void Run() {
        std::deque<Chunk> up, down;
        bool upOpen = true, downOpen = true;
        sockaddr_in prober{};
        socklen_t proberSize = sizeof prober;
        while (!stop_) {
            std::vector<pollfd> fds = {{listen_, POLLIN, 0}, {udp_, POLLIN, 0}};
            if (udpServer_ >= 0) fds.push_back({udpServer_, POLLIN, 0});
            if (client_ >= 0) fds.push_back({client_, POLLIN, 0});
            if (server_ >= 0) fds.push_back({server_, POLLIN, 0});
            // The 2 ms limit matters even on a quiet link: no descriptor becomes ready when a
            // queued piece falls due, and stop_ has to be noticed too.
            poll(fds.data(), fds.size(), 2);
            if (fds[0].revents & POLLIN) {
                client_ = accept(listen_, nullptr, nullptr);
                server_ = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a = Platform::NetSockets::AddressOf(kLoopback, tcpTarget_);
                connect(server_, reinterpret_cast<sockaddr*>(&a), sizeof a);
            }
            uint8_t d[1024];
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recvfrom(udp_, d, sizeof d, 0, reinterpret_cast<sockaddr*>(&prober), &proberSize);
                // With lostProbes_ at 2 the first two datagrams see 2 and 1 and are dropped; the
                // third sees 0 and passes, as do the later ones with negative values.
                if (n > 0 && lostProbes_-- <= 0) {
                    // A socket of its own faces the host, so the host's answers come back here and
                    // can be told from new probes.
                    if (udpServer_ < 0) udpServer_ = socket(AF_INET, SOCK_DGRAM, 0);
                    sockaddr_in a = Platform::NetSockets::AddressOf(kLoopback, udpTarget_);
                    sendto(udpServer_, d, size_t(n), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
                }
            }
            // Answers leave through udp_, so to the prober they come from the port it wrote to.
            if (udpServer_ >= 0) {
                const ssize_t n = recv(udpServer_, d, sizeof d, MSG_DONTWAIT);
                if (n > 0) sendto(udp_, d, size_t(n), 0, reinterpret_cast<sockaddr*>(&prober), proberSize);
            }
            if (client_ >= 0 && upOpen) Forward(client_, server_, up, upOpen);
            if (server_ >= 0 && downOpen) Forward(server_, client_, down, downOpen);
        }
    }

    uint16_t tcpTarget_, udpTarget_;
    int delay_;
    int lostProbes_;
    // -1 marks a socket not opened yet; Run leaves it out of the poll and the destructor does not
    // close it.
    int listen_ = -1, udp_ = -1, client_ = -1, server_ = -1, udpServer_ = -1;
    // Atomic because the destructor sets it while the relay thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

NetSessionDesc Desc(const char* name) {
    NetSessionDesc d;
    d.Name = name;
    d.MaxPlayers = 8;
    d.User[0] = 100;
    return d;
}

// What a player has heard so far: each sender's numbered messages, and the 4-byte notes that
// say a machine has sent everything ("done") or has heard everything ("heard").
struct Heard {
    // Messages heard from each sender, which is also the number its next message must carry.
    std::map<uint32_t, int> counts;
    int done = 0;
    std::set<uint32_t> heardAll;  // the senders of "heard" notes
    // Once set it stays set, so a single break in the order fails the whole run.
    bool gap = false;
};

constexpr uint8_t kDoneNote = 0xD0;
constexpr uint8_t kHeardNote = 0xAC;

// Empties the queue of player me into the tally without waiting. Size tells the kinds apart: 4
// bytes are a note, and anything else must be a 68-byte message whose first four bytes hold its
// number. If 5 have come from a sender, the next must be number 5; a 4 (repeated) or a 6 (one
// lost) sets gap.
void Drain(NetSession& s, uint32_t me, Heard& h) {
    uint32_t from = 0;
    std::vector<uint8_t> m;
    while (s.Receive(me, from, m)) {
        // Messages from 0 belong to no player and are not counted.
        if (from == 0) continue;
        if (m.size() == 4) {
            if (m[0] == kDoneNote)
                ++h.done;
            else
                h.heardAll.insert(from);
            continue;
        }
        int& n = h.counts[from];
        if (m.size() != 68 || ReadLE32(m.data()) != uint32_t(n)) h.gap = true;
        ++n;
    }
}

// Listens until every other player's messages 0 .. expected - 1 have come, each sender's in
// order, and (when asked) the given number of "done" notes; false on a gap or time-out.
bool Listen(NetSession& s, uint32_t me, int expected, int doneWanted, Heard& h) {
    // The result is ignored on purpose, since the verdict is worked out afresh below, where a
    // failure can also print what was heard.
    Eventually([&] {
        Drain(s, me, h);
        // A gap cannot heal, so waiting out the 15 seconds would gain nothing.
        if (h.gap) return true;
        for (const NetPlayer& p : s.Players())
            if (p.ID != me && h.counts[p.ID] < expected) return false;
        return h.done >= doneWanted;
    }, 15000);
    // The wait needs at least the expected number, the verdict exactly that many: a message too
    // many is in order, and so no gap, but it still fails.
    bool whole = !h.gap && h.done >= doneWanted;
    for (const NetPlayer& p : s.Players())
        if (p.ID != me && h.counts[p.ID] != expected) whole = false;
    if (!whole) {
        fprintf(stderr, "player %u: gap %d, done notes %d, heard from", me, int(h.gap), h.done);
        for (const auto& [id, n] : h.counts) fprintf(stderr, " %u: %d", id, n);
        fprintf(stderr, "\n");
    }
    return whole;
}

// For callers that need no tally afterwards. Where OthersHaveHeardAll follows, the other form is
// needed, because notes already drained here would be lost with the local Heard.
bool Listen(NetSession& s, uint32_t me, int expected, int doneWanted = 0) {
    Heard h;
    return Listen(s, me, expected, doneWanted, h);
}

// Broadcasts four equal bytes, a size no numbered message has, so Drain cannot mix them up.
void Note(NetSession& s, uint32_t me, uint8_t kind) {
    const uint8_t note[4] = {kind, kind, kind, kind};
    s.Send(me, 0, note, sizeof note);
}

// A machine may leave only when the others have heard all it sent: what it has queued but not
// yet written would go with it. One that has left has heard all, since it waited too.
bool OthersHaveHeardAll(NetSession& s, uint32_t me, Heard& h) {
    // Call this only after Listen, with the same tally: the note claims that this machine has
    // heard everything, and h may already hold such notes from faster machines.
    Note(s, me, kHeardNote);
    return Eventually([&] {
        Drain(s, me, h);
        for (const NetPlayer& p : s.Players())
            if (p.ID != me && !h.heardAll.count(p.ID)) return false;
        return true;
    }, 15000);
}

}  // namespace

TEST(NetLinks, ASlowLinkThatLosesProbesStillJoinsAndKeepsTheOrder) {
    NetSession host(TestConfig(), kApp);
    host.Host(Desc("SLOW"));
    const uint32_t hp = host.CreatePlayer("host");
    // Each piece is held for 40 ms, and the first two discovery datagrams vanish.
    SlowLink link(host.GetSessionDesc().Port, host.BoundDiscoveryPort(), 40, 2);
    NetSession client(TestConfig(), kApp);
    std::vector<NetSessionDesc> found = client.EnumSessions(0, {{kLoopback, link.UdpPort()}});
    ASSERT_EQ(found.size(), 1u) << "probes are sent again when the first are lost";
    found[0].Port = link.TcpPort();  // through the slow link, not straight to the host
    client.Join(found[0]);
    const uint32_t cp = client.CreatePlayer("client");
    const uint8_t data[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    // Set ahead of the broadcasts, so that by the time the host has heard all 200 the data is
    // expected to be there, and it is read below without another wait.
    client.SetPlayerData(cp, data, sizeof data);
    // Each message is far longer than the relay's three-byte pieces, so every frame arrives in
    // fragments and has to be put together again.
    for (int i = 0; i < 200; ++i) {
        uint8_t m[68] = {};
        WriteLE32(m, uint32_t(i));
        client.Send(cp, 0, m, sizeof m);
        host.Send(hp, 0, m, sizeof m);
    }
    EXPECT_TRUE(Listen(host, hp, 200));
    EXPECT_TRUE(Listen(client, cp, 200));
    std::vector<uint8_t> seen;
    host.GetPlayerData(cp, seen);
    EXPECT_EQ(seen, std::vector<uint8_t>(data, data + 8));
}

// A host that answers a new player and relays a message to it in one write: the joining machine
// reads both at once, while CreatePlayer has not yet returned, and must keep the message.
TEST(NetLinks, AMessageRightBehindThePlayersCreationReachesIt) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t n = sizeof a;
    // The address was bound with port 0; this reads back the port the system chose, which the
    // client is then told to join.
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    NetSessionDesc desc = Desc("FAKE");
    desc.Application = kApp;
    desc.Instance = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    desc.Address = kLoopback;
    desc.Port = ntohs(a.sin_port);

    // A scripted host built from raw frames, since a real NetSession would not let the test decide
    // what shares one write. It answers Hello, then CreatePlayer, and then waits for the client to
    // leave.
    std::thread host([&] {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        NetFrameSplitter in;
        // Returns the next frame of the wanted kind and discards others on the way; false when the
        // connection ends. Frames already gathered are used up before recv, because one read can
        // hold several frames or part of one.
        auto next = [&](NetFrame kind, NetFrameData& f) {
            std::vector<uint8_t> body;
            for (;;) {
                while (in.Next(body))
                    if (DecodeFrameBody(body.data(), body.size(), f) && f.Kind == kind) return true;
                uint8_t buffer[4096];
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) return false;
                in.Append(buffer, size_t(got));
            }
        };
        NetFrameData f;
        if (next(NetFrame::Hello, f)) {
            NetFrameData welcome;
            welcome.Kind = NetFrame::Welcome;
            welcome.Session = desc;
            welcome.Session.CurrentPlayers = 1;
            // The host is listed as player 1, the sender of the message that follows.
            welcome.Players.push_back(NetPlayerRecord{1, true, "host", {}});
            const std::vector<uint8_t> w = EncodeFrame(welcome);
            send(fd, w.data(), w.size(), MSG_NOSIGNAL);
        }
        if (next(NetFrame::CreatePlayer, f)) {
            NetFrameData created;
            created.Kind = NetFrame::PlayerCreated;
            // The answer repeats the request number it was asked with.
            created.Request = f.Request;
            created.Player = 2;
            NetFrameData message;
            message.Kind = NetFrame::Message;
            message.From = 1;
            message.To = 0;
            message.Data.assign(68, 0);
            // Both frames go into one buffer and one send, so that the message is right behind the
            // answer when the client reads.
            std::vector<uint8_t> both = EncodeFrame(created);
            const std::vector<uint8_t> m = EncodeFrame(message);
            both.insert(both.end(), m.begin(), m.end());
            send(fd, both.data(), both.size(), MSG_NOSIGNAL);
        }
        next(NetFrame::Bye, f);  // until the client leaves
        close(fd);
    });
    {
        // The inner scope ends the client before host.join(). The scripted host waits for Bye or a
        // closed connection, so joining first would wait forever.
        NetSession client(TestConfig(), kApp);
        client.Join(desc);
        const uint32_t me = client.CreatePlayer("client");
        EXPECT_EQ(me, 2u);
        bool heard = false;
        Eventually([&] {
            uint32_t from = 0;
            std::vector<uint8_t> m;
            while (client.Receive(me, from, m)) heard |= from == 1 && m.size() == 68;
            return heard;
        }, 3000);
        EXPECT_TRUE(heard);
    }
    host.join();
    close(listener);
}

// Three processes: this one hosts, two children join, everyone broadcasts 300 messages and each
// hears the others' in order. A child reports by its exit status; none may outlive its time.
TEST(NetLinks, ThreeMachinesAsProcessesHearEachOtherInOrder) {
    constexpr int kMessages = 300;
    // One pipe for each child carries the discovery port, which is not known until the parent
    // hosts, after the forks.
    int portPipe[2][2];
    for (auto& p : portPipe) ASSERT_EQ(pipe(p), 0);
    pid_t children[2] = {};
    // The children are made before this process starts any thread of its own.
    for (int c = 0; c < 2; ++c) {
        // fork copies only the calling thread, so a lock held by another thread at that moment
        // would stay locked in the child.
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // A child that hangs is ended by SIGALRM after 30 seconds, even if its parent is gone.
            alarm(30);
            uint16_t port = 0;
            // Blocks until the parent has written the port, which also keeps the child from
            // searching before there is a session.
            if (read(portPipe[c][0], &port, sizeof port) != sizeof port) _exit(10);
            NetSession s(TestConfig(), kApp);
            const std::vector<NetSessionDesc> found = s.EnumSessions(0, {{kLoopback, port}});
            if (found.size() != 1) _exit(11);
            s.Join(found[0]);
            const uint32_t me = s.CreatePlayer("child " + std::to_string(c));
            // Nobody sends before all three are present, so no broadcast can miss a late joiner.
            if (!Eventually([&] { return s.Players().size() == 3; }, 10000)) _exit(12);
            for (int i = 0; i < kMessages; ++i) {
                uint8_t m[68] = {};
                WriteLE32(m, uint32_t(i));
                s.Send(me, 0, m, sizeof m);
            }
            // Sent after the numbered messages, so in an ordered stream it arrives behind them.
            Note(s, me, kDoneNote);
            Heard h;
            // Two notes are wanted, one from each of the other machines.
            const bool heardAll = Listen(s, me, kMessages, 2, h);
            const bool othersHeardAll = OthersHaveHeardAll(s, me, h);
            s.Close();
            // _exit skips the exit handlers and buffered output copied from the parent. Status 13
            // means this child missed something, 14 that the others did not confirm in time; 10 to
            // 12 come from the steps before.
            _exit(heardAll ? (othersHeardAll ? 0 : 14) : 13);
        }
    }
    NetSession host(TestConfig(), kApp);
    host.Host(Desc("PROC"));
    const uint32_t hp = host.CreatePlayer("host");
    const uint16_t port = host.BoundDiscoveryPort();
    // Written only now that the host is up and its discovery port is bound.
    for (auto& p : portPipe) ASSERT_EQ(write(p[1], &port, sizeof port), ssize_t(sizeof port));
    ASSERT_TRUE(Eventually([&] { return host.Players().size() == 3; }, 10000));
    for (int i = 0; i < kMessages; ++i) {
        uint8_t m[68] = {};
        WriteLE32(m, uint32_t(i));
        host.Send(hp, 0, m, sizeof m);
    }
    Note(host, hp, kDoneNote);
    Heard h;
    EXPECT_TRUE(Listen(host, hp, kMessages, 2, h));
    // The host waits as well, since leaving early could take its unsent messages along.
    EXPECT_TRUE(OthersHaveHeardAll(host, hp, h));
    for (pid_t child : children) {
        int status = -1;
        // Polls with WNOHANG, so a stuck child cannot block the test itself.
        const bool ended = Eventually([&] { return waitpid(child, &status, WNOHANG) == child; }, 30000);
        // After the kill a blocking waitpid collects the child, so that no zombie is left behind.
        if (!ended) kill(child, SIGKILL), waitpid(child, &status, 0);
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "child status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
}
