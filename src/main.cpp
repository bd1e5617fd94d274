// The program's entry: start-up, the message loop, shutdown.
//
// For tests only: THORNVALE_TEST_QUIT_AFTER_TICKS=N makes the running game take one screenshot
// (into "Bmp/" beside the executable, when that folder exists) halfway through its first N ticks
// of the main loop and quit after them, as if the player had chosen to quit. Nothing else reads it.
#include <cstdlib>
#include <string>

#include "engine/dx_application.h"
#include "foundation/base.h"
#include "session/start_up.h"

namespace {

// Wraps the tick hook so that the game quits by itself after a number of ticks.
void QuitAfterTicks(long ticks) {
    DXApp::TDXApplication& app = *DXApp::Application;
    const int32_t start = app.TickCount;
    app.OnUpdate = [&app, tick = app.OnUpdate, start, ticks] {
        if (tick) tick();
        const long elapsed = long(app.TickCount - start);
        if (elapsed == ticks / 2) app.FrameRequest = true;
        if (elapsed >= ticks && !app.Quitting) app.Quit();
    };
}

}  // namespace

int main() {
    Base::InitProgramPath();
    const char* quitAfter = std::getenv("THORNVALE_TEST_QUIT_AFTER_TICKS");
    const long ticks = quitAfter ? std::strtol(quitAfter, nullptr, 10) : 0;
    const int result = Main::RunGame(nullptr, Platform::ShowCommand::Normal, [ticks] {
        if (ticks > 0) QuitAfterTicks(ticks);
    });
    Base::DoneProgramPath();
    return result;
}
