// A test's wait for something another thread or process does: the condition polled until it
// holds, instead of a guessed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Polls condition every millisecond; false when it does not hold within limitMs, which only a
// hang reaches.
inline bool Eventually(const std::function<bool()>& condition, int limitMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
