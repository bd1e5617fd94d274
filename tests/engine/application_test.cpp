/*
 * Checks how the application turns time and window messages into hook calls. Most tests set the
 * virtual clock and call one frame step, or send a message straight to the window procedure, then
 * compare the recorded hook names in order. Others run the whole loop, where time moves only
 * through the handlers a test gives the backend, so such a test needs a handler that advances the
 * clock and something that ends the loop. The last group measures how long the loop waits between
 * ticks.
 */
#include <gtest/gtest.h>

#include "application_fixture.h"
#include "platform/input.h"

using namespace DXApp;
using namespace Platform;

TEST_F(ApplicationTest, InitializeKeepsTheSettingsAndMakesAHiddenWindow) {
    Init(0xA0, 100);
    EXPECT_STREQ(app->Title, "Thornvale");
    EXPECT_EQ(app->Flags, 0xA0u);
    EXPECT_EQ(app->MsPerTick, 10);
    EXPECT_TRUE(app->ClockReset);
    EXPECT_FALSE(app->Busy);
    ASSERT_NE(app->Window, nullptr);
    EXPECT_TRUE(backend->GetWindow().Exists());
    EXPECT_FALSE(backend->GetWindow().IsVisible());
    EXPECT_EQ(app->SavedMode, -1);

    // A second application with empty hooks shows the limits: a title of 200 characters is cut to
    // 79, and 5000 ticks per second become 1000.
    TDXApplication other;
    const std::string longTitle(200, 'x');
    other.Initialize(nullptr, longTitle, "c", 0, 5000, {}, {}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(std::string(other.Title), std::string(79, 'x'));
    EXPECT_EQ(other.TicksPerSecond, 1000);
}

TEST_F(ApplicationTest, SetTicksPerSecond) {
    Init();
    // The cap keeps the tick at 1 ms or longer; 1000 / 5000 in whole numbers would give a tick of
    // 0 ms.
    app->SetTicksPerSecond(5000);
    EXPECT_EQ(app->TicksPerSecond, 1000);
    EXPECT_EQ(app->MsPerTick, 1);
    app->SetTicksPerSecond(10);
    EXPECT_EQ(app->MsPerTick, 100);
    app->SetTicksPerSecond(0);
    EXPECT_EQ(app->TicksPerSecond, 0);
    EXPECT_EQ(app->MsPerTick, 100);  // kept for the variable step
}

// One step runs at most one update and renders only if less than a tick is then left. After the
// reset at 1000 the tick clock goes to 1010 at time 1012, leaving 2 ms, so it renders. At 1035 it
// goes to 1020 with 15 ms left, so it does not, and the second step at 1035 goes to 1030 with 5 ms
// left and renders.
TEST_F(ApplicationTest, FixedStepTicksCatchUpAndRenderByTheRule) {
    Init();
    struct Pass {
        uint32_t at;
        Hooks hooks;
        int ticks;
    };
    const Pass passes[] = {
        {1000, {"render"}, 0},            // the reset step renders without an update
        {1005, {}, 0},                    // less than a tick
        {1012, {"update", "render"}, 1},  // caught up
        {1035, {"update"}, 2},            // behind: no render
        {1035, {"update", "render"}, 3},  // caught up again
        {1036, {}, 3},
        {1040, {"update", "render"}, 4},
    };
    for (const Pass& p : passes) {
        EXPECT_EQ(StepAt(p.at), p.hooks) << p.at;
        EXPECT_EQ(app->TickCount, p.ticks) << p.at;
    }
    // Game time counts ticks, not clock time: 4 ticks of 10 ms.
    EXPECT_EQ(app->GameTime, 40);
    EXPECT_EQ(app->StepLength, 10);
}

TEST_F(ApplicationTest, FarBehindRendersOncePerSecondAndAFrameRequestForcesOne) {
    Init();
    StepAt(0);
    // An update slower than a tick: the clock never catches up.
    int renders = 0;
    // The time stands at 2000 while 150 updates move the tick clock from 0 to 1500, so it stays at
    // least 500 ms behind. Only the first pass finds the last render, at 0, long enough ago.
    for (int pass = 0; pass < 150; ++pass) {
        const Hooks h = StepAt(2000);
        renders += int(std::count(h.begin(), h.end(), "render"));
    }
    EXPECT_EQ(app->TickCount, 150);
    EXPECT_EQ(renders, 1);  // at least 1000 ms since the last render
    EXPECT_EQ(StepAt(2000), (Hooks{"update"}));
    // The request overrides the rule for a clock that is behind and is used up by one frame, so
    // the next step only updates again.
    app->FrameRequest = true;
    EXPECT_EQ(StepAt(2000), (Hooks{"update", "render", "forced"}));
    EXPECT_FALSE(app->FrameRequest);
    EXPECT_EQ(StepAt(2000), (Hooks{"update"}));
}

// From 0xFFFFFFFA it is 6 ms to the wrap and 4 ms beyond it, so the unsigned difference is 10 ms,
// exactly one tick. Comparing the two times directly would put the later one first.
TEST_F(ApplicationTest, TheClockSurvivesTheWrap) {
    Init();
    StepAt(0xFFFFFFFAu);
    EXPECT_EQ(StepAt(0x00000004u), (Hooks{"update", "render"}));
    EXPECT_EQ(app->TickCount, 1);
}

TEST_F(ApplicationTest, FramesPerSecondOverOneSecondWindows) {
    Init();
    StepAt(0);
    for (uint32_t t = 10; t <= 1010; t += 10) StepAt(t);
    // 101 renders in 1010 ms: the window closes above 1000 ms.
    EXPECT_FLOAT_EQ(app->FramesPerSecond, 101 * 1000.0f / 1010);
    EXPECT_EQ(app->FPSFrames, 0);
    // The next window starts at 1000, a full second after the last start, and not at 1010 where
    // the step closed it.
    EXPECT_EQ(app->FPSWindowStart, 1000u);
}

// Zero ticks per second selects the variable step, where the step length is the time since the
// last frame. From 100 to 300 are 200 ms, cut to 50, and game time grows by the cut length.
TEST_F(ApplicationTest, VariableStepCapsTheStepUnlessAsked) {
    Init(0xA0, 0);
    EXPECT_EQ(StepAt(100), (Hooks{"render"}));
    EXPECT_EQ(app->StepLength, 0);
    EXPECT_EQ(StepAt(105), Hooks{});  // below 10 ms
    EXPECT_EQ(StepAt(300), (Hooks{"update", "render"}));
    EXPECT_EQ(app->StepLength, 50);
    EXPECT_EQ(app->GameTime, 50);
    // The first flag lifts the 50 ms cap, so 300 to 500 gives a step of 200. The second lifts the
    // 10 ms minimum, so a step of 1 ms runs too.
    app->Flags |= AF_NOSTEPCAP | AF_EVERYIDLEPASS;
    StepAt(500);
    EXPECT_EQ(app->StepLength, 200);
    EXPECT_EQ(StepAt(501), (Hooks{"update", "render"}));
    EXPECT_EQ(app->StepLength, 1);
}

TEST_F(ApplicationTest, DisplayStatesAndLostSurfaces) {
    Init();
    StepAt(0);
    display.cooperativeLevel = 1;  // a foreign mode: nothing runs
    EXPECT_EQ(StepAt(100), Hooks{});
    display.cooperativeLevel = 2;  // full screen: only retried
    // The tick clock was left at 0 by the first step, and the time refused at 100 was not skipped.
    // One tick brings it to 10, still 100 ms behind, hence an update without a render.
    EXPECT_EQ(StepAt(110), (Hooks{"update"}));
    display.cooperativeLevel = 0;
    display.lost = true;
    // While restoring fails the step does nothing, and the next step tries again.
    display.restoreFails = true;
    EXPECT_EQ(StepAt(120), Hooks{});
    display.restoreFails = false;
    // Restored: the hook runs and the clock restarts, rendering without an update.
    EXPECT_EQ(StepAt(130), (Hooks{"lost", "render"}));
    EXPECT_FALSE(display.lost);
}

// An exception while surfaces are rebuilt is caught in the step, shown with the fatal line added
// under the window's title, and sets Quitting instead of leaving FrameStep.
TEST_F(ApplicationTest, AFailingLostSurfacesHookQuits) {
    Init();
    app->OnLostSurfaces = [] { throw Exception("No memory for surfaces."); };
    display.lost = true;
    StepAt(0);
    EXPECT_TRUE(app->Quitting);
    ASSERT_EQ(backend->ShownMessages().size(), 1u);
    EXPECT_EQ(backend->ShownMessages()[0].text, "No memory for surfaces.\nFatal error - program will now exit.");
    EXPECT_EQ(backend->ShownMessages()[0].caption, "Thornvale");
}

// The position is read from the window in each step, so no mouse message is needed.
TEST_F(ApplicationTest, FrameStepPollsTheMouse) {
    Init();
    backend->GetWindow().SetCursorPosition(123, 456);
    StepAt(0);
    EXPECT_EQ(app->MouseX, 123);
    EXPECT_EQ(app->MouseY, 456);
}

// The inputs list is not cleared after the switch to full screen, so the final comparison also
// shows that the switch itself hands nothing to OnInput. The code 0x1234 still reaches the hook;
// only the key table leaves it out.
TEST_F(ApplicationTest, KeysReachTheHookFirstThenTheKeyTable) {
    Init();
    app->StartFullScreen(-1, 50, 50, 800, 600);
    Send(WM_KEYDOWN, 'G', 1);
    EXPECT_EQ(keyWhenHooked, 0);  // the hook saw it before the table recorded it
    EXPECT_EQ(app->KeyState[uint8_t('G')], 1);
    Send(WM_KEYUP, 'G', 1);
    EXPECT_EQ(app->KeyState[uint8_t('G')], 0);
    Send(WM_KEYDOWN, 0x1234, 1);  // beyond the table: ignored
    Send(WM_USER, 0, 0);          // WM_USER itself is not passed on, above it is
    Send(WM_USER + 1, 0, 0);
    Send(WM_MOUSEWHEEL, 0, 0);
    Send(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(inputs, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_USER + 1, WM_MOUSEWHEEL}));
}

