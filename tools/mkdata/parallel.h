// Independent pieces of drawing spread over a few threads. Each index is worked by exactly one
// call, so the results do not depend on how the work was shared.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace MkData {

// Calls work(i) for every i in 0 .. count - 1 on up to four threads; the first exception thrown
// is passed on once all threads have stopped.
inline void ParallelFor(size_t count, const std::function<void(size_t)>& work) {
    const size_t threads = std::min<size_t>({4, count, std::max(1u, std::thread::hardware_concurrency())});
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        for (size_t i; (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace MkData
