// The program's entry: start-up, the message loop, shutdown.
//
// For tests only: THORNVALE_TEST_QUIT_AFTER_TICKS=N makes the running game take one screenshot
// (into "Bmp/" beside the executable, when that folder exists) halfway through its first N ticks
// of the main loop and quit after them, as if the player had chosen to quit.
// THORNVALE_TEST_START_CAMPAIGN_AT_TICK=N clicks the main menu's "Začať" at tick N of the main
// loop; the program then ends with exit code 3 unless the campaign's first mission was running
// when it quit. Nothing else reads either.
#include <cstdlib>
#include <string>

#include "engine/dx_application.h"
#include "foundation/base.h"
#include "frontend/main_menu.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "session/game.h"
#include "program/start_up.h"
#include "widgets/sprite_button.h"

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

// Wraps the tick hook so that the menu's campaign start is clicked at a tick, as the player would,
// and notes whether the first mission runs afterwards.
void StartCampaignAtTick(long ticks, bool& missionRan) {
    DXApp::TDXApplication& app = *DXApp::Application;
    const int32_t start = app.TickCount;
    app.OnUpdate = [&app, tick = app.OnUpdate, start, ticks, &missionRan] {
        if (tick) tick();
        if (long(app.TickCount - start) == ticks && Main::MainMenu) {
            const Platform::TRect r = Main::MainMenu->StartButton->GetScreenRect();
            const intptr_t at = Platform::MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Platform::Backend& backend = Platform::CurrentBackend();
            backend.PostMessage(Platform::WM_MOUSEMOVE, 0, at);
            backend.PostMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, at);
            backend.PostMessage(Platform::WM_LBUTTONUP, 0, at);
        }
        if (Main::Game && Main::Game->Scenario && Main::Game->Mission == 1) missionRan = true;
    };
}

}  // namespace

int main() {
    Base::InitProgramPath();
    const char* quitAfter = std::getenv("THORNVALE_TEST_QUIT_AFTER_TICKS");
    const long ticks = quitAfter ? std::strtol(quitAfter, nullptr, 10) : 0;
    const char* campaignAt = std::getenv("THORNVALE_TEST_START_CAMPAIGN_AT_TICK");
    const long campaignTick = campaignAt ? std::strtol(campaignAt, nullptr, 10) : 0;
    bool missionRan = false;
    int result = Main::RunGame(nullptr, Platform::ShowCommand::Normal, [ticks, campaignTick, &missionRan] {
        if (ticks > 0) QuitAfterTicks(ticks);
        if (campaignTick > 0) StartCampaignAtTick(campaignTick, missionRan);
    });
    if (campaignTick > 0 && !missionRan && result == 0) result = 3;
    Base::DoneProgramPath();
    return result;
}
