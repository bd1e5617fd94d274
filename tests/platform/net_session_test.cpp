// The network session on loopback: frames and discovery datagrams read back as written and
// refuse anything else; three machines in one process find, join and talk to each other with
// the guarantees the game relies on (in order per sender, broadcasts not echoed, data notices to
// everyone, losses announced); hostile peers that send garbage, lie about their sender, flood or
// fall silent are dropped while the others play on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "common/eventually.h"
#include "platform/net_results.h"
#include "platform/net_session.h"
#include "platform/net_wire.h"

using namespace Platform;

namespace {

const NetGuid kApp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint32_t kLoopback = 0x7F000001;

NetConfig TestConfig() {
    NetConfig c;
    c.BindAddress = kLoopback;
    c.DiscoveryPort = 0;
    c.EnumWindowMs = 300;
    c.ConnectTimeoutMs = 10000;
    c.KeepAliveMs = 100;
    c.DeadPeerMs = 5000;
    return c;
}

// Waits for a condition, long enough for a machine under load; only a failure waits it out.
using TestSupport::Eventually;

struct Received {
    uint32_t from = 0;
    std::vector<uint8_t> bytes;
    uint32_t Word(int i) const { return bytes.size() >= size_t(4 * i + 4) ? ReadLE32(bytes.data() + 4 * i) : 0; }
};

// The next message for a player, waiting a bounded time.
bool Next(NetSession& s, uint32_t to, Received& out, int ms = 20000) {
    return Eventually([&] { return s.Receive(to, out.from, out.bytes); }, ms);
}

// The next system message of a type, skipping the others.
bool NextSystem(NetSession& s, uint32_t to, uint32_t type, Received& out) {
    return Eventually([&] {
        while (s.Receive(to, out.from, out.bytes))
            if (out.from == 0 && out.Word(0) == type) return true;
        return false;
    });
}

void Drain(NetSession& s, uint32_t to) {
    Received r;
    while (s.Receive(to, r.from, r.bytes)) {
    }
}

NetSessionDesc HostDesc(const char* name, uint32_t max = 8) {
    NetSessionDesc d;
    d.Name = name;
    d.MaxPlayers = max;
    d.Flags = kNetSessionKeepAlive;
    d.User[0] = 100;
    d.User[1] = 7;
    d.User[2] = 3;
    return d;
}

// A raw TCP peer that speaks whatever a test makes it speak.
class RawPeer {
public:
    explicit RawPeer(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        a.sin_port = htons(port);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval t{0, 200000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~RawPeer() { close(fd_); }
    bool Connected() const { return connected_; }
    void Write(const std::vector<uint8_t>& bytes) { [[maybe_unused]] auto n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Hello(const NetGuid& instance) {
        NetFrameData f;
        f.Kind = NetFrame::Hello;
        f.Magic = kNetHelloMagic;
        f.Version = kNetProtocolVersion;
        f.Application = kApp;
        f.Instance = instance;
        Write(EncodeFrame(f));
    }
    // Whether the host has closed the connection by now (reading what it sent meanwhile).
    bool Gone() {
        uint8_t b[4096];
        for (;;) {
            const ssize_t n = recv(fd_, b, sizeof b, MSG_DONTWAIT);
            if (n > 0) continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    // True once the host has closed the connection (within two seconds).
    bool Closed() {
        return Eventually([&] {
            uint8_t b[4096];
            const ssize_t n = recv(fd_, b, sizeof b, 0);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }, 3000);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// A host with two clients joined through discovery, each with one player.
class ThreeMachines : public ::testing::Test {
protected:
    void SetUp() override {
        host.Host(HostDesc("HOST"));
        hp = host.CreatePlayer("host player");
        const NetEndpoint target{kLoopback, host.BoundDiscoveryPort()};
        for (NetSession* c : {&a, &b}) {
            const std::vector<NetSessionDesc> found = c->EnumSessions(0, {target});
            ASSERT_EQ(found.size(), 1u);
            c->Join(found[0]);
        }
        ap = a.CreatePlayer("a player");
        bp = b.CreatePlayer("b player");
        ASSERT_TRUE(Eventually([&] { return a.Players().size() == 3 && b.Players().size() == 3; }));
        for (auto [s, id] : {std::pair{&host, hp}, std::pair{&a, ap}, std::pair{&b, bp}}) Drain(*s, id);
    }

    NetSession host{TestConfig(), kApp}, a{TestConfig(), kApp}, b{TestConfig(), kApp};
    uint32_t hp = 0, ap = 0, bp = 0;
};

}  // namespace

TEST(NetWire, FramesReadBackAsWrittenAndRefuseAnythingCutOrExtended) {
    NetFrameData welcome;
    welcome.Kind = NetFrame::Welcome;
    welcome.Session = HostDesc("Stôl");
    welcome.Players = {{5, true, "host", {1, 0, 0, 0, 1, 0, 0, 0}}, {9, false, "guest", {}}};
    NetFrameData message;
    message.Kind = NetFrame::Message;
    message.From = 5;
    message.To = 0;
    message.Data.assign(68, 0xAB);
    NetFrameData created;
    created.Kind = NetFrame::PlayerCreated;
    created.Request = 3;
    created.Player = 77;
    for (const NetFrameData* f : {&welcome, &message, &created}) {
        const std::vector<uint8_t> bytes = EncodeFrame(*f);
        ASSERT_EQ(ReadLE32(bytes.data()), bytes.size() - 4);
        NetFrameData back;
        ASSERT_TRUE(DecodeFrameBody(bytes.data() + 4, bytes.size() - 4, back));
        EXPECT_EQ(back.Kind, f->Kind);
        EXPECT_EQ(EncodeFrame(back), bytes);
        EXPECT_FALSE(DecodeFrameBody(bytes.data() + 4, bytes.size() - 5, back)) << "cut short";
        std::vector<uint8_t> longer(bytes.begin() + 4, bytes.end());
        longer.push_back(0);
        EXPECT_FALSE(DecodeFrameBody(longer.data(), longer.size(), back)) << "a byte too many";
    }
    // Kinds outside the protocol, a message over the limit and a name holding a NUL.
    const uint8_t unknownKind[] = {99, 0};
    NetFrameData back;
    EXPECT_FALSE(DecodeFrameBody(unknownKind, sizeof unknownKind, back));
    message.Data.assign(kNetMaxMessage + 1, 0);
    std::vector<uint8_t> big = EncodeFrame(message);
    EXPECT_FALSE(DecodeFrameBody(big.data() + 4, big.size() - 4, back));
    NetFrameData named;
    named.Kind = NetFrame::CreatePlayer;
    named.Name = std::string("a\0b", 3);
    std::vector<uint8_t> nul = EncodeFrame(named);
    EXPECT_FALSE(DecodeFrameBody(nul.data() + 4, nul.size() - 4, back));
}

TEST(NetWire, TheSplitterTakesFramesInAnyPiecesAndBreaksOnABadLength) {
    NetFrameData ping;
    ping.Kind = NetFrame::Ping;
    NetFrameData data;
    data.Kind = NetFrame::PlayerData;
    data.Player = 4;
    data.Data = {1, 2, 3};
    std::vector<uint8_t> stream = EncodeFrame(ping);
    const std::vector<uint8_t> second = EncodeFrame(data);
    stream.insert(stream.end(), second.begin(), second.end());
    NetFrameSplitter splitter;
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<uint8_t> body;
    for (uint8_t byte : stream) {
        splitter.Append(&byte, 1);
        while (splitter.Next(body)) bodies.push_back(body);
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1], std::vector<uint8_t>(second.begin() + 4, second.end()));

    for (uint32_t length : {0u, 1u, kNetMaxFrameBody + 1, 0xFFFFFFFFu}) {
        NetFrameSplitter bad;
        uint8_t header[4];
        WriteLE32(header, length);
        bad.Append(header, 4);
        EXPECT_FALSE(bad.Next(body));
        EXPECT_TRUE(bad.Broken()) << length;
    }
}

TEST(NetWire, DiscoveryAnswersAreNeverLargerThanTheirQuestion) {
    NetProbe probe;
    probe.Application = kApp;
    probe.Nonce = 0x1234;
    const std::vector<uint8_t> question = EncodeProbe(probe);
    NetProbe read;
    ASSERT_TRUE(DecodeProbe(question.data(), question.size(), read));
    EXPECT_EQ(read.Nonce, 0x1234u);
    EXPECT_FALSE(DecodeProbe(question.data(), question.size() - 1, read)) << "a short probe is not answered";
    NetProbeReply reply;
    reply.Nonce = 9;
    reply.Session = HostDesc("");
    reply.Session.Name.assign(kNetMaxName, 'x');
    reply.Session.Password.assign(kNetMaxName, 'y');
    reply.Session.Port = 4000;
    const std::vector<uint8_t> answer = EncodeProbeReply(reply);
    EXPECT_LE(answer.size(), question.size());
    NetProbeReply back;
    ASSERT_TRUE(DecodeProbeReply(answer.data(), answer.size(), back));
    EXPECT_EQ(back.Session.Name, reply.Session.Name);
    EXPECT_TRUE(back.Session.Password.empty()) << "a password goes out to nobody";
    EXPECT_EQ(back.Session.Port, 4000);
    EXPECT_FALSE(DecodeProbeReply(question.data(), question.size(), back)) << "a probe is no answer";
}

TEST(NetWire, ResultCodesHaveTheirNames) {
    EXPECT_EQ(NetResultName(0), "DP_OK");
    EXPECT_EQ(NetResultName(DPERR_SESSIONLOST), "DPERR_SESSIONLOST");
    EXPECT_EQ(NetResultName(DPERR_NOMEMORY), "DPERR_OUTOFMEMORY");
    EXPECT_EQ(NetResultName(0xDEADBEEF), "0xDEADBEEF");
    EXPECT_EQ(NetResultName(0x0000ABCD), "0x0000ABCD");
}

TEST(NetEndpoints, AddressesAndPortsAreRead) {
    NetEndpoint e;
    ASSERT_TRUE(ParseNetEndpoint("127.0.0.2:4100", 9, e));
    EXPECT_EQ(e.Address, 0x7F000002u);
    EXPECT_EQ(e.Port, 4100);
    ASSERT_TRUE(ParseNetEndpoint("10.1.2.3", 9, e));
    EXPECT_EQ(e.Port, 9);
    for (const char* bad : {"", "host", "1.2.3.4:", "1.2.3.4:0", "1.2.3.4:70000", "1.2.3.4:12a"})
        EXPECT_FALSE(ParseNetEndpoint(bad, 9, e)) << bad;
}

TEST_F(ThreeMachines, EveryMachineSeesTheSamePlayersAndTheirData) {
    for (NetSession* s : {&host, &a, &b}) {
        const std::vector<NetPlayer> players = s->Players();
        ASSERT_EQ(players.size(), 3u);
        EXPECT_EQ(players[0].Name, "host player");
        EXPECT_TRUE(players[0].OnHost);
        EXPECT_EQ(players[1].ID, ap);
        EXPECT_EQ(players[2].ID, bp);
        EXPECT_EQ(s->GetSessionDesc().CurrentPlayers, 3u);
    }
    // A change of data is announced on every machine, the one that made it included, after
    // the data itself has arrived.
    const uint8_t side[8] = {2, 0, 0, 0, 1, 0, 0, 0};
    a.SetPlayerData(ap, side, sizeof side);
    for (auto [s, me] : {std::pair{&host, hp}, std::pair{&a, ap}, std::pair{&b, bp}}) {
        Received r;
        ASSERT_TRUE(NextSystem(*s, me, kNetSysSetPlayerData, r));
        EXPECT_EQ(r.Word(1), ap);
        std::vector<uint8_t> data;
        s->GetPlayerData(ap, data);
        EXPECT_EQ(data, std::vector<uint8_t>(side, side + 8));
    }
    std::vector<uint8_t> none;
    host.GetPlayerData(bp, none);
    EXPECT_TRUE(none.empty()) << "a player that has published nothing has no data, which is no error";
}

TEST_F(ThreeMachines, BroadcastsReachEveryoneButTheSenderInOrder) {
    constexpr int kCount = 1000;
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            uint8_t m[68] = {};
            WriteLE32(m, uint32_t(i));
            a.Send(ap, 0, m, sizeof m);
        }
    });
    // The host's own messages interleave with the relayed ones but keep their own order.
    for (int i = 0; i < 10; ++i) {
        uint8_t m[8] = {};
        WriteLE32(m, uint32_t(5000 + i));
        host.Send(hp, 0, m, sizeof m);
    }
    sender.join();
    for (auto [s, me] : {std::pair{&host, hp}, std::pair{&b, bp}}) {
        int fromA = 0, fromHost = 0;
        Received r;
        while ((fromA < kCount || (s != &host && fromHost < 10)) && Next(*s, me, r)) {
            ASSERT_NE(r.from, 0u) << "no system message expected";
            if (r.from == ap) {
                ASSERT_EQ(r.bytes.size(), 68u);
                EXPECT_EQ(r.Word(0), uint32_t(fromA++));
            } else {
                ASSERT_EQ(r.from, hp);
                EXPECT_EQ(r.Word(0), uint32_t(5000 + fromHost++));
            }
        }
        EXPECT_EQ(fromA, kCount);
    }
    // The sender hears the host's ten and nothing of its own.
    Received r;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Next(a, ap, r));
        EXPECT_EQ(r.from, hp);
    }
    EXPECT_FALSE(Next(a, ap, r, 100)) << "an echo from " << r.from;
    // A message to one player reaches only that player.
    const uint8_t hi[3] = {1, 2, 3};
    b.Send(bp, ap, hi, sizeof hi);
    ASSERT_TRUE(Next(a, ap, r));
    EXPECT_EQ(r.from, bp);
    EXPECT_FALSE(Next(host, hp, r, 100));
}

TEST_F(ThreeMachines, LeavingIsAnnouncedAndTheHostsEndLosesTheSession) {
    b.Close();
    for (auto [s, me] : {std::pair{&host, hp}, std::pair{&a, ap}}) {
        Received r;
        ASSERT_TRUE(NextSystem(*s, me, kNetSysDestroyPlayer, r));
        EXPECT_EQ(r.Word(1), bp);
        EXPECT_EQ(s->Players().size(), 2u);
    }
    host.Close();
    Received r;
    ASSERT_TRUE(NextSystem(a, ap, kNetSysSessionLost, r));
    // What a lost session is still asked to send goes nowhere, and says nothing.
    const uint8_t m[4] = {};
    EXPECT_NO_THROW(a.Send(ap, 0, m, sizeof m));
    EXPECT_THROW(a.CreatePlayer("again"), NetError);
}

TEST_F(ThreeMachines, AFullOrClosedSessionRefusesNewcomers) {
    // A machine gets one player, as the game gives it.
    try {
        b.CreatePlayer("second of b");
        FAIL() << "a machine took a second place";
    } catch (const NetError& e) {
        EXPECT_EQ(e.Code(), DPERR_CANTCREATEPLAYER);
    }
    // Five more machines fill the session's eight places; the ninth is refused, and so is
    // another player of the host.
    std::vector<std::unique_ptr<NetSession>> more;
    for (int i = 0; i < 5; ++i) {
        more.push_back(std::make_unique<NetSession>(TestConfig(), kApp));
        const auto found = more.back()->EnumSessions(0, {{kLoopback, host.BoundDiscoveryPort()}});
        ASSERT_EQ(found.size(), 1u);
        more.back()->Join(found[0]);
        more.back()->CreatePlayer("extra " + std::to_string(i));
    }
    ASSERT_TRUE(Eventually([&] { return host.Players().size() == 8; }));
    try {
        host.CreatePlayer("ninth");
        FAIL() << "the ninth player was let in";
    } catch (const NetError& e) {
        EXPECT_EQ(e.Code(), DPERR_CANTCREATEPLAYER);
    }
    NetSession late(TestConfig(), kApp);
    const std::vector<NetSessionDesc> found = late.EnumSessions(0, {{kLoopback, host.BoundDiscoveryPort()}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].CurrentPlayers, 8u);
    EXPECT_THROW(late.Join(found[0]), NetError);
    more.clear();
    ASSERT_TRUE(Eventually([&] { return host.Players().size() == 3; }));

    // Closed to newcomers: the flag reaches the listed description and the join is refused.
    NetSessionDesc d = host.GetSessionDesc();
    d.Flags |= kNetSessionJoinDisabled;
    host.SetSessionDesc(d);
    ASSERT_TRUE(Eventually([&] { return (a.GetSessionDesc().Flags & kNetSessionJoinDisabled) != 0; }));
    const std::vector<NetSessionDesc> again = late.EnumSessions(0, {{kLoopback, host.BoundDiscoveryPort()}});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].Flags & kNetSessionJoinDisabled);
    try {
        late.Join(again[0]);
        FAIL();
    } catch (const NetError& e) {
        EXPECT_EQ(e.Code(), DPERR_NONEWPLAYERS);
    }
}

