// What the running game costs the machine while it waits for the player: the process's CPU time
// per second of wall time at the main menu, on an idle map and while a group walks, headless and
// in a real window (on an Xvfb server this program starts, when Xvfb is installed), with the
// ticks and frames counted over the same run. The goal: at most 15 % of one core at the menu and
// on an idle map, at 100 ticks a second.
//
// Each case runs the whole game on the sample set in a child process of its own, with the real
// clock, and drives it from its tick hook as a player would: past the menu with "Začať", the
// briefing and the opening talk, then a walk ordered again whenever the group stands.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/dx_application.h"
#include "engine/window_system.h"
#include "foundation/base.h"
#include "frontend/main_menu.h"
#include "platform/messages.h"
#include "sample_set.h"
#include "platform/window.h"
#include "session/game.h"
#include "program/start_up.h"
#include "session/talk_dialog.h"
#include "widgets/briefing.h"
#include "widgets/sprite_button.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace {

namespace fs = std::filesystem;

enum class Place { Menu, IdleMap, Walk };
enum class Screen { Headless, Window };

constexpr double kSettleSeconds = 2;
constexpr double kMeasureSeconds = 5;
constexpr double kGiveUpSeconds = 90;

// The sample set written once, without its videos (start-up would stop to play them).
struct SampleSet {
    SampleSet() : folder(BenchSupport::WriteSampleFolder("/tmp/thornvale-bench-idle-cpu-XXXXXX")) {
        fs::remove_all(folder + "Video");
    }
    ~SampleSet() { fs::remove_all(folder); }
    std::string folder;
};

SampleSet& Samples() {
    static SampleSet set;
    return set;
}

// An X server on a display of its own, for the real window; no TCP, only its local socket.
class XServer {
public:
    XServer() {
        for (int n = 150; n < 200 && pid_ <= 0; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string display = ":" + std::to_string(n);
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid < 0) return;
            for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) break;
                ::usleep(100 * 1000);
            }
            if (fs::exists(socket)) {
                pid_ = pid;
                display_ = display;
            } else {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

XServer& Server() {
    static XServer server;
    return server;
}

struct Figures {
    double cpuSeconds = 0, wallSeconds = 0;
    int32_t ticks = 0;
    float framesPerSecond = 0;
    char error[120] = {};
};

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Click(DXWin::TDXControl* control) {
    const Platform::TRect r = control->GetScreenRect();
    const intptr_t at = Platform::MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Platform::Backend& backend = Platform::CurrentBackend();
    backend.PostMessage(Platform::WM_MOUSEMOVE, 0, at);
    backend.PostMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, at);
    backend.PostMessage(Platform::WM_LBUTTONUP, 0, at);
}

void PressEscape() {
    Platform::Backend& backend = Platform::CurrentBackend();
    backend.PostMessage(Platform::WM_KEYDOWN, Platform::VK_ESCAPE, 0);
    backend.PostMessage(Platform::WM_CHAR, 27, 0);
    backend.PostMessage(Platform::WM_KEYUP, Platform::VK_ESCAPE, 0);
}


// The viewer's first group on the map, when it is the viewer's turn.
GameData::TGroup* PlayersGroup() {
    if (!Main::Game || !Main::Game->Scenario) return nullptr;
    GameData::TScenario& scenario = *Main::Game->Scenario;
    GameData::TPlayer* player = scenario.GetCurrentPlayer();
    if (!player) return nullptr;
    for (GameData::TMapObject* object : scenario.Objects)
        if (auto* group = dynamic_cast<GameData::TGroup*>(object); group && group->GetPlayer() == player) return group;
    return nullptr;
}

// The group, rested, is sent to the farthest cell it can reach, as a click on that cell would.
void SendOnAWalk(GameData::TGroup& group) {
    GameData::TScenario& scenario = *group.Scenario;
    for (GameData::TUnit* unit : group.Units)
        if (unit) {
            unit->BaseStats.ActionPoints.Value = unit->Stats.GetMax(unit->Stats.ActionPoints);
            unit->RecalcStats(true);
        }
    const int32_t column = group.X / 40, row = group.Y / 40;
    scenario.ComputeRange(column, row, &group);
    int32_t best = 0, bestColumn = column, bestRow = row;
    for (int32_t r = 0; r < scenario.Height; ++r)
        for (int32_t c = 0; c < scenario.Width; ++c) {
            const int32_t cost = scenario.RangeLayer[size_t(scenario.CellIndex(c, r))];
            if (cost < 255 && cost > best && !scenario.Occupancy[size_t(scenario.CellIndex(c, r))]) {
                best = cost;
                bestColumn = c;
                bestRow = r;
            }
        }
    GameData::TPlayer* player = scenario.GetCurrentPlayer();
    player->PostAction(true, GameData::MakeAction(GameData::paSelectObject, {group.ID}));
    player->PostAction(true, GameData::MakeMoveGroupAction(bestColumn, bestRow, 0, 0, 0, 0, 0, 1));
}

// Runs in the child: the game, driven to the place from its tick hook, measured there, then quit.
// The hook captures nothing: the game replaces the hook while it runs (a modal loop installs its
// own and puts the old one back), and the driver's state must outlive that.
struct Driver {
    Place place = Place::Menu;
    Figures* out = nullptr;
    DXApp::THook gameTick;
    enum class Phase { Reach, Settle, Measure } phase = Phase::Reach;
    double start = 0, phaseStart = 0, cpuStart = 0;
    int32_t tickStart = 0, lastClick = -1000;
    bool startClicked = false;