TEST_F(ApplicationTest, AltInFullScreenOpensNoMenuAndCallsItsHooks) {
    Init();
    app->StartFullScreen(-1, 50, 50, 800, 600);
    // Drops whatever Init and the switch logged, so that only the Alt hooks are compared.
    log.clear();
    // The answer 0 says the message was handled; passed on to the default procedure, Alt would
    // activate the window menu.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU, KF_ALTDOWN_BIT | 1), 0);
    EXPECT_EQ(app->KeyState[VK_MENU], 1);
    Send(WM_SYSKEYUP, VK_MENU, KF_UP_BIT | 1);
    EXPECT_EQ(app->KeyState[VK_MENU], 0);
    EXPECT_EQ(log, (Hooks{"altdown", "altup"}));
}

TEST_F(ApplicationTest, CloseIsIgnoredInFullScreenWithoutTheFlag) {
    Init(0xA0);
    app->StartFullScreen(-1, 50, 50, 800, 600);
    Send(WM_CLOSE);
    EXPECT_FALSE(app->Quitting);
    EXPECT_TRUE(backend->GetWindow().Exists());

    // The flag is read when the message arrives, so it can be changed while the window is up.
    app->Flags |= AF_CLOSEINFULLSCREEN;
    Send(WM_CLOSE);
    EXPECT_TRUE(app->Quitting);
    // Quit posted WM_CLOSE: the loop destroys the window, runs the destroy hook and ends.
    log.clear();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(log, (Hooks{"destroy"}));
    EXPECT_FALSE(backend->GetWindow().Exists());
}

