// The network pages of the main menu on the sample data, headless, against other machines on
// loopback that the test plays itself through their own network frameworks: the connection page
// (IPX not installed), the session browser and joining the selected session, hosting, and the
// lobby's start rule with the player slots it gives the game. Pictures of the pages go to
// build/frontend-shots.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/list_box.h"
#include "frontend/dp_framework.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "support/menu_fixture.h"
#include "widgets/sprite_button.h"

using namespace Main;
using DPFrame::TDPFramework;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int32_t kNetworkMap = 2, kStandAloneMap = 1;  // the sample scenarios' IDs

// Settings shared by the menu and each Peer. Discovery port 0 lets every framework in this one
// process get a port of its own, which the others then ask for through BoundDiscoveryPort. The
// short enumeration window keeps the waits in the tests brief.
Platform::NetConfig Loopback() {
    Platform::NetConfig c;
    c.BindAddress = kLoopback;
    c.DiscoveryPort = 0;
    c.EnumWindowMs = 200;
    c.KeepAliveMs = 100;
    return c;
}

// Encodes a lobby record as a player publishes it: the side in the first four bytes, low byte
// first, then the ready flag and three bytes of padding. State(3, 1) therefore begins 3, 0, 0, 0,
// 1 and is 8 bytes long.
std::vector<uint8_t> State(int32_t side, uint8_t ready) { return WriteLobbyState(TLobbyState{side, ready}); }

