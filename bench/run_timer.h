// Times each run of a benchmark's loop on its own, so that the figure a goal names (the time of
// one start-up, how many times faster than real time one minute mixes) is read off the output:
// "<name>" from the mean run and "best_<name>" from the fastest, which a busy machine disturbs
// least. The goal stands beside them as "goal_<name>".
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace BenchSupport {

class RunTimer {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        total_ += t;
        best_ = std::min(best_, t);
        ++runs_;
    }

    // The time of one run in milliseconds.
    void ReportMilliseconds(benchmark::State& state, const std::string& name, double goal) const {
        if (runs_ == 0) return;
        state.counters[name] = total_ / runs_ * 1e3;
        state.counters["best_" + name] = best_ * 1e3;
        state.counters["goal_" + name] = goal;
    }
    // How many times faster than real time one run went, one run standing for `seconds` of sound.
    void ReportRatio(benchmark::State& state, const std::string& name, double seconds, double goal) const {
        if (runs_ == 0) return;
        state.counters[name] = seconds / (total_ / runs_);
        state.counters["best_" + name] = seconds / best_;
        state.counters["goal_" + name] = goal;
    }

private:
    std::chrono::steady_clock::time_point start_;
    double total_ = 0, best_ = std::numeric_limits<double>::infinity();
    int runs_ = 0;
};

}  // namespace BenchSupport
