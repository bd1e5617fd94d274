/*
 * RunMethod starts the worker, then runs the application's loop inside the call until a flag set
 * by the loop's own callback shows that the worker has stopped; Run only forwards to it. The
 * outcome and error text are copied out before the worker is freed, and a failure is thrown last,
 * when the tick rate has been set again.
 */
#include "session/loading_screen_stand_in.h"

#include <memory>

#include "engine/action_thread.h"
#include "engine/dx_application.h"
#include "platform/clock.h"
#include "platform/exceptions.h"

namespace Main {

TLoadingScreenStandIn* LoadingScreen = nullptr;

void TLoadingScreenStandIn::Run(void (*job)()) { RunMethod(job); }

void TLoadingScreenStandIn::RunMethod(std::function<void()> job) {
    auto worker = std::make_unique<DXApp::TActionThread>();
    worker->SetActionMethod(std::move(job));
    worker->Start();
    DXApp::TDXApplication& app = *DXApp::Application;
    app.SetTicksPerSecond(10);
    bool done = false;
    // The lambda calls the application's usual update hook itself, so that the regular work of a
    // tick goes on during the job.
    const DXApp::THook tick = app.OnUpdate;
    app.RunUntil(
        &done,
        [&] {
            if (tick) tick();
            done = !worker->IsRunning();
        },
        nullptr);
    // The loop also ends when the game quits meanwhile: the job is then waited for here.
    while (worker->IsRunning()) Platform::SleepMs(10);
    app.SetTicksPerSecond(100);
    const bool failed = !worker->Success();
    const std::string error = worker->ErrorText();
    worker.reset();
    if (failed) throw Platform::Exception(error);
}

}  // namespace Main
