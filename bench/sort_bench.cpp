// The shared quicksort on a shuffled order and on the order McIlroy's adversary finds against its
// partition: the partition is kept (it fixes the order of equal elements), so the adversary's
// order still takes quadratic time; only the depth is bounded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/sort_adversary.h"
#include "foundation/data_object.h"

namespace {

void Sort(benchmark::State& state, const std::vector<int>& order) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> items = order;
        state.ResumeTiming();
        Data::SortPointers(items.data(), int(items.size()), SortAdversary::CompareValues());
        benchmark::DoNotOptimize(items.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortPointersShuffled(benchmark::State& state) {
    std::vector<int> order(size_t(state.range(0)));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    Sort(state, order);
}
BENCHMARK(BM_SortPointersShuffled)->Arg(2000)->Arg(8000)->Arg(32000)->Complexity();

void BM_SortPointersKillerOrder(benchmark::State& state) {
    Sort(state, SortAdversary::KillerOrder(int(state.range(0))));
}
BENCHMARK(BM_SortPointersKillerOrder)->Arg(2000)->Arg(8000)->Arg(32000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
