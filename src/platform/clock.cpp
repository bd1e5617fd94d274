/*
 * Gives the game's timing functions one replaceable source of time, falling back to a steady clock
 * when none is set.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace Platform {

namespace {

SteadyClock& Steady() {
    static SteadyClock clock;
    return clock;
}

std::atomic<Clock*> current{nullptr};

}  // namespace

uint32_t SteadyClock::Milliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; compare readings
    // with TimeDifference.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClock(Clock* clock) { current = clock; }

Clock& CurrentClock() {
    Clock* clock = current.load();
    return clock ? *clock : Steady();
}

uint32_t TimeGetTime() { return CurrentClock().Milliseconds(); }
uint32_t GetTickCount() { return CurrentClock().Milliseconds(); }
void SleepMs(uint32_t ms) { CurrentClock().Sleep(ms); }

}  // namespace Platform