    void Tick();
};

Driver driver;

void Driver::Tick() {
    DXApp::TDXApplication& app = *DXApp::Application;
    if (app.Quitting) return;
    const double now = WallSeconds();
    if (now - start > kGiveUpSeconds) {
        std::snprintf(out->error, sizeof out->error, "the place was not reached");
        app.Quit();
        return;
    }
    // What stands between the menu and the map: the briefing and the talks, answered.
    const bool briefing =
        DXWin::WindowSystem && dynamic_cast<Main::TScenarioBookWindow*>(DXWin::WindowSystem->ActiveWindow) != nullptr;
    const bool talk = Main::Game && Main::Game->TalkDialog && Main::Game->TalkDialog->IsVisible();
    if (app.TickCount - lastClick >= 100) {
        if (briefing) {
            PressEscape();
            lastClick = app.TickCount;
        } else if (talk) {
            Click(Main::Game->TalkDialog);
            lastClick = app.TickCount;
        }
    }
    const bool menu = Main::MainMenu && Main::MainMenu->IsVisible();
    GameData::TGroup* group = PlayersGroup();
    const bool onMap = Main::Game && Main::Game->Scenario && Main::Game->Active && !menu && !briefing && !talk && group;
    if (place == Place::Walk && phase != Phase::Reach && group && group->State == GameData::kGroupIdle)
        SendOnAWalk(*group);
    switch (phase) {
        case Phase::Reach:
            if (place == Place::Menu ? menu : onMap) {
                phase = Phase::Settle;
                phaseStart = now;
            } else if (place != Place::Menu && menu && !startClicked && Main::MainMenu->StartButton->IsEnabled()) {
                Click(Main::MainMenu->StartButton);
                startClicked = true;
            }
            break;
        case Phase::Settle:
            if (now - phaseStart >= kSettleSeconds) {
                phase = Phase::Measure;
                phaseStart = now;
                cpuStart = CpuSeconds();
                tickStart = app.TickCount;
            }
            break;
        case Phase::Measure:
            if (now - phaseStart >= kMeasureSeconds) {
                out->cpuSeconds = CpuSeconds() - cpuStart;
                out->wallSeconds = now - phaseStart;
                out->ticks = app.TickCount - tickStart;
                out->framesPerSecond = app.FramesPerSecond;
                app.Quit();
            }
            break;
    }
}

void Drive(Place place, Figures& out) {
    driver.place = place;
    driver.out = &out;
    driver.start = WallSeconds();
    driver.gameTick = DXApp::Application->OnUpdate;
    DXApp::Application->OnUpdate = [] {
        if (driver.gameTick) driver.gameTick();
        driver.Tick();
    };
}

[[noreturn]] void RunChild(Place place, Screen screen, const std::string& display, int pipe) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (screen == Screen::Window) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::unsetenv("THORNVALE_HEADLESS");
        Platform::SelectBackend(Platform::BackendKind::Sdl);
    } else {
        Platform::SelectBackend(Platform::BackendKind::Headless);
    }
    Base::ProgramFolder = Samples().folder;
    Figures figures;
    Main::RunGame(nullptr, Platform::ShowCommand::Normal, [&] { Drive(place, figures); });
    if (figures.wallSeconds <= 0 && !figures.error[0]) std::snprintf(figures.error, sizeof figures.error, "the game ended");
    const ssize_t written = ::write(pipe, &figures, sizeof figures);
    ::_exit(written == ssize_t(sizeof figures) ? 0 : 1);
}

void IdleCpu(benchmark::State& state, Place place, Screen screen) {
    std::string display;
    if (screen == Screen::Window) {
        display = Server().Display();
        if (display.empty()) {
            state.SkipWithError("no Xvfb to open a real window on");
            return;
        }
    }
    Samples();
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            RunChild(place, screen, display, fds[1]);
        }
        ::close(fds[1]);
        Figures figures;
        pollfd wait{fds[0], POLLIN, 0};
        const bool answered = ::poll(&wait, 1, int(kGiveUpSeconds + 30) * 1000) == 1 &&
                              ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
        ::close(fds[0]);
        if (!answered) ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!answered) {
            const std::string why = WIFSIGNALED(status) ? "the game ended by signal " + std::to_string(WTERMSIG(status))
                                                        : "the game did not answer";
            state.SkipWithError(why.c_str());
            return;
        }
        if (figures.error[0]) {
            state.SkipWithError(figures.error);
            return;
        }
        state.SetIterationTime(figures.wallSeconds);
        state.counters["cpu_percent_of_a_core"] = 100.0 * figures.cpuSeconds / figures.wallSeconds;
        // The walk has no goal: a moving group is drawn and animated every tick.
        if (place != Place::Walk) state.counters["goal_cpu_percent_of_a_core"] = 15;
        state.counters["ticks_per_second"] = double(figures.ticks) / figures.wallSeconds;
        state.counters["frames_per_second"] = figures.framesPerSecond;
    }
}

}  // namespace

#define IDLE_CPU(name, place, screen) \
    BENCHMARK_CAPTURE(IdleCpu, name, place, screen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
IDLE_CPU(headless_menu, Place::Menu, Screen::Headless);
IDLE_CPU(headless_idle_map, Place::IdleMap, Screen::Headless);
IDLE_CPU(headless_walk, Place::Walk, Screen::Headless);
IDLE_CPU(window_menu, Place::Menu, Screen::Window);
IDLE_CPU(window_idle_map, Place::IdleMap, Screen::Window);
IDLE_CPU(window_walk, Place::Walk, Screen::Window);
