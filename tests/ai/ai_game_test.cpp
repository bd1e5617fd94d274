// Computer players against each other on every sample map, headless, driven tick by tick as the
// application's clock drives the game: rounds go by without a hang; on the border map they fight,
// recruit and take a city; two processes that play the same seed end every turn in the same rule
// state; and a machine that replays the computer players' actions from the network ends in the
// same state as the machine they played on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_handler.h"
#include "common/sanitizers.h"
#include "common/temp_folder.h"
#include "engine/action_thread.h"
#include "foundation/archive.h"
#include "foundation/random.h"
#include "foundation/sub_stream.h"
#include "platform/random.h"
#include "program/game_hooks.h"
#include "services/game_settings.h"
#include "session/support/game_fixture.h"
#include "world/after_effect.h"
#include "world/support/loopback_network.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"

extern char** environ;

using namespace Main;
using namespace GameData;

namespace {

// Under the thread sanitizer each round costs ten times as much: the workers' threads still meet
// the world in every round, so fewer rounds show its races as well.
constexpr int kRounds = TestSupport::kUnderThreadSanitizer ? 5 : 20;
// The map where the computer players meet: fights, recruiting and a capture come within these.
constexpr const char* kBorderMap = "skirmish.scn";
constexpr int kBorderRounds = 12;
constexpr uint32_t kSeed = 4321;

// Set in the environment of a process that plays one run of the repeatability test: the file for
// its rule states, and the way its run differs from the other's (cosmetic seed, pace, drawing).
constexpr const char* kRunFile = "THORNVALE_AI_RUN_FILE";
constexpr const char* kRunStyle = "THORNVALE_AI_RUN_STYLE";

// What happened on a map, seen at the turn changes against the state at the start.
struct Happenings {
    bool unitKilled = false;     // a unit of a group is gone
    bool defenderKilled = false; // a city's defender is gone: only a fight at the city does that
    bool recruited = false;      // a computer player's task holds more units than at the start
    bool cityTaken = false;      // a city has another owner
    std::string Line() const {
        return "happened " + std::to_string(unitKilled) + std::to_string(defenderKilled) + std::to_string(recruited) +
               std::to_string(cityTaken);
    }
};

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

    // Every player a computer player, nobody watching. The start seeds the game generator from
    // the clock, and the first player's turn begins inside the start, where its computer player
    // takes its own generator from the game's at once: the seed goes in through the clock.
    void StartAllComputer(const std::string& map, uint32_t seed) {
        Game->LoadScenario(map, 1);
        TGameParams params;
        params.SetDefaults();
        params.Mode = gmNoViewer;
        for (TPlayerParams& p : params.Players) p.Type = kControllerComputer;
        clock_.Set(seed);
        Game->StartGame(params);
        Watch(true);
    }

