/*
 * The application object is started and switched between full screen and a window on a memory
 * display that can be told to fail. A test calls Init with a flag value, starts the application in
 * one of the two ways, and then switches it by direct calls or window messages. Results are read
 * from the hook log, the last message box, the saved window state and the display's current mode.
 * The log is cleared before a step so that it holds just the hooks of that step.
 */
#include <gtest/gtest.h>

#include "application_fixture.h"
#include "engine/directx_errors.h"

using namespace DXApp;
using namespace Platform;

namespace {

// The memory display with failures on request.
class FailingDisplay : public TMemoryDisplay {
public:
    void SelectFullScreen(int m) override {
        // Throws before calling the base, so a failed switch leaves the memory display as it was.
        // The failMode >= 0 test matters because -1 is also a mode the tests ask for; without it,
        // a default-mode request would match the idle value and fail.
        if (failFullScreen || (failMode >= 0 && m == failMode)) throw DXWin::EDirectDrawError::CreatePlain("Mode failed.");
        TMemoryDisplay::SelectFullScreen(m);
    }
    void CreateDeviceFullScreen(int m) override {
        // Obeys failMode but not failFullScreen, so that flag breaks selecting full screen and
        // leaves this call working.
        if (failMode >= 0 && m == failMode) throw DXWin::EDirectDrawError::CreatePlain("Mode failed.");
        TMemoryDisplay::CreateDeviceFullScreen(m);
    }
    void SelectWindowed(const Rect& r) override {
        if (failWindowed)
            throw DXWin::EDirectDrawError::CreatePlain(
                "Application requires 16-bit or higher display mode to run in a window.");
        TMemoryDisplay::SelectWindowed(r);
    }
    bool failFullScreen = false;
    bool failWindowed = false;
    // -1 means that no mode fails.
    int failMode = -1;
};

class FullScreenTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        // Done after the base set-up, so this display replaces whatever was in place. The pointer
        // refers to a member, which the fixture keeps alive for the whole test.
        DXApp::ApplicationDisplay = &failing;
    }
    FailingDisplay failing;
    // An empty string means that no box has been shown; otherwise the newest one counts.
    std::string LastBox() { return backend->ShownMessages().empty() ? "" : backend->ShownMessages().back().text; }
};

}  // namespace

TEST_F(FullScreenTest, StartFullScreenRemembersTheWindowForLater) {
    Init(0xA0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    EXPECT_EQ(log, (Hooks{"device"}));
    EXPECT_TRUE(app->Active);
    EXPECT_FALSE(app->Busy);
    EXPECT_TRUE(app->ClockReset);
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_TRUE(backend->GetWindow().IsFullScreen());
    EXPECT_TRUE(backend->GetWindow().IsVisible());
    EXPECT_EQ(failing.CurrentMode(), TMemoryDisplay::kDefaultMode);
    // The mode is saved as it was asked for, -1, although the display resolved it to its default
    // mode.
    EXPECT_EQ(app->SavedMode, -1);
    EXPECT_EQ(app->SavedStyle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);  // 0x80: fixed frame
    EXPECT_EQ(app->SavedWindowRect.left, 50);
    EXPECT_EQ(app->SavedWindowRect.top, 50);
}

TEST_F(FullScreenTest, StartWindowedShowsTheClientArea) {
    Init(0x80);
    app->StartWindowed(ShowCommand::Maximized, 300, 170, 800, 600);  // maximised becomes normal
    EXPECT_TRUE(app->IsWindowed());
    EXPECT_TRUE(app->Active);
    EXPECT_FALSE(backend->GetWindow().IsMaximized());
    EXPECT_FALSE(backend->GetWindow().IsResizable());
    EXPECT_EQ(app->ClientRect.Width(), 800);
    EXPECT_EQ(app->ClientRect.Height(), 600);
    EXPECT_EQ(failing.client, app->ClientRect);
    EXPECT_EQ(log, (Hooks{"device"}));
}

TEST_F(FullScreenTest, MinimisedWindowedStartIsInactive) {
    Init(0x00);
    app->StartWindowed(ShowCommand::Minimized, 300, 170, 800, 600);
    EXPECT_FALSE(app->Active);
    EXPECT_EQ(app->ClientRect, (Rect{0, 0, 16, 16}));
    EXPECT_TRUE(backend->GetWindow().IsResizable());
}

TEST_F(FullScreenTest, FailingWindowedStartFallsBackToFullScreenWithTheFlag) {
    // Flag 0x04 allows the fall back to full screen at start; the second half of the test repeats
    // the start without it.
    Init(0x04);
    failing.failWindowed = true;
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    // The box joins the display's own error text, a blank line and what the application does next.
    EXPECT_EQ(LastBox(),
              "Application requires 16-bit or higher display mode to run in a window.\n\n"
              "Error initializing windowed mode. Switching to fullscreen.");
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_EQ(failing.CurrentMode(), TMemoryDisplay::kDefaultMode);
    // The saved window does not take the requested 300, 170 and 800 by 600 but gets a default
    // place and size.
    EXPECT_EQ(app->SavedWindowRect.left, 50);
    EXPECT_EQ(app->SavedWindowRect.top, 50);
    // 640x480 client in a sizing frame.
    EXPECT_EQ(app->SavedWindowRect.Width(), 640 + 8);
    EXPECT_EQ(app->SavedWindowRect.Height(), 480 + 8 + 19);
    EXPECT_FALSE(app->Busy);

    Init(0x00);
    // Without the flag the error reaches the caller, and Busy must still be cleared on the way
    // out.
    EXPECT_THROW(app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600), DXWin::EDirectXError);
    EXPECT_FALSE(app->Busy);
}

