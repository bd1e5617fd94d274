// The reachable-range fill on the 128 x 128 sample map, from one of the current player's groups,
// against a plain Dijkstra over the same step costs; the third benchmark runs both in one loop
// and reports how many times slower the fill is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <queue>
#include <stdexcept>

#include "sample_set.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace {

using namespace GameData;

// Loads the scenario, picks a starting group and keeps a reference cost table beside the
// scenario's own range layer. The constructor runs both searches once and throws if a cell
// differs, so the timed loops start only after the results have matched. The benchmarks share one
// instance through Map(), and each pass repeats its search from the same group.
struct BenchMap {
    std::unique_ptr<TScenario> scenario = BenchSupport::SampleSet::Get().Load("bench128.scn");
    TGroup* mover = nullptr;
    std::vector<int32_t> best;

    BenchMap() {
        // The current player's group nearest the middle of the map: its range spreads widest.
        for (TMapObject* object : scenario->Objects) {
            if (object->Kind != kMapObjectGroup) continue;
            auto* group = static_cast<TGroup*>(object);
            if (group->PlayerIndex != scenario->CurrentPlayerIndex) continue;
            // The strict comparison keeps the earlier group in Objects when two are equally near.
            if (!mover || Distance(group) < Distance(mover)) mover = group;
        }
        if (!mover) throw std::runtime_error("bench128.scn has no group of its current player");
        // Both answer the same question: a fill that differs would measure nothing.
        scenario->ComputeRange(mover->Column(), mover->Row(), mover);
        Dijkstra();
        for (size_t i = 0; i < best.size(); ++i)
            if (best[i] != scenario->RangeLayer[i]) throw std::runtime_error("the range fill differs from Dijkstra");
    }

    // Squared, since only the order matters: on a 128 x 128 map the middle is (64, 64), and a
    // group at (60, 67) gives 16 + 9 = 25.
    int32_t Distance(const TGroup* g) const {
        int32_t dc = g->Column() - scenario->Width / 2, dr = g->Row() - scenario->Height / 2;
        return dc * dc + dr * dr;
    }

    void Dijkstra() {
        const TScenario& s = *scenario;
        const TPlayer* player = mover->GetPlayer();
        // Resets the whole table, since costs left from the last run would stop the search at its
        // first step.
        best.assign(size_t(s.Width) * s.Height, kRangeUnreachable);
        using Entry = std::pair<int32_t, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        int start = s.CellIndex(mover->Column(), mover->Row());
        best[start] = 0;
        open.push({0, start});
        while (!open.empty()) {
            auto [cost, cell] = open.top();
            open.pop();
            // A queued entry can't be changed, so a cheaper path pushes the cell again: reached at
            // 9 and then at 7, it is expanded at 7, and the entry with 9 is dropped here.
            if (cost != best[cell]) continue;
            // Undoes CellIndex, so it relies on cells being numbered row by row.
            int c = cell % s.Width, r = cell / s.Width;
            for (int d = 0; d < kDirectionCount; ++d) {
                int nc = c + kDirColumnStep[d], nr = r + kDirRowStep[d];
                if (!s.IsOnMap(nc, nr)) continue;
                int32_t step = s.StepCostFor(c, r, nc, nr, player);
                if (step >= kImpassableCost) continue;
                int32_t value = cost + step;
                int next = s.CellIndex(nc, nr);
                if (value <= kRangeLimit && value < best[next]) {
                    best[next] = value;
                    open.push({value, next});
                }
            }
        }
    }
};

// Built on the first call, which each benchmark makes before its loop, so loading and the check
// stay out of the timings.
BenchMap& Map() {
    static BenchMap map;
    return map;
}

void RangeFill(benchmark::State& state) {
    BenchMap& map = Map();
    for (auto _ : state) {
        map.scenario->ComputeRange(map.mover->Column(), map.mover->Row(), map.mover);
        benchmark::DoNotOptimize(map.scenario->RangeLayer.data());
    }
}
BENCHMARK(RangeFill);

void ReferenceDijkstra(benchmark::State& state) {
    BenchMap& map = Map();
    for (auto _ : state) {
        map.Dijkstra();
        benchmark::DoNotOptimize(map.best.data());
    }
}
BENCHMARK(ReferenceDijkstra);

void RangeFillAgainstDijkstra(benchmark::State& state) {
    BenchMap& map = Map();
    using Clock = std::chrono::steady_clock;
    Clock::duration fill{}, reference{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        map.scenario->ComputeRange(map.mover->Column(), map.mover->Row(), map.mover);
        auto t1 = Clock::now();
        map.Dijkstra();
        benchmark::DoNotOptimize(map.best.data());
        auto t2 = Clock::now();
        fill += t1 - t0;
        reference += t2 - t1;
    }
    // A ratio of summed times, so longer passes weigh more; a reference total of zero ticks is
    // replaced by 1 to keep the division defined.
    state.counters["fill_to_dijkstra"] = double(fill.count()) / double(reference.count() ? reference.count() : 1);
}
BENCHMARK(RangeFillAgainstDijkstra);

}  // namespace
