// One player's fog recomputed on the 128 x 128 sample map: its sources gathered, every group's
// sight run over the heights, its areas revealed; and the same with the minimap picture redrawn,
// as every update of a fog does.
#include <benchmark/benchmark.h>

#include "sample_set.h"
#include "world/fog.h"
#include "world/player.h"

namespace {

void Recompute(benchmark::State& state, bool minimap) {
    auto scenario = BenchSupport::SampleSet::Get().Load("bench128.scn");
    GameData::TFog& fog = *scenario->Players[1]->Fog;
    for (auto _ : state) {
        fog.GatherSightSources();
        fog.Recompute();
        if (minimap) fog.DrawMinimap();
        fog.DropSightSources();
        benchmark::DoNotOptimize(fog.Cells.data());
    }
    state.counters["groups"] = double(scenario->Objects.Count());
}

void BM_FogRecompute(benchmark::State& state) { Recompute(state, false); }
BENCHMARK(BM_FogRecompute)->Unit(benchmark::kMicrosecond);

void BM_FogRecomputeWithMinimap(benchmark::State& state) { Recompute(state, true); }
BENCHMARK(BM_FogRecomputeWithMinimap)->Unit(benchmark::kMicrosecond);

}  // namespace