TEST_F(ThreeMachines, HostilePeersAreDroppedAndTheOthersPlayOn) {
    const NetGuid instance = host.GetSessionDesc().Instance;
    struct Case {
        const char* what;
        std::function<void(RawPeer&)> act;
    };
    const Case cases[] = {
        {"garbage", [](RawPeer& p) { p.Write(std::vector<uint8_t>(300, 0xEE)); }},
        {"an oversized frame", [](RawPeer& p) { p.Write({0xFF, 0xFF, 0x00, 0x00, 1, 0}); }},
        {"a frame before the greeting", [](RawPeer& p) {
             NetFrameData f;
             f.Kind = NetFrame::Ping;
             p.Write(EncodeFrame(f));
         }},
        {"a wrong session", [](RawPeer& p) { p.Hello(NetGuid{}); }},
        {"a message in another player's name", [&](RawPeer& p) {
             p.Hello(instance);
             NetFrameData f;
             f.Kind = NetFrame::Message;
             f.From = ap;
             f.Data.assign(68, 1);
             p.Write(EncodeFrame(f));
         }},
        {"another machine's player data", [&](RawPeer& p) {
             p.Hello(instance);
             NetFrameData f;
             f.Kind = NetFrame::SetPlayerData;
             f.Player = hp;
             f.Data.assign(8, 9);
             p.Write(EncodeFrame(f));
         }},
        {"a frame cut short", [&](RawPeer& p) {
             p.Hello(instance);
             p.Write({5, 0, 0, 0, uint8_t(NetFrame::DestroyPlayer), 0, 0, 1, 2});
         }},
    };
    for (const Case& c : cases) {
        const int before = host.DroppedPeers();
        RawPeer peer(host.GetSessionDesc().Port);
        ASSERT_TRUE(peer.Connected());
        c.act(peer);
        EXPECT_TRUE(peer.Closed()) << c.what;
        EXPECT_TRUE(Eventually([&] { return host.DroppedPeers() == before + 1; })) << c.what;
    }
    // Nobody else noticed anything: the three players are there and still talk.
    EXPECT_EQ(host.Players().size(), 3u);
    const uint8_t m[68] = {7};
    a.Send(ap, 0, m, sizeof m);
    Received r;
    ASSERT_TRUE(Next(b, bp, r));
    EXPECT_EQ(r.from, ap);
}

