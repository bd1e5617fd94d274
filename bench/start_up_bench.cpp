// What start-up loads from the sample archives: the main data, the global data and the first
// scenario of the campaign, each apart and the three together. The goal for the three together
// on the sample set is 15 ms on one core: "best_ms" against "goal_ms".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "ai/ai_handler_maker.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "foundation/archive.h"
#include "platform/display.h"
#include "platform/window.h"
#include "run_timer.h"
#include "world/scenario.h"

namespace {

// The sample set written once, the archives opened and a headless display made, as start-up has
// them when it loads.
struct Loading {
    Loading() {
        char pattern[] = "/tmp/thornvale-bench-start-up-XXXXXX";
        folder = std::string(::mkdtemp(pattern)) + "/";
        const std::string command = std::string(THORNVALE_MKDATA_PATH) + " all '" + folder + "' >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("mkdata all failed");
        Platform::SelectBackend(Platform::BackendKind::Headless);
        display = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
        display->SelectFullScreen(-1);
        D3DFrame::D3DFramework = display.get();
        Gfx::ProbeDisplayFormat();
        Data::DataPath = folder;
        Data2::OpenArchives();
        // The first mission, as a new campaign loads it.
        Data2::CreateGlobalData();
        if (Data2::GlobalData->Campaign.Count > 0) scenario = Data2::GlobalData->Campaign.Names[0];
        Data2::FreeGlobalData();
    }
    ~Loading() {
        Data2::CloseArchives();
        D3DFrame::D3DFramework = nullptr;
        display.reset();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    bool HasScenario() const { return !scenario.empty() && Data2::ScenarioArchive->FileCount() > 0; }

    std::string folder;
    std::unique_ptr<D3DFrame::TD3DFramework> display;
    std::string scenario;
};

Loading& Shared() {
    static Loading loading;
    return loading;
}

void LoadScenario(const std::string& name) {
    GameData::TScenario scenario(0, AIHandler::MakeAIHandler);
    scenario.LoadFromArchive(*Data2::ScenarioArchive, name);
    benchmark::DoNotOptimize(scenario.Width);
}

void BM_MainData(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        Data2::CreateMainData();
        Data2::FreeMainData();
    }
}
BENCHMARK(BM_MainData)->Unit(benchmark::kMillisecond);

void BM_GlobalData(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        Data2::CreateGlobalData();
        Data2::FreeGlobalData();
    }
}
BENCHMARK(BM_GlobalData)->Unit(benchmark::kMillisecond);

void BM_FirstScenario(benchmark::State& state) {
    Loading& loading = Shared();
    if (!loading.HasScenario()) {
        state.SkipWithError("the sample set holds no scenario yet");
        return;
    }
    Data2::CreateGlobalData();
    for (auto _ : state) LoadScenario(loading.scenario);
    Data2::FreeGlobalData();
}
BENCHMARK(BM_FirstScenario)->Unit(benchmark::kMillisecond);

// The three as start-up and a new campaign run them, one after the other.
void BM_AllThree(benchmark::State& state) {
    Loading& loading = Shared();
    BenchSupport::RunTimer timer;
    for (auto _ : state) {
        timer.Start();
        Data2::CreateMainData();
        Data2::CreateGlobalData();
        if (loading.HasScenario()) LoadScenario(loading.scenario);
        Data2::FreeGlobalData();
        Data2::FreeMainData();
        timer.Stop();
    }
    timer.ReportMilliseconds(state, "ms", 15);
    state.SetLabel(loading.HasScenario() ? "main data, global data, first scenario"
                                         : "main data, global data (no scenario yet)");
}
BENCHMARK(BM_AllThree)->Unit(benchmark::kMillisecond);

}  // namespace
