/*
 * Exercises the headless back end without a display: its message queue, key states, window and
 * choice by environment, and the clock that time functions read. Tests post messages or inject
 * input events, then take them out with GetMessage or PeekMessage and look at what arrives. Taking
 * a message is more than reading it, since key states change at that point and not at injection.
 * The back end, the clock and the environment are shared by the process, so tests select the back
 * end they need, and the changes to clock and environment are undone.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_backend.h"

using namespace Platform;

TEST(MessageQueue, FirstInFirstOutAndQuitLast) {
    HeadlessBackend& b = UseHeadlessBackend();
    b.PostMessage(WM_USER + 1, 7, 8);
    // Quit is posted second but has to come last: it is held back until the queue is empty, so
    // WM_USER + 2 still gets through.
    b.PostQuitMessage(3);
    b.PostMessage(WM_USER + 2);
    Message m;
    ASSERT_TRUE(b.PeekMessage(m, false));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(b.GetMessage(m));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 8);
    ASSERT_TRUE(b.GetMessage(m));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // The false return is what ends a message loop. The message is filled in all the same, with
    // the exit code 3 in wParam, and quit is delivered just once.
    EXPECT_FALSE(b.GetMessage(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(b.PeekMessage(m, true));
}

TEST(MessageQueue, PostFromAnotherThreadWakesAWait) {
    HeadlessBackend& b = UseHeadlessBackend();
    // The idle handler does nothing, so it supplies no message of its own.
    b.SetIdleHandler([] {});
    // The post may come before or after the wait begins; WaitMessage has to return in both cases.
    std::thread poster([&b] { b.PostMessage(WM_USER + 5); });
    b.WaitMessage();
    poster.join();
    Message m;
    ASSERT_TRUE(b.GetMessage(m));
    EXPECT_EQ(m.message, WM_USER + 5u);
}

TEST(KeyState, FollowsTakenKeyMessages) {
    HeadlessBackend& b = UseHeadlessBackend();
    InputEvent down;
    down.kind = InputEvent::Kind::KeyDown;
    down.virtualKey = VK_CONTROL;
    b.InjectEvent(down);
    EXPECT_EQ(b.GetKeyState(VK_CONTROL), 0);  // not before the message is taken
    Message m;
    ASSERT_TRUE(b.GetMessage(m));
    // The top bit of the state means held down, which makes the value negative; the lowest bit
    // flips with each press and stays after the release.
    EXPECT_LT(b.GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(b.GetKeyState(VK_CONTROL) & 1, 1);
    InputEvent up = down;
    up.kind = InputEvent::Kind::KeyUp;
    b.InjectEvent(up);
    ASSERT_TRUE(b.GetMessage(m));
    EXPECT_EQ(b.GetKeyState(VK_CONTROL), 1);  // up, toggled once
    // Key codes outside the table are answered with 0 instead of being looked up.
    EXPECT_EQ(b.GetKeyState(-1), 0);
    EXPECT_EQ(b.GetKeyState(300), 0);
}

TEST(HeadlessWindow, DestroySendsWmDestroyAndDefaultCloseDestroys) {
    HeadlessBackend& b = UseHeadlessBackend();
    std::vector<uint32_t> seen;
    // The handler records each message before passing it to the default procedure. The default
    // sends the follow-up messages from within that call, so the list shows the whole chain in
    // order.
    ASSERT_TRUE(b.GetWindow().Create("Thornvale", [&](uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
        seen.push_back(msg);
        return CurrentBackend().DefaultWindowProcedure(msg, w, l);
    }));
    EXPECT_TRUE(b.GetWindow().Exists());
    EXPECT_FALSE(b.GetWindow().IsVisible());
    // Alt+F4 by default: SC_CLOSE, then WM_CLOSE, which destroys.
    b.SendMessage(WM_SYSKEYDOWN, VK_F4, KF_ALTDOWN_BIT | 1);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(b.GetWindow().Exists());
    EXPECT_EQ(b.SendMessage(WM_USER), 0);  // no window: nobody answers
    // Still four: the WM_USER sent after the destruction did not reach the old handler.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(HeadlessWindow, PresentKeepsA565Copy) {
    HeadlessBackend& b = UseHeadlessBackend();
    HeadlessWindow& w = b.GetWindow();
    ASSERT_TRUE(w.Create("t", nullptr));
    // Two rows of two pixels with a padded pitch of three pixels.
    const uint16_t frame565[] = {0xF800, 0x07E0, 0xDEAD, 0x001F, 0xFFFF, 0xBEEF};
    w.Present(frame565, 6, 2, 2, true);
    EXPECT_EQ(w.PresentedFrames(), 1u);
    // The padding words 0xDEAD and 0xBEEF are gone: the copy is packed tightly, whatever the
    // pitch.
    EXPECT_EQ(w.LastFrame(), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF}));
    // 555: pure red, pure green, white, and a green with only its top bit.
    const uint16_t frame555[] = {0x7C00, 0x03E0, 0x7FFF, 0x0200};
    w.Present(frame555, 8, 4, 1, false);
    EXPECT_EQ(w.PresentedFrames(), 2u);
    // Green grows from five bits to six by repeating its top bit: 16 becomes 33, and 33 << 5 is
    // 0x0420. Plain shifting would give 0x0400.
    EXPECT_EQ(w.LastFrame(), (std::vector<uint16_t>{0xF800, 0x07E0, 0xFFFF, 0x0420}));
    // A pitch shorter than a row is refused but counted.
    w.Present(frame555, 2, 4, 1, false);
    EXPECT_EQ(w.PresentedFrames(), 3u);
    EXPECT_EQ(w.LastFrameWidth(), 4);
}

TEST(HeadlessWindow, ClientRectKeepsTheLogicalSize) {
    HeadlessBackend& b = UseHeadlessBackend();
    HeadlessWindow& w = b.GetWindow();
    ASSERT_TRUE(w.Create("t", nullptr));
    w.SetWindowedBounds(300, 170, 1600, 1200);
    // Just the position follows the window. The size stays 800 by 600, so right is 300 + 800 and
    // bottom 170 + 600, although the window is twice as large.
    EXPECT_EQ(w.GetClientRect(), (Rect{300, 170, 1100, 770}));
    w.SetFullScreen(true);
    EXPECT_EQ(w.GetClientRect(), (Rect{0, 0, 800, 600}));
}

TEST(Backends, TheEnvironmentChoosesHeadless) {
    setenv("THORNVALE_HEADLESS", "1", 1);
    EXPECT_EQ(DefaultBackendKind(), BackendKind::Headless);
    // The value counts, not the mere presence of the variable: "0" acts as if it were unset.
    setenv("THORNVALE_HEADLESS", "0", 1);
    EXPECT_EQ(DefaultBackendKind(), BackendKind::Sdl);
    // The environment belongs to the whole process, so the variable is removed again.
    unsetenv("THORNVALE_HEADLESS");
    EXPECT_EQ(DefaultBackendKind(), BackendKind::Sdl);
    SelectBackend(BackendKind::Headless);
    EXPECT_EQ(CurrentBackend().Kind(), BackendKind::Headless);
}

TEST(Clock, VirtualTimeAndWrappingDifferences) {
    // The clock starts 16 ms before its 32 bits wrap round.
    VirtualClock clock(0xFFFFFFF0u);
    SetClock(&clock);
    EXPECT_EQ(TimeGetTime(), 0xFFFFFFF0u);
    // Sleeping moves the virtual clock on by 32 ms, past the wrap to 0x10. The difference still
    // comes out as 32, where comparing the plain values would put the later time first.
    SleepMs(0x20);
    EXPECT_EQ(TimeGetTime(), 0x10u);
    EXPECT_EQ(TimeDifference(TimeGetTime(), 0xFFFFFFF0u), 0x20);
    SetClock(nullptr);
    // With the virtual clock detached, two readings of the ordinary one must not run backwards.
    const uint32_t a = TimeGetTime();
    EXPECT_GE(TimeDifference(TimeGetTime(), a), 0);
}

TEST(MessageQueue, PointerMovesWaitingAtTheEndAreMerged) {
    HeadlessBackend& b = UseHeadlessBackend();
    InputEvent move;
    move.kind = InputEvent::Kind::MouseMove;
    // Three moves in a row collapse into the last one, x = 3.
    for (int x = 1; x <= 3; ++x) {
        move.x = x;
        b.InjectEvent(move);
    }
    InputEvent press = move;
    press.kind = InputEvent::Kind::MouseDown;
    // The press ends the run of moves, so the move to 9 must stay behind it; merging across the
    // press would shift the place of the click.
    b.InjectEvent(press);
    move.x = 9;
    b.InjectEvent(move);
    std::vector<std::pair<uint32_t, int>> seen;
    Message m;
    // Cursor messages are left out of the list, as just the order of moves and presses is
    // compared.
    while (b.PeekMessage(m, true))
        if (m.message != WM_SETCURSOR) seen.push_back({m.message, LParamX(m.lParam)});
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int>>{{WM_MOUSEMOVE, 3}, {WM_LBUTTONDOWN, 3}, {WM_MOUSEMOVE, 9}}));
}
