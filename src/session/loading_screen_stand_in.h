// Stand-in for the loading screen until the front end's own is built: the least that start-up
// asks of it. It runs one job on a worker thread while the game loop goes on at 10 ticks per
// second, and raises the job's failure on the main thread.
#pragma once

#include <functional>

namespace Main {

class TLoadingScreenStandIn {
public:
    void Run(void (*job)());
    void RunMethod(std::function<void()> job);
};

extern TLoadingScreenStandIn* LoadingScreen;

}  // namespace Main