TEST(NetSessionPeers, AFloodingPeerIsDroppedAndItsPlayerAnnouncedGone) {
    // A client whose messages pile up unread on the host beyond the queue's bound.
    NetConfig small = TestConfig();
    small.MaxQueuedMessages = 50;
    NetSession smallHost(small, kApp);
    smallHost.Host(HostDesc("SMALL"));
    const uint32_t h = smallHost.CreatePlayer("h");
    NetSession flooder(TestConfig(), kApp), quiet(TestConfig(), kApp);
    for (NetSession* s : {&flooder, &quiet}) {
        const auto found = s->EnumSessions(0, {{kLoopback, smallHost.BoundDiscoveryPort()}});
        ASSERT_EQ(found.size(), 1u);
        s->Join(found[0]);
    }
    const uint32_t f = flooder.CreatePlayer("f");
    const uint32_t q = quiet.CreatePlayer("q");
    ASSERT_TRUE(Eventually([&] { return smallHost.Players().size() == 3; }));
    const uint8_t m[68] = {};
    for (int i = 0; i < 200; ++i) flooder.Send(f, h, m, sizeof m);
    ASSERT_TRUE(Eventually([&] { return smallHost.DroppedPeers() == 1; }));
    Received r;
    ASSERT_TRUE(NextSystem(quiet, q, kNetSysDestroyPlayer, r));
    EXPECT_EQ(r.Word(1), f);
    ASSERT_TRUE(NextSystem(flooder, f, kNetSysSessionLost, r));
}

