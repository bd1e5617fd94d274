// TLoadingScreen: shows the loading picture over the whole screen while one long job runs on a
// worker thread, and hands the job's failure back to the caller as an exception. The clock runs
// at 10 ticks a second meanwhile, so the worker gets the machine.
#pragma once

#include <memory>

#include "engine/action_thread.h"
#include "engine/dx_window.h"

namespace Main {

class TLoadingScreen : public DXWin::TDXWindow {
public:
    explicit TLoadingScreen(DXWin::TDXWindowSystem* system);
    ~TLoadingScreen() override;

    // Runs the job and returns once it has ended; its failure is raised again here with its
    // message. The job must not draw or touch the windows.
    void Run(DXApp::TActionThread::TAction job);
    void RunMethod(DXApp::TActionThread::TActionMethod job);

    // A job runs: the session is the worker's until it ends (main thread only).
    bool IsLoading() const { return Worker != nullptr; }

    std::unique_ptr<DXApp::TActionThread> Worker;

private:
    void RunWorker();
};

// The one loading screen, made with the interface at start-up.
extern TLoadingScreen* LoadingScreen;

}  // namespace Main
