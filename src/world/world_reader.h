// A computer player's worker holds a TWorldReader while it reads the scenario, and never across a
// wait for the main thread: the main thread holds the same lock while it ticks and draws, so the
// worker never sees the world in the middle of a change.
#pragma once

#include <mutex>

namespace GameData {

class TPlayer;

class TWorldReader {
public:
    // Waits for the main thread to finish its tick or drawing; raises EThreadTermination when the
    // player's stop flag is set meanwhile.
    explicit TWorldReader(TPlayer& player);
    ~TWorldReader();
    TWorldReader(const TWorldReader&) = delete;
    TWorldReader& operator=(const TWorldReader&) = delete;

private:
    std::recursive_mutex& lock_;
};

}  // namespace GameData
