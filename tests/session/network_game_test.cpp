// Network games on loopback. Two processes: the host's computer players play every side, the
// other machine replays their actions as remote players, and at every change of turn both
// machines hold the same state. One process against a machine the test plays: two games one
// after the other, and the machine left behind when the other one goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "foundation/random.h"
#include "frontend/dp_framework.h"
#include "platform/codepage.h"
#include "support/game_fixture.h"
#include "world/group.h"
#include "world/map_object.h"
#include "world/player.h"
#include "world/unit.h"
#include "frontend/main_menu.h"
#include "program/game_hooks.h"
#include "session/group_panel.h"
#include "session/unit_panel.h"
#include "world/player_action.h"
#include "world/scenario.h"

namespace {

using namespace Main;
using namespace GameData;

constexpr int kTurns = 12;
// Set in the environment of the other machine's process: its read and write ends.
constexpr const char* kClientPipes = "THORNVALE_NETWORK_TEST_CLIENT";

Platform::NetConfig Loopback() {
    Platform::NetConfig c;
    c.BindAddress = 0x7F000001;
    c.DiscoveryPort = 0;
    c.EnumWindowMs = 500;
    c.KeepAliveMs = 200;
    return c;
}

// What both machines must agree on when a turn changes hands.
uint64_t StateHash(const TScenario& s) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= uint8_t(v >> (8 * i));
            h *= 1099511628211ull;
        }
    };
    mix(s.Day);
    mix(s.CurrentPlayerIndex);
    // Not the action count: a computer player's worker may already have posted its next action.
    mix(Base::GameRandom.Low);
    mix(Base::GameRandom.High);
    for (const TPlayer* p : s.Players) mix(p->Gold);
    for (const TMapObject* o : s.Objects) {
        mix(o->Kind);
        mix(o->ID);
        mix(o->X);
        mix(o->Y);
    }
    for (const TUnit* u : s.Units) mix(u->ID);
    return h;
}

class NetworkGame : public SessionTest::GameSession {};

// The other machine of a network game, played by the test through a network framework of its
// own: it hosts or joins, and ends each turn of the sides it plays as soon as this machine's
// game waits for it.
struct OtherMachine {
    OtherMachine() : net(std::make_unique<DPFrame::TDPFramework>(Loopback())) {}
    void Host() {
        net->InitializeConnection(DPFrame::TDPFramework::CreateTCPIPAddress(""));
        net->HostSession("OTHER", DPFrame::DPSESSION_KEEPALIVE, 8, 100, 2, 4, 0);
        id = net->CreatePlayer("other (pc)");
    }
    void Join(uint16_t discoveryPort) {
        net->InitializeConnection(DPFrame::TDPFramework::CreateTCPIPAddress("127.0.0.1:" + std::to_string(discoveryPort)));
        net->EnumSessions(0);
        ASSERT_EQ(net->Sessions.size(), 1u);
        net->JoinSession(0);
        id = net->CreatePlayer("other (pc)");
    }
    uint16_t Port() { return net->Session().BoundDiscoveryPort(); }
    // Its sides' turns: each ends at the number this machine has reached, once per turn.
    void Play(TScenario& s) {
        uint32_t sender = 0;
        std::vector<uint8_t> message;
        while (net->Receive(id, DPFrame::DPRECEIVE_TOPLAYER, sender, message)) {
        }
        TPlayer* p = s.GetCurrentPlayer();
        if (!p || p->Controller != kControllerRemote || p->NetworkSender != id) return;
        const int turn = s.Day * 8 + s.CurrentPlayerIndex;
        if (turn == ended || p->HasAction()) return;
        ended = turn;
        uint8_t bytes[kNetActionMessageSize];
        WriteNetActionMessage(MakeNetActionMessage(s.ActionSequence, MakeAction(paEndTurn)), bytes);
        net->Send(id, 0, DPFrame::DPSEND_GUARANTEED, bytes, sizeof bytes);
    }
    std::unique_ptr<DPFrame::TDPFramework> net;
    uint32_t id = 0;
    int ended = -1;
};