// A discovery target on loopback where nobody hosts: the browser's probes go here, never to the
// local network, and it counts them.
class SilentTarget {
public:
    SilentTarget() {
        // Non-blocking, so that the recv loop in Probes ends when the queue is empty instead of
        // hanging the test.
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        // The port in the address is still zero here, so the system picks a free one; getsockname
        // reads back which, and Endpoint hands it to the menu.
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~SilentTarget() { close(fd_); }
    Platform::NetEndpoint Endpoint() const { return {kLoopback, port_}; }
    // Drains the datagrams that have queued up since the last call and returns the running total,
    // not just the new ones. Nothing needs to poll it while the menu runs: the socket holds the
    // probes until then.
    int Probes() {
        uint8_t buffer[2048];
        while (recv(fd_, buffer, sizeof buffer, 0) > 0) ++probes_;
        return probes_;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    int probes_ = 0;
};

// Another machine, played by the test.
struct Peer {
    Peer() : net(std::make_unique<TDPFramework>(Loopback())) {}
    // Version and scenario end up as User[0] and User[1] of the session description, which is
    // where the browser test looks for them. Port gives a usable target only after this call.
    void Host(const char* name, uint32_t version, int32_t scenario, int32_t sides) {
        net->InitializeConnection(TDPFramework::CreateTCPIPAddress(""));
        net->HostSession(name, DPFrame::DPSESSION_KEEPALIVE, 8, version, uint32_t(scenario), uint32_t(sides), 0);
    }
    // Joins the session the menu itself is hosting, so the menu has to be in its lobby already, or
    // there is no global framework to ask for the port. A failed ASSERT returns from this method
    // only: the caller carries on without having joined.
    void JoinMenu() {
        const uint16_t port = DPFrame::DPFramework->Session().BoundDiscoveryPort();
        net->InitializeConnection(TDPFramework::CreateTCPIPAddress("127.0.0.1:" + std::to_string(port)));
        net->EnumSessions(0);
        ASSERT_EQ(net->Sessions.size(), 1u);
        net->JoinSession(0);
    }
    // Needs id to be set from CreatePlayer first; it starts as 0, which is no player of this peer.
    void Publish(int32_t side, uint8_t ready) {
        const std::vector<uint8_t> data = State(side, ready);
        net->SetPlayerData(id, data.data(), data.size(), DPFrame::DPSET_GUARANTEED);
    }
    uint16_t Port() { return net->Session().BoundDiscoveryPort(); }
    // Destroying the peer destroys its framework and takes its player out of the session, which
    // the host test uses to make a newcomer depart.
    std::unique_ptr<TDPFramework> net;
    uint32_t id = 0;
};

// Plays the menu against Peers. The menu's outward calls are replaced by lambdas that note a line
// in calls or keep the parameters, so a test drives the pages with clicks, ticks until the network
// has caught up, and then inspects what the game would have been given.
class NetworkMenu : public FrontendTest::MenuFixture {
protected:
    NetworkMenu() {
        MenuSession.HasNetwork = [] { return DPFrame::DPFramework != nullptr; };
        MenuSession.CloseScenario = [this] {
            calls.push_back("close scenario");
            scenario = false;
        };
        MenuSession.PlayerName = [](int i) { return "Princ " + std::to_string(i); };
        MenuSession.StartNetworkGame = [this](const TGameParams& p) {
            calls.push_back("start network game");
            params = p;
        };
        // Reads targets anew at each call, so a test can change them up to the moment it opens the
        // browser; changes after the framework is made do not reach it through here.
        DPFrame::NetworkConfig = [this] {
            Platform::NetConfig c = Loopback();
            c.DiscoveryTargets = targets;
            return c;
        };
    }
    // The network is left while the menu and targets still exist. The configuration is a global
    // whose lambda holds this fixture's address, so it has to be replaced before the fixture is
    // gone, or a later test would call into a dead object.
    ~NetworkMenu() override {
        menu->LeaveNetwork();
        DPFrame::NetworkConfig = [] { return Platform::NetConfig::FromEnvironment(); };
    }
    // Ticks the menu until the condition holds, for at most a minute of real time (a loaded
    // machine may be slow to deliver, a hang never does).
    bool TickUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Checked before the first tick, so a condition that holds already costs no tick at all.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            h.Tick();
            // Ticks alone can run faster than datagrams arrive; the pause gives the sockets and
            // the enumeration thread real time to work.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Clicks the middle of the row, counted from the top of the list as drawn: with rows 20 high,
    // row 2 is hit 50 below the top. The list must not be scrolled and the row must be in view.
    // The extra tick lets the menu react to the new selection.
    void SelectRow(DXWin::TDXListBox* list, int row) {
        const TRect r = list->GetScreenRect();
        h.ClickAt(r.left + 100, r.top + row * list->RowHeight + list->RowHeight / 2);
        h.Tick();
    }
    // Confirms without choosing a connection, so it relies on row 0, TCP/IP, being the one
    // selected.
    void OpenBrowser() {
        menu->Show(mpMain);
        Click(menu->MultiplayerButton);
        ASSERT_EQ(menu->Page, mpNetworkConnection);
        Click(menu->ConnectionConfirmButton);
        ASSERT_EQ(menu->Page, mpSessionBrowser);
    }
    // Hosts a sample scenario from the menu and lets a peer join the lobby.
    void HostAndJoin(const char* scenarioFile, Peer& guest) {
        OpenBrowser();
        h.Tick();
        Click(menu->CreateButton);
        ASSERT_EQ(menu->Page, mpHostScenarios);
        h.Tick();
        // The row is looked up by file name, so the order of the scenario list does not matter; -1
        // remains if the sample data lacks the file, and the assertion stops here before a wrong
        // row is clicked.
        int row = -1;
        for (size_t i = 0; i < menu->ScenarioList.size(); ++i)
            if (menu->ScenarioList[i]->FileName == scenarioFile) row = int(i);
        ASSERT_GE(row, 0);
        SelectRow(menu->ScenarioListBox, row);
        Click(menu->HostConfirmButton);
        ASSERT_EQ(menu->Page, mpLobby);
        guest.JoinMenu();
        guest.id = guest.net->CreatePlayer("guest (pc)");
        guest.Publish(0, 0);
        // Two players are the menu's own and the guest. The guest has published side 0, not ready,
        // so callers start from a lobby that cannot begin yet.
        ASSERT_TRUE(TickUntil([&] { return DPFrame::DPFramework->Players.size() == 2; }));
    }
    bool Enabled(DXWin::TDXControl* c) { return c->IsEnabled(); }

    // Has to stay declared before targets, whose initializer asks it for its endpoint: members are
    // initialized in the order of declaration.
    SilentTarget silent;
    std::vector<Platform::NetEndpoint> targets{silent.Endpoint()};
    TGameParams params;
};

TEST_F(NetworkMenu, IpxIsNotInstalledAndTcpIpOpensTheBrowser) {
    menu->Show(mpMain);
    Click(menu->MultiplayerButton);
    ASSERT_EQ(menu->Page, mpNetworkConnection);
    EXPECT_EQ(menu->ConnectionListBox->ItemCount, 2);
    Render();
    Shot("menu-network-connection");
    SelectRow(menu->ConnectionListBox, 1);
    // The message is shown while Click on the confirm button is still running, so both the look at
    // it and the click that dismisses it are scheduled beforehand. Without them the test would be
    // stuck in the dialog.
    bool dialogShown = false;
    // Looked at once the parchment has unrolled.
    h.At(1500, [&] {
        dialogShown = true;
        Render();
        Shot("menu-network-ipx");
        h.PostClick(400, 300);
    });
    Click(menu->ConnectionConfirmButton);
    EXPECT_TRUE(dialogShown) << "the not-installed message";
    EXPECT_EQ(menu->Page, mpNetworkConnection);
    EXPECT_EQ(DPFrame::DPFramework, nullptr);

    SelectRow(menu->ConnectionListBox, 0);
    Click(menu->ConnectionConfirmButton);
    EXPECT_EQ(menu->Page, mpSessionBrowser);
    ASSERT_NE(DPFrame::DPFramework, nullptr);
    EXPECT_EQ(EnabledButtons(), "00000000") << "the main buttons wait while a network page is open";
    // No session anywhere: the list stays empty and the enumeration runs again and again.
    for (int i = 0; i < 2; ++i) {
        // Waiting for the thread to appear and then to vanish, twice over, proves that a second
        // enumeration followed the first without any click, which is why at least two probes are
        // expected below.
        ASSERT_TRUE(TickUntil([&] { return menu->EnumThread != nullptr; }));
        ASSERT_TRUE(TickUntil([&] { return menu->EnumThread == nullptr; }));
    }
    EXPECT_EQ(menu->SessionListBox->ItemCount, 0);
    EXPECT_GE(silent.Probes(), 2) << "every enumeration asks the loopback target";
    EXPECT_FALSE(Enabled(menu->JoinButton));
    Click(menu->SessionCancelButton);
    EXPECT_EQ(menu->Page, mpNetworkConnection);
    EXPECT_EQ(DPFrame::DPFramework, nullptr);
}

TEST_F(NetworkMenu, TheBrowserJoinsTheSelectedSessionEvenAmongSessionsOfTheSameName) {
    Peer big, small, old;
    big.Host("STOL", 100, kNetworkMap, 4);
    small.Host("STOL", 100, kStandAloneMap, 2);
    old.Host("STARY", 99, kNetworkMap, 4);
    // Replaced after the peers host, when their ports are known, and before the browser opens and
    // reads the configuration.
    targets.clear();
    for (Peer* p : {&big, &small, &old}) targets.push_back({kLoopback, p->Port()});
    OpenBrowser();
    ASSERT_TRUE(TickUntil([&] { return menu->SessionListBox->ItemCount == 3 && !menu->EnumThread; }));
    Render();
    Shot("menu-network-sessions");
    // The rows are found by the user values, since two sessions share a name and the order of the
    // hosts' answers is not fixed.
    int smallRow = -1, oldRow = -1;
    for (size_t i = 0; i < menu->SessionList.size(); ++i) {
        if (menu->SessionList[i].User[1] == uint32_t(kStandAloneMap)) smallRow = int(i);
        if (menu->SessionList[i].User[0] == 99) oldRow = int(i);
    }
    ASSERT_GE(smallRow, 0);
    ASSERT_GE(oldRow, 0);
    EXPECT_FALSE(menu->IsSessionJoinable(menu->SessionList[size_t(oldRow)])) << "another version";
    SelectRow(menu->SessionListBox, oldRow);
    EXPECT_FALSE(Enabled(menu->JoinButton));
    SelectRow(menu->SessionListBox, smallRow);
    ASSERT_TRUE(Enabled(menu->JoinButton));
    // The click may cut short a new enumeration that has not heard the hosts again yet.
    menu->StopSessionEnumeration();
    // The framework's own list is now empty while the menu's SessionList still shows the row, so
    // the join has to work from the entry the player selected and not from a position in the
    // framework's list.
    DPFrame::DPFramework->Sessions.clear();
    Click(menu->JoinButton);
    ASSERT_EQ(menu->Page, mpLobby);
    EXPECT_EQ(menu->ScenarioList[size_t(menu->ChosenScenario)]->ScenarioID, kStandAloneMap);
    EXPECT_EQ(menu->SideListBox->ItemCount, 3) << "a two-side scenario: observer and two sides";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load scenario standalone.scn 1"), calls.end());
    // The host of that session has the menu's player, an observer who is not ready.
    small.net->EnumPlayers(0);
    // No peer created a player here, so the one player found must be the menu's. The empty list at
    // the other STOL host shows that the join did not go by name.
    ASSERT_EQ(small.net->Players.size(), 1u);
    EXPECT_EQ(ReadLobbyState(small.net->GetPlayerData(small.net->Players[0].ID, 0), 2).Ready, 0);
    big.net->EnumPlayers(0);
    EXPECT_TRUE(big.net->Players.empty());
}

TEST_F(NetworkMenu, TheHostStartsWhenAllAreReadyOnDifferentSides) {
    Peer guest;
    HostAndJoin("network.scn", guest);
    // The observer and four sides.
    EXPECT_EQ(menu->SideListBox->ItemCount, 5);
    // Both on side 2: "!" on that side, confirm disabled, no start even when the guest is ready.
    menu->ChooseSide(2);
    guest.Publish(2, 1);
    ASSERT_TRUE(TickUntil([&] { return menu->SideTakenTwice; }));
    h.Tick();
    EXPECT_FALSE(Enabled(menu->LobbyConfirmButton));
    Render();
    Shot("menu-network-lobby-doubled");
    int redMarks = 0;
    // Scans a narrow strip to the left of the side names, from y 341 to 459. The mask drops the
    // low bits that a 16-bit 5-6-5 picture cannot hold: 0xFF0000 and 0xF80000 both become
    // 0xF80000, so the mark counts as red either way.
    for (int y = 5 * 26 + 211; y < 5 * 26 + 330; ++y)
        for (int x = 118; x < 125; ++x) redMarks += PixelAt(x, y) == 0xFF0000 || (PixelAt(x, y) & 0xF8FCF8) == 0xF80000;
    EXPECT_GT(redMarks, 0) << "the red mark before the doubled side";
    // A departed newcomer who never got ready no longer holds the host back.
    {
        Peer late;
        late.JoinMenu();
        late.id = late.net->CreatePlayer("late (pc)");
        ASSERT_TRUE(TickUntil([&] { return DPFrame::DPFramework->Players.size() == 3; }));
    }
    ASSERT_TRUE(TickUntil([&] { return DPFrame::DPFramework->Players.size() == 2; }));
    // Moving the host to side 1 settles the clash; the guest is still on side 2 and ready from
    // before, so only the host's confirmation is outstanding.
    menu->ChooseSide(1);
    ASSERT_TRUE(TickUntil([&] { return !menu->SideTakenTwice && Enabled(menu->LobbyConfirmButton); }));
    // Free sides and a ready guest do not start the game by themselves; it takes the host's click.
    EXPECT_TRUE(calls.back() != "start network game");
    Click(menu->LobbyConfirmButton);
    ASSERT_TRUE(TickUntil([&] { return !calls.empty() && calls.back() == "start network game"; }));
    EXPECT_EQ(params.Mode, gmNetworkPlayer);
    EXPECT_EQ(params.LocalPlayer, int32_t(menu->LocalPlayerID));
    // Side n sits in slot n. The host chose 1, so slot 1 has type 0, played here; the guest chose
    // 2, so slot 2 has type 2, played on another machine. The slots nobody chose get type 1, a
    // computer player.
    const uint8_t types[] = {1, 0, 2, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(params.Players[i].Type, types[i]) << "slot " << i;
    EXPECT_EQ(params.Players[2].Name, "guest (pc)");
    // The literal is UTF-8 like this source, while the game's parameters carry names in code page
    // 1250.
    EXPECT_EQ(params.Players[3].Name, Platform::Utf8ToCp1250("Počítač3"));
    // Only the guest's machine may act for the guest's side; the host's own play the rest.
    EXPECT_EQ(params.Players[2].NetworkSender, guest.id);
    EXPECT_EQ(params.Players[3].NetworkSender, menu->LocalPlayerID);
    // The session closed to newcomers before anyone started.
    EXPECT_TRUE(guest.net->GetSessionDesc().Flags & DPFrame::DPSESSION_JOINDISABLED);
}

TEST_F(NetworkMenu, AnObserverClientWaitsForTheHostAndStartsWatching) {
    Peer host;
    host.Host("STOL", 100, kNetworkMap, 4);
    // Added beside the silent target, which stays in the list; it does not answer, so one row is
    // still expected.
    targets.push_back({kLoopback, host.Port()});
    host.id = host.net->CreatePlayer("host (pc)");
    // The host's record is in place before the browser opens, so the menu finds an observer who is
    // not ready when it joins.
    const std::vector<uint8_t> observer = State(0, 0);
    host.net->SetPlayerData(host.id, observer.data(), observer.size(), 0);
    OpenBrowser();
    ASSERT_TRUE(TickUntil([&] { return menu->SessionListBox->ItemCount == 1 && Enabled(menu->JoinButton); }));
    Click(menu->JoinButton);
    ASSERT_EQ(menu->Page, mpLobby);
    ASSERT_TRUE(TickUntil([&] { return Enabled(menu->LobbyConfirmButton); })) << "a client may confirm first";
    Click(menu->LobbyConfirmButton);
    ASSERT_TRUE(TickUntil([&] { return menu->IsLocalPlayerReady(); }));
    h.Tick();
    EXPECT_FALSE(Enabled(menu->LobbyConfirmButton));
    EXPECT_FALSE(Enabled(menu->LobbyCancelButton));
    EXPECT_FALSE(Enabled(menu->SideListBox));
    Render();
    Shot("menu-network-lobby-waiting");
    // A malformed record from the host counts as "not ready" and holds the start back.
    const uint8_t wrong[8] = {9, 0, 0, 0, 1, 0, 0, 0};
    // The length is right and the ready byte is 1, but side 9 lies beyond the scenario's four.
    // Were the flag taken without checking the side, the game would start here.
    host.net->SetPlayerData(host.id, wrong, sizeof wrong, 0);
    for (int i = 0; i < 20; ++i) h.Tick();
    EXPECT_TRUE(calls.empty() || calls.back() != "start network game");
    const std::vector<uint8_t> ready = State(0, 1);
    host.net->SetPlayerData(host.id, ready.data(), ready.size(), 0);
    ASSERT_TRUE(TickUntil([&] { return !calls.empty() && calls.back() == "start network game"; }));
    // The menu's player stayed on side 0, so its game is a watcher's. With the host an observer as
    // well, nobody holds a side, and all five slots are run by the host's machine.
    EXPECT_EQ(params.Mode, gmNetworkWatcher);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(params.Players[i].Type, 2) << "every slot is played elsewhere";
        EXPECT_EQ(params.Players[i].NetworkSender, host.id) << "on the host's machine, slot " << i;
    }
}

TEST_F(NetworkMenu, TheLobbyIsLeftWhenTheHostGoesOrAGameBeganElsewhere) {
    for (bool hostLeaves : {true, false}) {
        Peer host;
        host.Host("STOL", 100, kNetworkMap, 4);
        // Assigned rather than appended, because the host of the previous round is gone and its
        // port with it.
        targets = {{kLoopback, host.Port()}};
        host.id = host.net->CreatePlayer("host (pc)");
        OpenBrowser();
        ASSERT_TRUE(TickUntil([&] { return menu->SessionListBox->ItemCount == 1 && Enabled(menu->JoinButton); }));
        Click(menu->JoinButton);
        ASSERT_EQ(menu->Page, mpLobby);
        // Joining has logged the loading of the scenario; clearing it lets the check below demand
        // exactly one call, the closing.
        calls.clear();
        if (hostLeaves) {
            host.net->CloseSession();
        } else {
            // 68 bytes, the first of them 68 and the rest zero. It is sent as an ordinary player's
            // message, and its arrival in the lobby is enough for the menu to conclude that play
            // has begun without it.
            const uint8_t action[68] = {68};
            host.net->Send(host.id, 0, DPFrame::DPSEND_GUARANTEED, action, sizeof action);
        }
        ASSERT_TRUE(TickUntil([&] { return menu->Page == mpSessionBrowser; })) << hostLeaves;
        EXPECT_EQ(calls, (std::vector<std::string>{"close scenario"}));
        EXPECT_EQ(menu->LocalPlayerID, 0u);
        ASSERT_NE(DPFrame::DPFramework, nullptr) << "the browser works on at once";
        // Returns the menu to its starting state, so the next round can go through OpenBrowser
        // again from the main page.
        menu->LeaveNetwork();
        menu->HideMenu();
    }
}

// A record that fails any check is read as side 0, not ready, the same as an observer who has not
// confirmed. Such a player holds the start back instead of breaking the lobby.
TEST(LobbyState, OnlyAWholeRecordWithASideOfTheScenarioCounts) {
    struct Case {
        std::vector<uint8_t> data;
        int32_t side;
        uint8_t ready;
    };
    const Case cases[] = {
        {State(3, 1), 3, 1},
        {State(0, 0), 0, 0},
        {{3, 0, 0, 0, 1, 0, 0}, 0, 0},           // 7 bytes
        {{3, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0},     // 9 bytes
        {State(5, 1), 0, 0},                     // beyond the scenario's four sides
        {State(-1, 1), 0, 0},
        {{2, 0, 0, 0, 7, 0, 0, 0}, 0, 0},        // a ready flag that is neither 0 nor 1
        {{2, 0, 0, 0, 1, 0xAA, 0xBB, 0xCC}, 2, 1},  // the padding is never read
    };
    for (const Case& c : cases) {
        const TLobbyState s = ReadLobbyState(c.data, 4);
        EXPECT_EQ(s.Side, c.side);
        EXPECT_EQ(s.Ready, c.ready);
    }
    // The same side 3 was accepted above with four sides; the limit comes from the scenario, not
    // from the record.
    EXPECT_EQ(ReadLobbyState(State(3, 0), 2).Side, 0) << "a two-side scenario has no side 3";
}

TEST(NetworkFramework, AnEmptyQueueIsNoErrorAndAnUnknownSessionIsNotFound) {
    TDPFramework net(Loopback());
    // IPX is refused by an exception, and the same object can still be initialized for TCP/IP
    // afterwards.
    EXPECT_THROW(net.InitializeConnection(TDPFramework::CreateIPXAddress()), DPFrame::EDirectPlayError);
    net.InitializeConnection(TDPFramework::CreateTCPIPAddress(""));
    net.HostSession("X", 0, 8, 100, 2, 4, 0);
    const uint32_t me = net.CreatePlayer("me");
    // Starts at a value other than 0, so the check below proves that Receive wrote the sender, 0
    // standing for the system.
    uint32_t from = 1;
    std::vector<uint8_t> m;
    // The player's own creation notice first: a system message, beginning with its type.
    ASSERT_TRUE(net.Receive(me, DPFrame::DPRECEIVE_TOPLAYER, from, m));
    EXPECT_EQ(from, 0u);
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(Platform::ReadLE32(m.data()), DPFrame::DPSYS_CREATEPLAYERORGROUP);
    m.clear();
    // An empty queue is reported by the return value, without an exception. The buffer was cleared
    // just before, so its staying empty shows that nothing was written to it.
    EXPECT_FALSE(net.Receive(me, DPFrame::DPRECEIVE_TOPLAYER, from, m));
    EXPECT_TRUE(m.empty());
    DPFrame::TSessionDesc unknown;
    unknown.Name = "X";
    // Only the name is filled in, and it equals that of the session hosted above, yet this is not
    // enough for a match; -1 means not found.
    EXPECT_EQ(net.FindSession(unknown), -1);
    try {
        // If this returned instead of throwing, FAIL would end the test; it is no exception, so
        // the catch below cannot swallow it.
        DPFrame::CheckDirectPlay(Platform::DPERR_SESSIONLOST);
        FAIL();
    } catch (const DPFrame::EDirectPlayError& e) {
        EXPECT_STREQ(e.what(), "DPERR_SESSIONLOST");
    }
    // A code without a known name is given as hexadecimal text, so a message can still be traced
    // to its number.
    EXPECT_EQ(DPFrame::DirectPlayErrorName(0xDEADBEEF), "0xDEADBEEF");
}

}  // namespace
