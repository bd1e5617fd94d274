// The hooks of the running game, started headless on the sample data: what a frame draws and
// presents, the frame-capture switch, the tick, the surface hooks around a display change and the
// way keys reach the interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/dx_window.h"
#include "engine/window_system.h"
#include "engine/sprite.h"
#include "platform/bitmap.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/pixel_format.h"
#include "support/start_up_fixture.h"

using namespace Main;
using SessionTest::StartUp;

namespace {

// Each test starts the whole game without a real screen and then moves it by hand: the clock
// advances only when a test says so, frames are drawn step by step, and key messages go through
// the backend's queue. Results are read from the last presented frame and from the game's global
// objects. Tests that switch frame capture or video playback on set it back before they end.
class GameHooks : public StartUp {
protected:
    void SetUp() override { InitializeGame(nullptr, Platform::ShowCommand::Normal); }

    // One frame step 10 ms later.
    void Step() {
        clock_.Advance(10);
        application_.FrameStep();
    }
    uint64_t Presented() { return backend_->GetWindow().PresentedFrames(); }
    // The frame is one run of 16-bit pixels, 800 to a row, so (640, 120) is element 120 * 800 +
    // 640 = 96640. The coordinates aren't checked.
    uint16_t FramePixel(int x, int y) { return backend_->GetWindow().LastFrame()[size_t(y) * 800 + size_t(x)]; }
    // A key message through the queue, as the player's key press arrives.
    void Key(uint32_t message, int key, intptr_t lParam = 0) {
        // The queue is emptied before returning, so the effect of the key can be checked right
        // after the call.
        backend_->InjectMessage(message, uintptr_t(key), lParam);
        Platform::Message m;
        while (backend_->PeekMessage(m, true)) backend_->DispatchMessage(m);
    }
};

TEST_F(GameHooks, AFrameDrawsTheWindowsAndPresentsThemExceptWhileAVideoPlays) {
    const uint64_t before = Presented();
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_GT(Presented(), before);
    // The frame shown is the back buffer with the main menu drawn into it.
    ASSERT_TRUE(MainMenu->IsVisible());
    Platform::Surface& back = *D3DFrame::D3DFramework->GetBackBuffer();
    for (auto [x, y] : {std::pair{100, 100}, {640, 120}, {400, 400}}) {
        uint16_t want;
        std::memcpy(&want, back.PixelAt(x, y), 2);
        EXPECT_EQ(FramePixel(x, y), want) << x << "," << y;
        // Without this, two black pictures would pass the comparison above.
        EXPECT_NE(want, 0) << "the menu's picture at " << x << "," << y;
    }
    Platform::Bitmap shot(800, 600);
    // Copied row by row, 800 pixels of 2 bytes being 1600 bytes. The picture is saved in the build
    // folder to be looked at.
    for (int y = 0; y < 600; ++y) std::memcpy(shot.ScanLine(y), &backend_->GetWindow().LastFrame()[size_t(y) * 800], 1600);
    shot.SaveToFile(std::string(THORNVALE_BINARY_DIR) + "/start_up_main_menu.bmp");

    VideoWindow->Playing = true;
    const uint64_t during = Presented();
    // The 200 steps cover two seconds of game clock without a single new frame.
    for (int i = 0; i < 200; ++i) Step();
    EXPECT_EQ(Presented(), during) << "a video owns the screen";
    VideoWindow->Playing = false;
}

TEST_F(GameHooks, CtrlGTogglesFrameCaptureOnlyOnAFirstPress) {
    using namespace Platform;
    struct Case {
        const char* what;
        bool ctrl;
        uint32_t message;
        intptr_t lParam;
        bool captureAfter;
    };
    // The rows build on each other, since the switch keeps its state from one to the next: a first
    // press turns it on, the repeat and the release leave it, the next press turns it off and the
    // one with Alt turns it on again. Reordering them changes the expected values.
    const Case cases[] = {
        {"G alone", false, WM_KEYDOWN, 0, false},
        {"Ctrl+G", true, WM_KEYDOWN, 0, true},
        {"Ctrl+G held: the repeats", true, WM_KEYDOWN, KF_REPEAT_BIT, true},
        {"Ctrl+G let go", true, WM_KEYUP, KF_UP_BIT | KF_REPEAT_BIT, true},
        {"Ctrl+G again", true, WM_KEYDOWN, 0, false},
        {"Ctrl+G with Alt", true, WM_SYSKEYDOWN, KF_ALTDOWN_BIT, true},
    };
    for (const Case& c : cases) {
        if (c.ctrl) Key(WM_KEYDOWN, VK_CONTROL);
        Key(c.message, 'G', c.lParam);
        if (c.ctrl) Key(WM_KEYUP, VK_CONTROL, KF_UP_BIT | KF_REPEAT_BIT);
        EXPECT_EQ(FrameCapture, c.captureAfter) << c.what;
    }
    FrameCapture = false;
}

TEST_F(GameHooks, WithFrameCaptureOnEveryFourthTickAsksForAScreenshot) {
    FrameCapture = true;
    for (int32_t tick = 1; tick <= 12; ++tick) {
        application_.TickCount = tick;
        // Cleared before each call, so a request left from tick 4 can't be taken for one made at
        // tick 5.
        application_.FrameRequest = false;
        GameTickHook();
        EXPECT_EQ(application_.FrameRequest, tick % 4 == 0) << tick;
    }
    FrameCapture = false;
    // Tick 8 is a multiple of four, so only the switch can be what holds the request back.
    application_.TickCount = 8;
    application_.FrameRequest = false;
    GameTickHook();
    EXPECT_FALSE(application_.FrameRequest);
}

TEST_F(GameHooks, KeysReachTheInterface) {
    // A window in front of the menu takes the keys (shown after the menu has come up).
    Step();
    auto* window = new DXWin::TDXWindow(DXWin::WindowSystem, 0, 0);
    std::vector<uint32_t> keys;
    // The handler writes into the local vector, so the window is deleted before the test returns.
    window->OnKeyDown = [&](uint32_t& key, uint32_t) { keys.push_back(key); };
    window->Show();
    Step();
    Platform::InputEvent escape;
    escape.kind = Platform::InputEvent::Kind::KeyDown;
    escape.virtualKey = Platform::VK_ESCAPE;
    backend_->InjectEvent(escape);
    Platform::Message m;
    while (backend_->PeekMessage(m, true)) backend_->DispatchMessage(m);
    // Comparing the whole vector also proves that the key arrived just once.
    EXPECT_EQ(keys, std::vector<uint32_t>{uint32_t(Platform::VK_ESCAPE)});
    delete window;
}

TEST_F(GameHooks, TheMenuDrawsAgainAfterADisplayChangeAndLostSurfaces) {
    Step();
    // Taken before the surfaces are released, as the reference for the picture drawn afterwards.
    const uint16_t sky = FramePixel(100, 100);
    ReleaseSurfacesHook();
    RestoreSurfacesHook();
    ReloadSurfacesHook();
    // The hooks are followed by new frames, so the pixel compared is from a picture drawn after
    // the reload.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(FramePixel(100, 100), sky);
}

}  // namespace