// For WM_SETCURSOR the low word of the last parameter says which part of the window is hit.
// Answering 1 stops the default procedure from setting its own cursor, and 0 leaves the cursor to
// it.
TEST_F(ApplicationTest, CursorHiddenOverTheClientAreaByFlag) {
    Init(0xA0);
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MakeLParam(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_FALSE(backend->GetWindow().IsCursorShown());
    // 0xA0 without its 0x20 bit, which asks for hiding.
    app->Flags = 0x80;  // windowed without "always hide": the arrow shows
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MakeLParam(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_TRUE(backend->GetWindow().IsCursorShown());
    // Here the 0x20 bit is set again, but the 0x10 bit beside it takes precedence.
    app->Flags = 0x30;  // "never hide" wins
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MakeLParam(HTCLIENT, WM_MOUSEMOVE)), 0);
}

TEST_F(ApplicationTest, ButtonsCaptureTheMouseAndActivationHooks) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    // The capture lasts from press to release, so a release outside the window still arrives.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(5, 5));
    EXPECT_TRUE(backend->GetWindow().HasCapture());
    Send(WM_RBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_FALSE(backend->GetWindow().HasCapture());
    log.clear();
    Send(WM_ACTIVATEAPP, 0);
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(log, (Hooks{"deactivate", "activate"}));
    // The parameter 0 asks whether the system may suspend, and the answer refuses.
    EXPECT_EQ(Send(WM_POWERBROADCAST, 0), BROADCAST_QUERY_DENY);
}

