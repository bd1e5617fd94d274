// The millisecond clock under the game's timing: a 32-bit count that wraps, read as the
// multimedia timer was. It is replaceable, so tests can drive the frame step with a fake time.
#pragma once

#include <atomic>
#include <cstdint>

namespace Platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // True when time passes by itself, so that waiting for it is worth the wait.
    virtual bool RunsInRealTime() const { return false; }
};

// Real time from a steady clock.
class SteadyClock : public Clock {
public:
    uint32_t Milliseconds() override;
    void Sleep(uint32_t ms) override;
    bool RunsInRealTime() const override { return true; }
};

// Time that moves only when told to; sleeping moves it on at once.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Milliseconds() override { return now_.load(); }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Set(uint32_t ms) { now_ = ms; }
    void Advance(uint32_t ms) { now_ += ms; }

private:
    std::atomic<uint32_t> now_;
};

// The clock in use; null puts the steady clock back. The caller keeps ownership.
void SetClock(Clock* clock);
Clock& CurrentClock();

// Milliseconds of the current clock (differences wrap as unsigned 32-bit values).
uint32_t TimeGetTime();
// Milliseconds since start-up for seeding; same clock.
uint32_t GetTickCount();
void SleepMs(uint32_t ms);

// a - b for two clock readings, as a signed difference that survives the wrap.
inline int32_t TimeDifference(uint32_t a, uint32_t b) { return int32_t(a - b); }

}  // namespace Platform
