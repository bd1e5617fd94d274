// The reachable-range fill on a 128 x 128 map against a plain Dijkstra over the same costs; the
// third benchmark runs both in one loop and reports how many times slower the fill is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <queue>
#include <random>

#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace {

using namespace GameData;

struct BenchMap {
    Data2::TRuleConstants rules;
    TUnitDefinitions definitions;
    TScenario scenario{0};
    TGroup* mover = nullptr;

    BenchMap() {
        rules.Values[Data2::rcHeightStep1] = 2;
        rules.Values[Data2::rcHeightStep2] = 5;
        rules.Values[Data2::rcHeightStep3] = 10;
        definitions.Rules = &rules;
        SetUnitDefinitions(&definitions);
        const int side = 128;
        scenario.Width = scenario.Height = side;
        size_t cells = size_t(side) * side;
        std::mt19937 random(42);
        scenario.Heights.resize(cells);
        scenario.Costs.resize(cells);
        // Rolling ground of cheap and dear cells with some rocks, as a generated sample map.
        for (size_t i = 0; i < cells; ++i) {
            scenario.Heights[i] = int16_t(random() % 6);
            scenario.Costs[i] = random() % 25 == 0 ? 255 : uint8_t(2 + random() % 6);
        }
        scenario.SavedHeights = scenario.Heights;
        scenario.SavedCosts = scenario.Costs;
        scenario.Occupancy.assign(cells, nullptr);
        scenario.RangeLayer.assign(cells, kRangeUnreachable);
        scenario.CostMap.assign(cells, 0);
        scenario.Players.Add(new TPlayer(&scenario));
        mover = new TGroup(&scenario);
        mover->X = 64 * 40 + 20;
        mover->Y = 64 * 40 + 20;
        mover->PlayerIndex = 0;
        scenario.Objects.Add(mover);
    }
    ~BenchMap() { SetUnitDefinitions(nullptr); }

    int32_t Dijkstra() const {
        std::vector<int32_t> best(size_t(scenario.Width) * scenario.Height, kRangeUnreachable);
        using Entry = std::pair<int32_t, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        int start = scenario.CellIndex(64, 64);
        best[start] = 0;
        open.push({0, start});
        while (!open.empty()) {
            auto [cost, cell] = open.top();
            open.pop();
            if (cost != best[cell]) continue;
            int c = cell % scenario.Width, r = cell / scenario.Width;
            for (int d = 0; d < kDirectionCount; ++d) {
                int nc = c + kDirColumnStep[d], nr = r + kDirRowStep[d];
                if (!scenario.IsOnMap(nc, nr)) continue;
                int32_t step = scenario.StepCostFor(c, r, nc, nr, nullptr);
                if (step >= kImpassableCost) continue;
                int32_t value = cost + step;
                int next = scenario.CellIndex(nc, nr);
                if (value <= kRangeLimit && value < best[next]) {
                    best[next] = value;
                    open.push({value, next});
                }
            }
        }
        return best[scenario.CellIndex(127, 127)];
    }
};

BenchMap& Map() {
    static BenchMap map;
    return map;
}

void RangeFill(benchmark::State& state) {
    BenchMap& map = Map();
    for (auto _ : state) {
        map.scenario.ComputeRange(64, 64, map.mover);
        benchmark::DoNotOptimize(map.scenario.RangeLayer.data());
    }
}
BENCHMARK(RangeFill);

void ReferenceDijkstra(benchmark::State& state) {
    BenchMap& map = Map();
    for (auto _ : state) benchmark::DoNotOptimize(map.Dijkstra());
}
BENCHMARK(ReferenceDijkstra);

void RangeFillAgainstDijkstra(benchmark::State& state) {
    BenchMap& map = Map();
    using Clock = std::chrono::steady_clock;
    Clock::duration fill{}, reference{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        map.scenario.ComputeRange(64, 64, map.mover);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(map.Dijkstra());
        auto t2 = Clock::now();
        fill += t1 - t0;
        reference += t2 - t1;
    }
    state.counters["fill_to_dijkstra"] = double(fill.count()) / double(reference.count() ? reference.count() : 1);
}
BENCHMARK(RangeFillAgainstDijkstra);

}  // namespace