// This machine hosts a session that the other machine joins, or joins the other machine's, with
// a network framework of the game's own, and starts a game on the network map in which it plays
// side 1 and the other machine every other side.
void StartGameWith(OtherMachine& other, bool thisMachineHosts) {
    auto* net = new DPFrame::TDPFramework(Loopback());
    DPFrame::SetNetworkFramework(net);
    if (thisMachineHosts) {
        net->InitializeConnection(DPFrame::TDPFramework::CreateTCPIPAddress(""));
        net->HostSession("HERE", DPFrame::DPSESSION_KEEPALIVE, 8, 100, 2, 4, 0);
        MainMenu->LocalPlayerID = net->CreatePlayer("here (pc)");
        other.Join(net->Session().BoundDiscoveryPort());
        for (int i = 0; i < 5000 && net->Session().Players().size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(net->Session().Players().size(), 2u);
    } else {
        net->InitializeConnection(
            DPFrame::TDPFramework::CreateTCPIPAddress("127.0.0.1:" + std::to_string(other.Port())));
        net->EnumSessions(0);
        ASSERT_EQ(net->Sessions.size(), 1u);
        net->JoinSession(0);
        MainMenu->LocalPlayerID = net->CreatePlayer("here (pc)");
    }
    Game->LoadScenario("network.scn", 1);
    Game->Scenario->RefreshUnits();
    TGameParams params;
    params.Mode = gmNetworkPlayer;
    params.LocalPlayer = int32_t(MainMenu->LocalPlayerID);
    for (int i = 0; i < kMaxPlayers; ++i) {
        params.Players[i].Type = i == 1 ? kControllerHuman : kControllerRemote;
        params.Players[i].NetworkSender = i == 1 ? 0 : other.id;
        params.Players[i].Name = "side " + std::to_string(i);
    }
    Game->StartGame(params);
}

TEST_F(NetworkGame, ComputerPlayersOnTwoMachinesEndEveryTurnInTheSameState) {
    // The other machine is this test run again in a fresh process, told the ends of its pipes by
    // the environment. A plain fork would copy this process with its threads stopped wherever
    // they were, some holding locks the copy's first allocation then waits on for ever.
    int toClient[2] = {-1, -1}, toHost[2] = {-1, -1};
    pid_t child = 0;
    const char* clientPipes = std::getenv(kClientPipes);
    const bool host = clientPipes == nullptr;
    // The other machine ends without cleaning up after itself: its temporary folders go in one
    // of this machine's, removed with it.
    std::optional<TestSupport::TempFolder> clientTemp;
    if (host) {
        clientTemp.emplace();
        ASSERT_EQ(pipe(toClient), 0);
        ASSERT_EQ(pipe(toHost), 0);
        const std::string pipes = std::string(kClientPipes) + "=" + std::to_string(toClient[0]) + " " +
                                  std::to_string(toHost[1]);
        const std::string filter = std::string("--gtest_filter=") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::vector<char*> env;
        const std::string temp = "TMPDIR=" + clientTemp->Path();
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.push_back(*e);
        env.push_back(const_cast<char*>(pipes.c_str()));
        env.push_back(const_cast<char*>(temp.c_str()));
        env.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only calls safe after a fork until the new program runs; its report is the exit status.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
            execve(self, argv, env.data());
            _exit(9);
        }
        // Only the other machine holds these ends: when it goes, the reads below end.
        close(toClient[0]);
        close(toHost[1]);
    } else {
        ASSERT_EQ(std::sscanf(clientPipes, "%d %d", &toClient[0], &toHost[1]), 2);
        alarm(120);
    }
    // The child reports by its exit status and its hashes through the pipe.
    auto fail = [&](int code) {
        if (!host) _exit(code);
        ADD_FAILURE() << "host step " << code;
    };

    DPFrame::TDPFramework net(Loopback());
    if (host) {
        net.InitializeConnection(DPFrame::TDPFramework::CreateTCPIPAddress(""));
        net.HostSession("HOST", DPFrame::DPSESSION_KEEPALIVE, 8, 100, 2, 4, 0);
        const uint16_t port = net.Session().BoundDiscoveryPort();
        ASSERT_EQ(write(toClient[1], &port, sizeof port), ssize_t(sizeof port));
    } else {
        uint16_t port = 0;
        if (read(toClient[0], &port, sizeof port) != sizeof port) _exit(10);
        net.InitializeConnection(DPFrame::TDPFramework::CreateTCPIPAddress("127.0.0.1:" + std::to_string(port)));
        net.EnumSessions(0);
        if (net.Sessions.size() != 1) _exit(11);
        net.JoinSession(0);
    }
    const uint32_t me = net.CreatePlayer(host ? "host" : "client");
    DPFrame::SetNetworkFramework(&net);
    if (!TickUntil([&] { return net.Session().Players().size() == 2; })) fail(12);

    Game->LoadScenario("network.scn", 1);
    Game->Scenario->RefreshUnits();
    // Both watch; every side is the host's computer player and a remote player elsewhere.
    TGameParams params;
    params.Mode = gmNetworkWatcher;
    params.LocalPlayer = int32_t(me);
    uint32_t hostPlayer = 0;
    for (const Platform::NetPlayer& p : net.Session().Players())
        if (p.OnHost) hostPlayer = p.ID;
    for (int i = 0; i < kMaxPlayers; ++i) {
        params.Players[i].Type = uint8_t(host ? kControllerComputer : kControllerRemote);
        params.Players[i].NetworkSender = hostPlayer;
        params.Players[i].Name = Platform::Utf8ToCp1250("Počítač") + std::to_string(i);
    }
    Game->StartGame(params);

    std::vector<uint64_t> hashes;
    int16_t turn = Game->Scenario->CurrentPlayerIndex;
    int16_t day = Game->Scenario->Day;
    TickUntil([&] {
        if (!Game->Scenario || Game->Scenario->ConnectionLost) return true;
        const TScenario& s = *Game->Scenario;
        if (s.CurrentPlayerIndex != turn || s.Day != day) {
            turn = s.CurrentPlayerIndex;
            day = s.Day;
            hashes.push_back(StateHash(s));
        }
        return hashes.size() >= size_t(kTurns);
    }, 200000);
    const bool lost = !Game->Scenario || Game->Scenario->ConnectionLost;
    if (!host) {
        const uint32_t n = uint32_t(hashes.size());
        [[maybe_unused]] ssize_t w = write(toHost[1], &n, sizeof n);
        w = write(toHost[1], hashes.data(), n * sizeof(uint64_t));
        // The host goes first; this machine then sees the session end.
        char done = 0;
        w = read(toClient[0], &done, 1);
        Game->CloseScenario();
        DPFrame::SetNetworkFramework(nullptr);
        _exit(lost ? 13 : 0);
    }
    uint32_t n = 0;
    ASSERT_EQ(read(toHost[0], &n, sizeof n), ssize_t(sizeof n));
    std::vector<uint64_t> theirs(n);
    ASSERT_EQ(read(toHost[0], theirs.data(), n * sizeof(uint64_t)), ssize_t(n * sizeof(uint64_t)));
    EXPECT_FALSE(lost);
    EXPECT_EQ(hashes.size(), size_t(kTurns));
    EXPECT_EQ(theirs.size(), size_t(kTurns)) << "the other machine kept up";
    for (size_t i = 0; i < std::min(hashes.size(), theirs.size()); ++i)
        EXPECT_EQ(hashes[i], theirs[i]) << "turn change " << i;
    Game->CloseScenario();
    DPFrame::SetNetworkFramework(nullptr);
    net.CloseSession();
    const char done = 1;
    [[maybe_unused]] ssize_t w = write(toClient[1], &done, 1);
    int status = -1;
    for (int i = 0; i < 3000 && waitpid(child, &status, WNOHANG) != child; ++i) usleep(10000);
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client status " << status;
}