TEST_F(ApplicationTest, ActivationOnlyCountsInFullScreenAndRestartsTheClock) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    // The low word of the parameter holds the activation state and the high word tells whether the
    // window is minimised. Both count: full screen becomes active only when activated and not
    // minimised.
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_TRUE(app->Active);  // a window keeps ticking in the background

    app->StartFullScreen(-1, 50, 50, 800, 600);
    StepAt(0);
    StepAt(10);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(app->Active);
    Send(WM_ACTIVATE, WA_ACTIVE | (1u << 16));  // activated but minimised
    EXPECT_FALSE(app->Active);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(app->Active);
    // A minute away: the first step renders without any update, then one tick per 10 ms.
    EXPECT_EQ(StepAt(60000), (Hooks{"render"}));
    EXPECT_EQ(app->TickCount, 1);
    EXPECT_EQ(StepAt(60010), (Hooks{"update", "render"}));
    EXPECT_EQ(app->TickCount, 2);

    app->Busy = true;  // ignored while switching
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_TRUE(app->Active);
}

// The exception is caught inside the window procedure, as it must not pass through the system code
// that calls it. The text has no fatal line here, and the application carries on.
TEST_F(ApplicationTest, ExceptionsInMessageHandlingAreShownAndSurvived) {
    Init();
    app->OnInput = [](uint32_t, uintptr_t, intptr_t) { throw Exception("Bad click."); };
    EXPECT_NO_THROW(Send(WM_LBUTTONDOWN, MK_LBUTTON, 0));
    ASSERT_EQ(backend->ShownMessages().size(), 1u);
    EXPECT_EQ(backend->ShownMessages()[0].text, "Bad click.");
    EXPECT_EQ(backend->ShownMessages()[0].icon, MessageBoxIcon::Error);
}

// Each round breaks one hook in a new application: the update, the render or the forced frame. The
// exception has to come out of Run itself.
TEST_F(ApplicationTest, ExceptionsInTheFrameHooksLeaveTheLoop) {
    const auto broken = [] { throw Exception("Broken frame."); };
    for (int which = 0; which < 3; ++which) {
        app = std::make_unique<TDXApplication>();
        Init();
        app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
        if (which == 0) app->OnUpdate = broken;
        if (which == 1) app->OnRender = broken;
        if (which == 2) {
            app->OnForcedFrame = broken;
            app->FrameRequest = true;
        }
        clock.Set(0);
        // Time moves 5 ms per idle pass, so the loop reaches its first tick and with it the update
        // hook.
        backend->SetIdleHandler([this] { clock.Advance(5); });
        EXPECT_THROW(app->Run(), Exception) << which;
        // Fatal, not shown and survived like a message handler's.
        EXPECT_TRUE(backend->ShownMessages().empty()) << which;
    }
}

// Quit is called from inside the fifth update while the loop is running; no sixth update may
// follow, and Run still destroys the window before it returns 0.
TEST_F(ApplicationTest, RunDispatchesAndTicksUntilQuit) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    int updates = 0;
    app->OnUpdate = [&] {
        if (++updates == 5) app->Quit();
    };
    // An empty hook must be skipped, not called.
    app->OnRender = nullptr;
    clock.Set(0);
    backend->SetIdleHandler([this] { clock.Advance(3); });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(updates, 5);
    EXPECT_FALSE(backend->GetWindow().Exists());
}

// RunUntil is a nested loop for something modal: it puts its own update hook in place, keeps the
// present render hook when given null, and still dispatches messages, as the injected one shows.
// It checks the flag that its caller's hook sets, here in the third update.
TEST_F(ApplicationTest, RunUntilSwapsTheHooksAndReturnsOnItsFlag) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    bool closed = false;
    int modalUpdates = 0;
    clock.Set(0);
    backend->SetIdleHandler([this] { clock.Advance(10); });
    backend->InjectMessage(WM_USER + 7);
    app->RunUntil(
        &closed,
        [&] {
            if (++modalUpdates == 3) closed = true;
        },
        nullptr);
    EXPECT_EQ(modalUpdates, 3);
    EXPECT_TRUE(std::count(log.begin(), log.end(), "render") > 0);  // the kept render hook drew
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 0);
    EXPECT_TRUE(std::find(inputs.begin(), inputs.end(), WM_USER + 7) != inputs.end());
    // The hooks are back.
    log.clear();
    // Called directly, as this shows which hook is installed now without another frame.
    app->OnUpdate();
    EXPECT_EQ(log, (Hooks{"update"}));
}

