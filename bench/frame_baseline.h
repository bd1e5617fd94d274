// The yardstick of the drawing benchmarks: one memcpy of an 800 x 600 frame of 16-bit pixels
// (960,000 bytes) between two buffers that are warm in the cache, as the back buffer and the map
// surface are while a frame is drawn.
//
// A benchmark times its operation and this copy alternately in the same loop, so that both see the
// same load on the machine. After each operation the copy runs once untimed and then three times
// timed, of which the fastest counts: whatever the operation did to the cache, the copy measured
// is a warm one, and every benchmark that uses this helper measures the same thing. The counters are "memcpy_us" (the warm copy) and
// "vs_memcpy" (how many such copies one operation costs).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BenchSupport {

constexpr size_t FrameBytes = size_t(800) * 600 * 2;

class FrameCopy {
public:
    explicit FrameCopy(size_t bytes = FrameBytes) : from_(bytes, 0x5A), to_(bytes, 0) {}

    void Copy() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
    }

    // One warm copy, in seconds: the fastest of three back to back after one untimed copy.
    double TimeWarm() {
        Copy();
        double best = 0;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            Copy();
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (i == 0 || t < best) best = t;
        }
        return best;
    }

private:
    std::vector<uint8_t> from_, to_;
};

// Runs op once per iteration, alternating with a warm frame copy, and reports their ratio;
// prepare (untimed) runs before each op.
template <typename Op, typename Prepare>
void AgainstFrameCopy(benchmark::State& state, Op op, Prepare prepare) {
    FrameCopy copy;
    double opSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        op();
        benchmark::ClobberMemory();
        opSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        copySeconds += copy.TimeWarm();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["memcpy_us"] = n > 0 ? copySeconds / n * 1e6 : 0;
    state.counters["vs_memcpy"] = copySeconds > 0 ? opSeconds / copySeconds : 0;
}

template <typename Op>
void AgainstFrameCopy(benchmark::State& state, Op op) {
    AgainstFrameCopy(state, op, [] {});
}

}  // namespace BenchSupport