// Two network games one after the other in one program: the first is left from the map (Esc,
// then "Odpojiť") while this machine's group is on the group panel; nothing of it may be used
// once the second has begun, not even by the frame drawn right after the second's briefing.
TEST_F(NetworkGame, ASecondGameUsesNothingOfTheFirst) {
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        OtherMachine other;
        other.Host();
        StartGameWith(other, false);
        ASSERT_NE(Game->Scenario, nullptr);
        TScenario& s = *Game->Scenario;
        // The frame that follows the briefing: every unit it draws belongs to this game.
        RenderFrameHook();
        for (TUnitInfoControl* panel : Game->GroupPanel->Panels)
            EXPECT_TRUE(!panel->Unit || s.Units.List().IndexOf(panel->Unit) >= 0) << "a unit of the game that was left";
        TPlayer* here = s.Players[1];
        auto myTurnShown = [&] {
            other.Play(s);
            return s.CurrentPlayerIndex == 1 && here->GetResult() != arPending && !here->HasAction() &&
                   Game->GroupPanel->Panels[0]->Unit != nullptr;
        };
        ASSERT_TRUE(TickUntil(myTurnShown));
        RenderFrameHook();
        if (game == 2) {
            // The second game goes on: a round later this machine's side is on again.
            const int16_t day = s.Day;
            here->PostAction(true, MakeAction(paEndTurn));
            ASSERT_TRUE(TickUntil([&] { return myTurnShown() && s.Day == day + 1; }));
        }
        EXPECT_FALSE(s.ConnectionLost);
        // Esc on the map, then "Odpojiť" in the menu.
        Game->ReturnToMainMenu(0);
        MainMenu->MultiplayerClick();
        EXPECT_EQ(Game->Scenario, nullptr);
        EXPECT_EQ(DPFrame::DPFramework, nullptr);
    }
}

// When the other machine leaves or its program ends, the one left behind goes back to the main
// menu and out of the network at once, also in its own turn, when no remote player's worker
// reads the network: the joiner gone in the host's turn, the host gone in the joiner's.
TEST_F(NetworkGame, TheMachineLeftBehindGoesBackToTheMenuInItsOwnTurn) {
    for (const bool hosts : {true, false}) {
        SCOPED_TRACE(hosts ? "the joiner goes in the host's turn" : "the host goes in the joiner's turn");
        auto other = std::make_unique<OtherMachine>();
        if (!hosts) other->Host();
        StartGameWith(*other, hosts);
        ASSERT_NE(Game->Scenario, nullptr);
        TScenario& s = *Game->Scenario;
        TPlayer* here = s.Players[1];
        ASSERT_TRUE(TickUntil([&] {
            other->Play(s);
            return s.CurrentPlayerIndex == 1 && here->GetResult() != arPending && !here->HasAction();
        }));
        other.reset();
        bool back = false;
        for (int i = 0; i < 1000 && !back; ++i) {
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            back = Game->Scenario == nullptr;
        }
        EXPECT_TRUE(back) << "still in the game";
        EXPECT_TRUE(MainMenu->IsVisible());
        EXPECT_EQ(DPFrame::DPFramework, nullptr) << "the menu leaves the network";
        if (Game->Scenario) {
            Game->ReturnToMainMenu(0);
            MainMenu->MultiplayerClick();
        }
    }
}

}  // namespace
