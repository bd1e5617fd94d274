// Computer players against each other on every sample map, headless, driven tick by tick as the
// application's clock drives the game: rounds go by without a hang, and a machine that replays
// the computer players' actions from the network ends in the same state as the machine they
// played on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_handler.h"
#include "foundation/archive.h"
#include "foundation/random.h"
#include "session/support/game_fixture.h"
#include "world/support/loopback_network.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;

namespace {

constexpr int kRounds = 20;

class AIGame : public SessionTest::GameSession {
protected:
    // Walks at the fastest speed: the rounds are what is tested, not the animation.
    void SetUp() override {
        GameSession::SetUp();
        speed_ = GameSettings.MovementSpeed;
        GameSettings.MovementSpeed = 10;
    }
    void TearDown() override {
        GameSettings.MovementSpeed = speed_;
        GameSession::TearDown();
    }
    int32_t speed_ = 0;

    TScenario& s() { return *Game->Scenario; }

    std::vector<std::string> SampleMaps() {
        std::vector<std::string> maps;
        for (int i = 0; i < Data2::ScenarioArchive->FileCount(); ++i) {
            std::string name = Data2::ScenarioArchive->GetFileName(i);
            if (name.size() > 4 && name.substr(name.size() - 4) == ".scn") maps.push_back(name);
        }
        return maps;
    }

    // Every player a computer player, nobody watching, the generators at a fixed seed.
    void StartAllComputer(const std::string& map, uint32_t seed) {
        Game->LoadScenario(map, 1);
        TGameParams params;
        params.SetDefaults();
        params.Mode = gmNoViewer;
        for (TPlayerParams& p : params.Players) p.Type = kControllerComputer;
        Game->StartGame(params);
        Base::SeedRandom(Base::GameRandom, seed);
    }

    // Plays until the round after the last one begins, or until the map's scripts end the
    // mission; false when neither comes within a bound that only a hang reaches. A worker that
    // thinks holds the world, so the ticks wait for it. What the players own is kept at the start
    // of every round, so that a mission that ended still shows what was played.
    bool PlayRounds(int rounds) {
        int16_t day = -1;
        for (int tick = 0; tick < 2000000; ++tick) {
            if (!Game->Scenario) return true;
            if (s().Day != day) {
                day = s().Day;
                lastDay = day;
                lastDigest = Digest();
            }
            if (s().Day > rounds) return true;
            Tick();
            std::this_thread::yield();
        }
        return false;
    }
    int16_t lastDay = 0;
    std::string lastDigest;

    // What the players own and where it stands: the state that the rules change.
    std::string Digest() {
        std::ostringstream out;
        out << "day " << s().Day << " current " << s().CurrentPlayerIndex << "\n";
        for (TPlayer* p : s().Players) out << "gold " << p->Gold << "\n";
        for (TUnit* u : s().Units) {
            const TPlayer* owner = u->GetPlayer();
            out << u->ID << " " << (owner ? owner->Index() : -1) << " " << u->Stats.HitPoints.Value << " "
                << u->Stats.ActionPoints.Value << " " << u->Stats.Mana.Value << " " << u->Stats.Experiences << " "
                << u->Stats.Level;
            if (TGroup* g = u->GetGroup()) out << " at " << g->X << "," << g->Y;
            if (TCity* c = u->GetCity()) out << " in " << c->ID;
            out << "\n";
        }
        for (TMapObject* o : s().Objects)
            if (o->Kind == kMapObjectCity) out << "city " << o->ID << " " << int(static_cast<TCity*>(o)->Owner) << "\n";
        return out.str();
    }
};

}  // namespace

TEST_F(AIGame, ComputerPlayersPlayEverySampleMapRoundAfterRound) {
    const std::vector<std::string> maps = SampleMaps();
    ASSERT_GE(maps.size(), 4u);
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        StartAllComputer(map, 1234);
        const std::string start = Digest();
        const auto began = std::chrono::steady_clock::now();
        // The large map's armies think longest: fewer rounds there.
        const int rounds = map == "bench128.scn" ? 3 : kRounds;
        ASSERT_TRUE(PlayRounds(rounds)) << "the game stopped at day " << lastDay;
        std::printf("%s: %d rounds in %.1f s%s\n", map.c_str(), std::min<int>(rounds, lastDay),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                    Game->Scenario ? "" : ", the mission's scripts ended it");
        EXPECT_NE(lastDigest, start) << "the computer players did something";
        if (!Game->Scenario) continue;
        EXPECT_FALSE(s().ConnectionLost);
    }
}

TEST_F(AIGame, AMachineThatReplaysTheComputerPlayersActionsEndsInTheSameState) {
    constexpr uint32_t kHost = 1, kGuest = 2;
    WorldTest::LoopbackNetwork network({kHost, kGuest});
    auto start = [&](uint32_t local, uint8_t type) {
        Game->LoadScenario("standalone.scn", 1);
        TGameParams params;
        params.SetDefaults();
        params.Mode = gmNetworkPlayer;
        params.LocalPlayer = int32_t(local);
        for (TPlayerParams& p : params.Players) {
            p.Type = type;
            p.NetworkSender = kHost;
        }
        Game->StartGame(params);
    };
    // The host's computer players play and send every action; the guest's players are remote,
    // each replaying what its counterpart sent, in the order it was sent.
    start(kHost, kControllerComputer);
    const std::string before = Digest();
    ASSERT_TRUE(PlayRounds(4));
    const std::string host = Digest();
    EXPECT_NE(host, before);
    start(kGuest, kControllerRemote);
    ASSERT_TRUE(PlayRounds(4));
    EXPECT_FALSE(s().ConnectionLost);
    EXPECT_EQ(Digest(), host);
    // The players' workers read the network: they end with the scenario, before it goes.
    Game->CloseScenario();
}