// The flag stays false, so only the quit message can end the inner loop. The quit code 4 must
// survive it, or the outer Run would not know that it has to end.
TEST_F(ApplicationTest, RunUntilEndsOnQuitAndLeavesTheQuitForTheOuterLoop) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    bool closed = false;
    backend->PostQuitMessage(4);
    app->RunUntil(&closed, nullptr, nullptr);
    EXPECT_EQ(app->Run(), 4);
}

TEST_F(ApplicationTest, RunUntilEndsWhenQuitting) {
    Init();
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    bool closed = false;
    app->Quitting = true;
    backend->PostMessage(WM_USER + 3);
    log.clear();
    app->RunUntil(&closed, nullptr, nullptr);
    // Returned before taking a message or stepping a frame.
    EXPECT_TRUE(log.empty());
    Message waiting;
    // Looks without removing: the message must still be in the queue.
    ASSERT_TRUE(backend->PeekMessage(waiting, false));
    EXPECT_EQ(waiting.message, uint32_t(WM_USER + 3));
}

TEST_F(ApplicationTest, InjectedInputEventsReachTheWindowProcedure) {
    Init();
    app->StartFullScreen(-1, 50, 50, 800, 600);
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.virtualKey = VK_ESCAPE;
    // One key event becomes two messages, the key and its character, and both reach the input
    // hook.
    backend->InjectEvent(key);
    Message m;
    while (backend->PeekMessage(m, true)) backend->DispatchMessage(m);
    EXPECT_EQ(inputs, (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(app->KeyState[VK_ESCAPE], 1);
    // A negative key state means the key is down.
    EXPECT_LT(backend->GetKeyState(VK_ESCAPE), 0);
}

TEST_F(ApplicationTest, TheWindowCannotBeSizedBelow100By100) {
    Init(0x20);  // a frame the player can resize
    MinMaxInfo info;
    app->Busy = true;  // while busy the procedure leaves the answer alone
    // The address of the structure travels in the last parameter, and the window procedure writes
    // its answer there.
    Send(WM_GETMINMAXINFO, 0, intptr_t(&info));
    EXPECT_EQ(info.minTrackWidth, 0);
    app->Busy = false;
    Send(WM_GETMINMAXINFO, 0, intptr_t(&info));
    EXPECT_EQ(info.minTrackWidth, 100);
    EXPECT_EQ(info.minTrackHeight, 100);

    // The window asks when the player resizes it, and keeps what it was told.
    app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
    InputEvent resized;
    resized.kind = InputEvent::Kind::Resized;
    backend->InjectEvent(resized);
    EXPECT_EQ(backend->GetWindow().MinimumSize().minTrackWidth, 100);
    EXPECT_EQ(backend->GetWindow().MinimumSize().minTrackHeight, 100);
}

// Between ticks the loops wait for the next message or until the next tick is due, instead of
// passing idle again and again; the ticks, their times and the renders stay as they were. Time
// moves here only while the loop waits (and by the 1 ms after a render).
class WaitingLoop : public ApplicationTest {
protected:
    void SetUp() override {
        // The base goes first because it sets backend, which the handlers below are attached to.
        ApplicationTest::SetUp();
        backend->SetIdleHandler([this] {
            // Without waits the time would never move: a spinning loop ends here.
            if (++passes == kPassLimit) app->Quit();
        });
        // A wait takes exactly the time the loop asked for, so the recorded lengths and the update
        // times show whether it asked for the right ones.
        backend->SetWaitHandler([this](uint32_t ms) {
            waits.push_back(ms);
            clock.Advance(ms);
        });
    }
    // Init must come before the hooks are replaced, as it installs the logging ones. The clock is
    // set to 0 only after the window is started, so the tick times count from the loop's first
    // frame.
    void Start(uint32_t flags, int ticksPerSecond, size_t updates) {
        Init(flags, ticksPerSecond);
        app->StartWindowed(ShowCommand::Normal, 300, 170, 800, 600);
        clock.Set(0);
        app->OnUpdate = [this, updates] {
            updateTimes.push_back(clock.Milliseconds());
            steps.push_back(app->StepLength);
            if (updateTimes.size() == updates) app->Quit();
        };
        // Reset because a test may call Start twice.
        renders = 0;
        app->OnRender = [this] { ++renders; };
    }

    static constexpr int kPassLimit = 5000;
    int passes = 0;
    int renders = 0;
    std::vector<uint32_t> waits, updateTimes;
    std::vector<int32_t> steps;
};

TEST_F(WaitingLoop, TicksComeOnTimeWithOnePassEach) {
    Start(0xA0, 100, 100);
    EXPECT_EQ(app->Run(), 0);
    ASSERT_EQ(updateTimes.size(), 100u);
    for (size_t k = 0; k < updateTimes.size(); ++k) EXPECT_EQ(updateTimes[k], 10 * (k + 1)) << k;
    EXPECT_EQ(app->GameTime, 1000);
    // The 100th update calls Quit, yet its step still renders, giving 1 + 100.
    EXPECT_EQ(renders, 101) << "the restart, then every tick";
    EXPECT_LE(passes, 105) << "one pass a tick, not one a millisecond";
}

TEST_F(WaitingLoop, AMessageEndsTheWaitAndTheNextTickKeepsItsTime) {
    Start(0xA0, 100, 10);
    uint32_t keyTime = 0;
    app->OnInput = [&](uint32_t m, uintptr_t, intptr_t) {
        if (m == WM_KEYDOWN) keyTime = clock.Milliseconds();
    };
    backend->SetWaitHandler([&](uint32_t ms) {
        waits.push_back(ms);
        // The fourth tick renders at 40 and 1 ms passes after it, so the fifth wait begins at 41
        // and the key arrives at 45. The loop then has to wait the remaining 5 ms and not a full
        // tick, or the fifth update would miss 50.
        if (waits.size() == 5) {
            // The key comes 4 ms into the wait before the fifth tick.
            clock.Advance(4);
            backend->InjectMessage(WM_KEYDOWN, 'A', 0);
            return;
        }
        clock.Advance(ms);
    });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(keyTime, 45u);
    ASSERT_EQ(updateTimes.size(), 10u);
    EXPECT_EQ(updateTimes[4], 50u);
    EXPECT_EQ(updateTimes[9], 100u);
}

TEST_F(WaitingLoop, TheVariableStepWaitsForItsTenMillisecondsUnlessEveryIdlePass) {
    Start(0xA0, 0, 20);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(steps, std::vector<int32_t>(20, 10));
    // Twenty frames and the restart need 21 passes; the rest is slack.
    EXPECT_LE(passes, 25);

    // Every idle pass runs a frame: nothing waits, the steps are as long as the passes.
    app = std::make_unique<TDXApplication>();
    waits.clear();
    steps.clear();
    updateTimes.clear();
    Start(0xA0 | AF_EVERYIDLEPASS, 0, 20);
    // This handler replaces the one that counts passes, so the limit no longer ends the loop; the
    // twentieth update does.
    backend->SetIdleHandler([this] { clock.Advance(3); });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(steps, std::vector<int32_t>(20, 3));
}

TEST_F(WaitingLoop, ADisplayNotReadyIsTriedAgainATickLater) {
    Start(0xA0, 100, 5);
    display.cooperativeLevel = 1;
    backend->SetWaitHandler([this](uint32_t ms) {
        waits.push_back(ms);
        clock.Advance(ms);
        // Twenty waits of 10 ms bring the clock to 200, where the display becomes ready.
        if (waits.size() == 20) display.cooperativeLevel = 0;
    });
    EXPECT_EQ(app->Run(), 0);
    // Checked before the first 20 waits are copied, which would otherwise read past the end.
    ASSERT_GE(waits.size(), 20u);
    EXPECT_EQ(std::vector<uint32_t>(waits.begin(), waits.begin() + 20), std::vector<uint32_t>(20, 10));
    ASSERT_EQ(updateTimes.size(), 5u);
    EXPECT_EQ(updateTimes[0], 210u) << "the restart at 200, its first tick 10 ms later";
}