    // Plays until the round after the last one begins, or until the map's scripts end the
    // mission; false when neither comes within a bound that only a hang reaches. A worker that
    // thinks holds the world, so the ticks wait for it. What the players own is kept at the start
    // of every round, so that a mission that ended still shows what was played; at every change
    // of turn the happenings are brought up to date and the caller sees the state.
    bool PlayRounds(int rounds, const std::function<void()>& atTurnChange = {}, const std::function<void()>& pace = {}) {
        int16_t day = -1, player = -1;
        for (int tick = 0; tick < 2000000; ++tick) {
            if (!Game->Scenario) return true;
            if (s().Day != day) {
                day = s().Day;
                lastDay = day;
                lastDigest = Digest();
            }
            if (s().CurrentPlayerIndex != player) {
                player = s().CurrentPlayerIndex;
                Watch(false);
                if (atTurnChange) atTurnChange();
            }
            if (s().Day > rounds) return true;
            Tick();
            if (pace)
                pace();
            else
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

    // Everything the rules read and change, taken at a change of turn: the game generator, the
    // players with their fog and, but for the one whose worker now thinks, their computer
    // player's tasks; units with both statistics blocks and their after-effects; groups and
    // cities. Cosmetic state (facings, frames, corpses) is left out.
    std::string RuleState() {
        std::lock_guard<std::recursive_mutex> world(s().WorldLock);
        std::ostringstream out;
        out << "day " << s().Day << " player " << s().CurrentPlayerIndex << " random " << Base::GameRandom.High << ":"
            << Base::GameRandom.Low << "\n";
        for (TPlayer* p : s().Players) {
            uint64_t fog = 1469598103934665603ull;
            for (uint8_t c : p->Fog->Cells) fog = (fog ^ c) * 1099511628211ull;
            out << "player " << p->Index() << " gold " << p->Gold << " fog " << fog << " relations";
            for (uint8_t r : p->Relations) out << " " << int(r);
            out << "\n";
            if (p->Index() == s().CurrentPlayerIndex) continue;
            for (AIHandler::TAITask* t : AIHandler::HandlerOf(*p).Tasks) {
                out << "  task " << t->ID << " kind " << t->Kind() << " active " << int(t->Active) << " priority "
                    << t->Priority << " target " << t->Target().ObjectID << " units";
                for (AIHandler::TAIUnit* u : t->Units) out << " " << u->UnitID();
                out << "\n";
            }
        }
        for (TUnit* u : s().Units) {
            const TPlayer* owner = u->GetPlayer();
            out << "unit " << u->ID << " owner " << (owner ? owner->Index() : -1) << " in "
                << (u->Owner ? u->Owner->ID : 0) << " :";
            for (int i = 0; i < TUnitStats::kFieldCount; ++i) out << " " << u->BaseStats.Field(i);
            out << " /";
            for (int i = 0; i < TUnitStats::kFieldCount; ++i) out << " " << u->Stats.Field(i);
            out << " / " << u->Stats.Skills << " " << u->Stats.KnownSpells;
            for (const TAfterEffect* e : u->Effects) out << " effect " << e->EffectID << ":" << e->TurnsLeft;
            out << "\n";
        }
        for (TMapObject* o : s().Objects) {
            if (o->Kind == kMapObjectGroup) {
                auto* g = static_cast<TGroup*>(o);
                out << "group " << g->ID << " owner " << int(g->PlayerIndex) << " at " << g->X << "," << g->Y
                    << " camp " << g->DeploymentState << " seen " << int(g->SeenMark) << " units";
                for (TUnit* u : g->Units)
                    if (u) out << " " << u->ID;
                out << "\n";
            } else if (o->Kind == kMapObjectCity) {
                auto* c = static_cast<TCity*>(o);
                out << "city " << c->ID << " owner " << int(c->Owner) << " defenders";
                for (TUnit* u : c->DefenderSlots) out << " " << (u ? u->ID : 0);
                out << " inside";
                for (TUnit* u : c->UnitsInside) out << " " << u->ID;
                out << "\n";
            }
        }
        return out.str();
    }

    Happenings happened;

private:
    // The start (first) or a change of turn: what is gone or changed since the start.
    void Watch(bool first) {
        std::lock_guard<std::recursive_mutex> world(s().WorldLock);
        std::map<int32_t, int32_t> owners, taskUnits;
        for (TMapObject* o : s().Objects)
            if (o->Kind == kMapObjectCity) owners[o->ID] = static_cast<TCity*>(o)->Owner;
        for (TPlayer* p : s().Players) {
            // The player whose worker thinks now changes its tasks meanwhile.
            if (!first && p->Index() == s().CurrentPlayerIndex) continue;
            int n = 0;
            for (AIHandler::TAITask* t : AIHandler::HandlerOf(*p).Tasks) n += t->Units.Count();
            taskUnits[p->Index()] = n;
        }
        if (first) {
            happened = {};
            startOwners_ = owners;
            startTaskUnits_ = taskUnits;
            startGroupUnits_.clear();
            startDefenders_.clear();
            for (TUnit* u : s().Units) {
                if (u->GetGroup()) startGroupUnits_.push_back(u->ID);
                if (TCity* c = u->GetCity(); c && std::count(c->DefenderSlots.begin(), c->DefenderSlots.end(), u))
                    startDefenders_.push_back(u->ID);
            }
            return;
        }
        for (int32_t id : startGroupUnits_) happened.unitKilled |= !s().Units.FindByID(id);
        for (int32_t id : startDefenders_) happened.defenderKilled |= !s().Units.FindByID(id);
        for (auto [player, n] : taskUnits) happened.recruited |= n > startTaskUnits_[player];
        for (auto [city, owner] : owners) happened.cityTaken |= owner != startOwners_[city];
    }
    std::map<int32_t, int32_t> startOwners_, startTaskUnits_;
    std::vector<int32_t> startGroupUnits_, startDefenders_;
};

// The rule states of one run, one per change of turn, and the run's last line.
std::vector<std::string> Turns(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> turns;
    std::string line, turn;
    while (std::getline(in, line)) {
        if ((line.rfind("day ", 0) == 0 || line.rfind("happened ", 0) == 0) && !turn.empty()) {
            turns.push_back(turn);
            turn.clear();
        }
        turn += line + "\n";
    }
    if (!turn.empty()) turns.push_back(turn);
    return turns;
}

// This test again in a fresh process, which plays one run into the file in the given style.
pid_t StartRun(const std::string& file, int style) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string runFile = std::string(kRunFile) + "=" + file;
    const std::string runStyle = std::string(kRunStyle) + "=" + std::to_string(style);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(runFile.c_str()));
    env.push_back(const_cast<char*>(runStyle.c_str()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // Only calls safe after a fork until the new program runs; its report is the exit status.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        execve(self, argv, env.data());
        _exit(9);
    }
    return child;
}

}  // namespace