// Reaching the host's port is not enough to keep others out: connections still greeting hold no
// place, a frame begun and never finished drops its connection however often a byte of it comes,
// and that frees the machine's place.
TEST(NetSessionPeers, NobodyWhoReachesThePortKeepsOthersOut) {
    NetConfig config = TestConfig();
    config.FrameTimeoutMs = 500;
    NetSession smallHost(config, kApp);
    smallHost.Host(HostDesc("SMALL", 3));
    smallHost.CreatePlayer("h");
    const NetSessionDesc desc = smallHost.GetSessionDesc();
    auto join = [&](NetSession& s) {
        const auto found = s.EnumSessions(0, {{kLoopback, smallHost.BoundDiscoveryPort()}});
        if (found.size() != 1) return false;
        s.Join(found[0]);
        s.CreatePlayer("guest");
        return true;
    };
    std::vector<std::unique_ptr<RawPeer>> mute;
    for (int i = 0; i < 20; ++i) mute.push_back(std::make_unique<RawPeer>(desc.Port));
    NetSession first(TestConfig(), kApp);
    ASSERT_NO_THROW(ASSERT_TRUE(join(first))) << "twenty connections that never greet";

    // The last place: a machine that greets and then sends its first frame a byte at a time.
    RawPeer trickler(desc.Port);
    trickler.Hello(desc.Instance);
    NetFrameData frame;
    frame.Kind = NetFrame::Message;
    frame.Data.assign(400, 1);
    const std::vector<uint8_t> bytes = EncodeFrame(frame);
    bool gone = false;
    for (size_t i = 0; i < bytes.size() - 1 && !gone; ++i) {
        trickler.Write({bytes[i]});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gone = trickler.Gone();
        if (i * 100 > 10000) break;
    }
    EXPECT_TRUE(gone) << "the unfinished frame held its connection";
    NetSession second(TestConfig(), kApp);
    ASSERT_TRUE(Eventually([&] { return smallHost.Players().size() == 2 && smallHost.GetSessionDesc().CurrentPlayers == 2; }));
    EXPECT_NO_THROW(EXPECT_TRUE(join(second))) << "the trickler's place is free again";
    EXPECT_EQ(smallHost.Players().size(), 3u);
}

