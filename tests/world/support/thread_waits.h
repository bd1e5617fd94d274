// Waits of a test on another thread: a condition polled until it holds, and whether a thread has
// reached a wait (Linux shows it sleeping), so that a test looks at a blocked worker once it is
// blocked instead of after a guessed time.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "common/eventually.h"

namespace WorldTest {

using TestSupport::Eventually;

// The calling thread's id, as /proc names it.
inline pid_t CurrentThreadID() { return gettid(); }

// Whether the thread of this process sleeps: blocked on a lock, a condition or a pause. False for
// id 0 and for a thread that has ended.
inline bool ThreadSleeps(pid_t thread) {
    if (thread == 0) return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the name, which stands in parentheses and may hold any character.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

}  // namespace WorldTest