TEST_F(AIGame, ComputerPlayersPlayEverySampleMapRoundAfterRound) {
    const std::vector<std::string> maps = SampleMaps();
    ASSERT_GE(maps.size(), 5u);
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        StartAllComputer(map, 1234);
        const std::string start = Digest();
        const auto began = std::chrono::steady_clock::now();
        // The large map's armies think longest: fewer rounds there.
        const int rounds = map == "bench128.scn" ? (TestSupport::kUnderThreadSanitizer ? 1 : 3) : kRounds;
        ASSERT_TRUE(PlayRounds(rounds)) << "the game stopped at day " << lastDay;
        std::printf("%s: %d rounds in %.1f s%s\n", map.c_str(), std::min<int>(rounds, lastDay),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                    Game->Scenario ? "" : ", the mission's scripts ended it");
        EXPECT_NE(lastDigest, start) << "the computer players did something";
        if (!Game->Scenario) continue;
        EXPECT_FALSE(s().ConnectionLost);
    }
}

TEST_F(AIGame, OnTheBorderMapComputerPlayersFightRecruitAndTakeACity) {
    StartAllComputer(kBorderMap, kSeed);
    ASSERT_FALSE(happened.unitKilled || happened.recruited || happened.cityTaken);
    ASSERT_TRUE(PlayRounds(kBorderRounds)) << "the game stopped at day " << lastDay;
    ASSERT_NE(Game->Scenario, nullptr);
    EXPECT_TRUE(happened.unitKilled) << "no unit of a group fell";
    EXPECT_TRUE(happened.defenderKilled) << "no city was fought for";
    EXPECT_TRUE(happened.recruited) << "no task took units";
    EXPECT_TRUE(happened.cityTaken) << "no city changed hands";
    // Nobody watches: every fight was a quick one.
    EXPECT_EQ(fights, 0);
}