// However long the players' names and however large their data, every frame stays within the
// wire's limit: a newcomer still joins a session whose players would not fit in one welcome, and
// learns every player with its name and data.
TEST(NetSessionPeers, ASessionOfLongNamesAndLargeDataCanBeJoined) {
    NetSession bigHost(TestConfig(), kApp);
    bigHost.Host(HostDesc(std::string(kNetMaxName, 'H').c_str()));
    std::vector<uint32_t> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(bigHost.CreatePlayer(std::string(kNetMaxName - 1, char('a' + i)) + char('0' + i)));
        const std::vector<uint8_t> data(kNetMaxPlayerData, uint8_t(i + 1));
        bigHost.SetPlayerData(ids.back(), data.data(), data.size());
    }
    for (int joiner = 0; joiner < 2; ++joiner) {
        NetSession guest(TestConfig(), kApp);
        const auto found = guest.EnumSessions(0, {{kLoopback, bigHost.BoundDiscoveryPort()}});
        ASSERT_EQ(found.size(), 1u);
        ASSERT_NO_THROW(guest.Join(found[0])) << joiner;
        const uint32_t me = guest.CreatePlayer(std::string(kNetMaxName, 'g'));
        // Everything the host sent before its answer to the new player has come.
        const std::vector<NetPlayer> players = guest.Players();
        ASSERT_EQ(players.size(), 7u) << joiner;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(players[size_t(i)].ID, ids[size_t(i)]);
            EXPECT_EQ(players[size_t(i)].Name.size(), kNetMaxName);
            EXPECT_EQ(players[size_t(i)].Data, std::vector<uint8_t>(kNetMaxPlayerData, uint8_t(i + 1))) << i;
        }
        EXPECT_EQ(players[6].ID, me);
        guest.Close();
        ASSERT_TRUE(Eventually([&] { return bigHost.Players().size() == 6; }));
    }
    EXPECT_EQ(bigHost.DroppedPeers(), 0);
}