TEST_F(FullScreenTest, GoingWindowedAndBackKeepsTheMode) {
    Init(0x1A0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    app->SetFullScreenMode(2);
    EXPECT_EQ(failing.CurrentMode(), 2);
    log.clear();
    app->GoWindowed();
    // Changing between window and full screen rebuilds the display, so the before and after hooks
    // run ahead of the device hook.
    EXPECT_EQ(log, (Hooks{"before", "after", "device"}));
    EXPECT_TRUE(app->IsWindowed());
    EXPECT_FALSE(backend->GetWindow().IsFullScreen());
    // The mode chosen while in full screen is kept here, and GoFullScreen below returns to it.
    EXPECT_EQ(app->SavedMode, 2);
    // The fixed frame is 3 pixels thick, against 4 for the sizing frame, so the client area starts
    // at 53, 72.
    EXPECT_EQ(app->ClientRect.left, 50 + 3);  // the client area inside the remembered frame
    EXPECT_EQ(app->ClientRect.top, 50 + 3 + 19);
    app->GoWindowed();  // already windowed: nothing
    EXPECT_EQ(log.size(), 3u);
    app->GoFullScreen();
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_EQ(failing.CurrentMode(), 2);
    log.clear();
    app->GoFullScreen();  // already full screen: nothing
    EXPECT_TRUE(log.empty());
}

TEST_F(FullScreenTest, AltEnterTogglesOnlyWithItsFlag) {
    Init(0xA0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    // The Alt state travels in the KF_ALTDOWN_BIT of the last argument; the 1 is the repeat count.
    Send(WM_SYSKEYDOWN, VK_RETURN, KF_ALTDOWN_BIT | 1);
    EXPECT_FALSE(app->IsWindowed());
    app->Flags |= AF_ALTENTER;
    Send(WM_SYSKEYDOWN, VK_RETURN, 1);  // Enter without Alt
    EXPECT_FALSE(app->IsWindowed());
    Send(WM_SYSKEYDOWN, VK_RETURN, KF_ALTDOWN_BIT | 1);
    EXPECT_TRUE(app->IsWindowed());
    Send(WM_SYSKEYDOWN, VK_RETURN, KF_ALTDOWN_BIT | 1);
    EXPECT_FALSE(app->IsWindowed());
}

TEST_F(FullScreenTest, MinimisedWindowDoesNotSwitch) {
    Init(0x1A0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    backend->GetWindow().Show(ShowCommand::Minimized);
    log.clear();
    app->GoWindowed();
    app->SetFullScreenMode(0);
    // Both requests are dropped before any hook runs, so a minimised window stays in its
    // full-screen state.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(app->IsWindowed());
}

TEST_F(FullScreenTest, SwitchFallbacks) {
    // Flag 0x08 turns on the fallbacks for switches; the next test runs with 0x1A0, which lacks
    // it. The steps below share one application, and each relies on the state in which the
    // previous fallback left it.
    Init(0x0A8);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    // Another mode fails: the previous one comes back.
    failing.failMode = 0;
    app->SetFullScreenMode(0);
    EXPECT_EQ(LastBox(), "Mode failed.\n\nError setting display mode. Restoring previous.");
    EXPECT_EQ(failing.CurrentMode(), TMemoryDisplay::kDefaultMode);
    EXPECT_FALSE(app->Busy);

    // Going windowed fails: back to full screen in the saved mode.
    failing.failMode = -1;
    failing.failWindowed = true;
    app->GoWindowed();
    EXPECT_EQ(LastBox(),
              "Application requires 16-bit or higher display mode to run in a window.\n\n"
              "Error switching to windowed mode. Switching back to fullscreen.");
    EXPECT_FALSE(app->IsWindowed());

    // From a window, full screen fails: back to the desktop.
    failing.failWindowed = false;
    app->GoWindowed();
    ASSERT_TRUE(app->IsWindowed());
    // Windowed selection works again by now, so the way back to the desktop is open.
    failing.failFullScreen = true;
    app->GoFullScreen();
    EXPECT_EQ(LastBox(), "Mode failed.\n\nError switching to fullscreen mode. Switching back to desktop.");
    EXPECT_TRUE(app->IsWindowed());
}

TEST_F(FullScreenTest, WithoutFallbackAFailedAltEnterIsShownAndTheGameGoesOn) {
    Init(0x1A0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    failing.failWindowed = true;
    Send(WM_SYSKEYDOWN, VK_RETURN, KF_ALTDOWN_BIT | 1);
    // The box holds the bare error text without a second paragraph, since no fallback follows, and
    // the message handler does not let the exception out.
    EXPECT_EQ(LastBox(), "Application requires 16-bit or higher display mode to run in a window.");
    EXPECT_FALSE(app->Busy);  // sizing and activation are heard again
}

TEST_F(FullScreenTest, WindowedResizeMoveAndRebuild) {
    Init(0x00);
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    log.clear();
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
    EXPECT_EQ(log, (Hooks{"device"}));  // no before and after hooks: the display object stays
    Send(WM_MOVE, 0, MakeLParam(-40, 25));
    // The position is packed into 16-bit halves, so -40 travels as 0xFFD8 and must be read back as
    // signed; windows left of the main screen have such positions.
    EXPECT_EQ(failing.windowX, -40);
    EXPECT_EQ(failing.windowY, 25);
    Send(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(app->Active);
    log.clear();
    failing.cooperativeLevel = 2;
    StepAt(0);
    // The next step sees the changed cooperative level, rebuilds the display with the full set of
    // hooks and renders in that same step, although the window was just minimised.
    EXPECT_EQ(log, (Hooks{"before", "after", "device", "render"}));
}