TEST_F(AIGame, TwoProcessesOfTheSameSeedEndEveryTurnInTheSameRuleState) {
    if (const char* file = std::getenv(kRunFile)) {
        // One run. The second differs from the first in all that must not matter: its cosmetic
        // generator, its walking speed, the real time each tick takes and a frame drawn now and then.
        const int style = std::atoi(std::getenv(kRunStyle));
        Platform::RandomSeed(uint32_t(style));
        if (style == 2) GameSettings.MovementSpeed = 2;
        std::ofstream out(file);
        StartAllComputer(kBorderMap, kSeed);
        int ticks = 0;
        const bool played = PlayRounds(
            kBorderRounds, [&] { out << RuleState() << std::flush; },
            [&] {
                if (style != 2) return;
                if (++ticks % 3 == 0) RenderFrameHook();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
        out << happened.Line() << "\n";
        ASSERT_TRUE(played);
        return;
    }
    TestSupport::TempFolder folder;
    const pid_t first = StartRun(folder / "first", 1);
    const pid_t second = StartRun(folder / "second", 2);
    for (pid_t child : {first, second}) {
        int status = -1;
        for (int i = 0; i < 12000 && waitpid(child, &status, WNOHANG) != child; ++i) usleep(10000);
        if (!WIFEXITED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run status " << status;
    }
    const std::vector<std::string> a = Turns(folder / "first"), b = Turns(folder / "second");
    ASSERT_GT(a.size(), size_t(3 * kBorderRounds));
    // The runs compared hold what could make them part: fights, recruiting and a capture.
    EXPECT_EQ(a.back(), "happened 1111\n");
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) ASSERT_EQ(a[i], b[i]) << "at turn change " << i;
    EXPECT_EQ(a.size(), b.size());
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

// The saved games of seeded all-computer games, byte for byte, as a digest of what the save holds.
// Cosmetic state is saved too (a doodle's frame and tick count, facings), so the ticks come only
// while nothing thinks on another thread: every run ticks at the same points of the game, however
// long the thinking takes. A change of behaviour (or of the sample maps) that changes a digest
// must update it in the same commit, and the commit must say why.
TEST_F(AIGame, SeededGamesSaveTheSameBytes) {
    struct Case {
        const char* map;
        int rounds;
        const char* happenings;
        uint64_t digest;
    };
    // The border map: fights with spells, recruiting and a capture; the single map: a quieter game.
    const Case cases[] = {{kBorderMap, 6, "happened 1111", 0xa7a0158c73a6110bull},
                          {"standalone.scn", 3, "happened 0010", 0x1041cdd11077fb15ull}};
    // Settled: the current player's worker waits for the main thread (an action posted, a result
    // owed, or the dead to go) and no spell's animation is being made ready on a thread.
    auto settled = [&] {
        TPlayer* current = s().GetCurrentPlayer();
        if (current && current->GetResult() != arPending && !s().DeadUnitsPending) return false;
        for (TMapObject* o : s().Objects)
            if (o->Kind == kMapObjectGroup)
                if (DXApp::TActionThread* t = static_cast<TGroup*>(o)->PreparationThread; t && t->IsRunning())
                    return false;
        return true;
    };
    bool stuck = false;
    auto waitSettled = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Game->Scenario && !stuck && !settled()) {
            stuck = std::chrono::steady_clock::now() > end;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    };
    // A quick fight's waits tick too, but not while its planner thinks, for the same reason.
    SetFightWait([&](const std::function<bool()>& done) {
        // The planner raises its done flag just before it stops running: asked again after.
        while (!done())
            if (Game->FightScreen->Fight.IsAIRunning())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            else if (!done())
                Tick();
    });
    struct Unset {
        ~Unset() { SetFightWait(nullptr); }
    } unset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        StartAllComputer(c.map, kSeed);
        // The start ran the application's clock and drew frames for a while of real time: the
        // clock and the cosmetic generators start again from here.
        application_.GameTime = 0;
        Platform::RandomSeed(1);
        std::srand(1);
        waitSettled();
        ASSERT_TRUE(PlayRounds(c.rounds, {}, waitSettled)) << "the game stopped at day " << lastDay;
        ASSERT_FALSE(stuck) << "a worker thought for a minute";
        ASSERT_NE(Game->Scenario, nullptr);
        EXPECT_EQ(happened.Line(), c.happenings);
        uint64_t digest = 1469598103934665603ull;
        {
            std::lock_guard<std::recursive_mutex> world(s().WorldLock);
            Game->SaveGame("seeded.sav", false, false);
            Data::TCryptoStream saved(GameSettings.SaveFolder + "seeded.sav", Platform::FileMode::OpenRead);
            std::vector<uint8_t> bytes(size_t(saved.GetSize()));
            saved.ReadBuffer(bytes.data(), int64_t(bytes.size()));
            for (uint8_t b : bytes) digest = (digest ^ b) * 1099511628211ull;
        }
        EXPECT_EQ(digest, c.digest) << "0x" << std::hex << std::setw(16) << std::setfill('0') << digest;
        Game->CloseScenario();
    }
}