TEST(NetSessionPeers, APeerThatFallsSilentIsDropped) {
    NetConfig quick = TestConfig();
    quick.DeadPeerMs = 300;
    quick.ConnectTimeoutMs = 300;
    NetSession quickHost(quick, kApp);
    quickHost.Host(HostDesc("QUICK"));
    const uint32_t h = quickHost.CreatePlayer("h");
    // One never greets, one greets and then says nothing more.
    RawPeer mute(quickHost.GetSessionDesc().Port), silent(quickHost.GetSessionDesc().Port);
    silent.Hello(quickHost.GetSessionDesc().Instance);
    EXPECT_TRUE(mute.Closed());
    EXPECT_TRUE(silent.Closed());
    EXPECT_EQ(quickHost.Players().size(), 1u);
    EXPECT_EQ(quickHost.Players()[0].ID, h);
}

TEST(NetDiscovery, OnlyTheGamesSessionsAnswerAndNoneWithoutAHost) {
    NetSession host(TestConfig(), kApp);
    host.Host(HostDesc("ONE"));
    const NetGuid other = {9};
    NetSession stranger(TestConfig(), other);
    EXPECT_TRUE(stranger.EnumSessions(0, {{kLoopback, host.BoundDiscoveryPort()}}).empty());
    NetSession finder(TestConfig(), kApp);
    const auto found = finder.EnumSessions(0, {{kLoopback, host.BoundDiscoveryPort()}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, "ONE");
    EXPECT_EQ(found[0].User[0], 100u);
    EXPECT_EQ(found[0].Address, kLoopback);
    host.Close();
    EXPECT_TRUE(finder.EnumSessions(0, {{kLoopback, found[0].Port}}).empty());
    // A cancelled enumeration ends at once.
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finder.CancelEnumeration();
    });
    const auto start = std::chrono::steady_clock::now();
    finder.EnumSessions(5000, {{kLoopback, 9}});
    cancel.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// Tests may reach this machine only: a broadcast, a probe, a join or a host beyond 127.0.0.0/8
// ends the test program instead of leaving the machine.
TEST(NetDiscovery, TheTestEnvironmentRefusesEveryAddressBeyondThisMachine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv("THORNVALE_NET_LOOPBACK_ONLY"), nullptr);
    const char* refused = "only this machine \\(127.0.0.0/8\\) may be reached";
    NetConfig config = TestConfig();
    EXPECT_DEATH(NetSession(config, kApp).EnumSessions(50), refused) << "no target: the local broadcast";
    EXPECT_DEATH(NetSession(config, kApp).EnumSessions(50, {{0x0A000001, 9}}), refused);
    NetSessionDesc far = HostDesc("FAR");
    far.Address = 0xC0A80001;
    far.Port = 9;
    EXPECT_DEATH(NetSession(config, kApp).Join(far), refused);
    NetConfig anywhere = TestConfig();
    anywhere.BindAddress = 0;
    EXPECT_DEATH(NetSession(anywhere, kApp).Host(HostDesc("ANY")), refused) << "listening on every address";
    // Loopback beyond 127.0.0.1 is still this machine.
    EXPECT_TRUE(NetSession(config, kApp).EnumSessions(30, {{0x7F000002, 9}}).empty());
}
