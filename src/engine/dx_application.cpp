/*
 * Runs the game's window: a message loop, a clock that turns elapsed time into updates and
 * renders, and the handling of window messages. Initialize must come first, since it stores the
 * hooks and creates the window whose messages reach WindowProc. Run and RunUntil take one queued
 * message at a time; when none waits and the application is active, they make an idle pass, which
 * steps the frame and then waits until the next step is due. Handlers and loops communicate
 * through Active, Quitting and ClockReset.
 */
#include "engine/dx_application.h"

#include <algorithm>
#include <cstring>

#include "engine/application_display.h"
#include "platform/clock.h"

namespace DXApp {

namespace {

TDXApplication theApplication;

Platform::Backend& Backend() { return Platform::CurrentBackend(); }

}  // namespace

TDXApplication* Application = &theApplication;

TDXApplication::TDXApplication() {
    OnForcedFrame = [this] { TakeScreenshot(); };
}

TDXApplication::~TDXApplication() = default;

void TDXApplication::Initialize(void* instance, const std::string& title, const std::string& className,
                                uint32_t flags, int ticksPerSecond, THook destroy, THook update, THook render,
                                THook lostSurfaces, THook beforeChange, THook afterChange, THook deviceInit,
                                TInputHook input) {
    (void)className;
    // Creating a window can already deliver messages to WindowProc. While Busy is set, the move,
    // size and activation handlers leave the display and Active alone, so it has to be cleared on
    // the failure path too.
    Busy = true;
    ClockReset = true;
    Instance = instance;
    // At most 79 characters are copied, so the zeroed buffer always ends in a terminator.
    const size_t length = std::min(title.size(), sizeof(Title) - 1);
    std::memset(Title, 0, sizeof(Title));
    std::memcpy(Title, title.data(), length);
    Flags = flags;
    // The cap keeps the whole-number division at 1 ms or more; 60 ticks per second give 16 ms.
    // Zero or less selects the variable step, which does not use MsPerTick.
    TicksPerSecond = std::min(ticksPerSecond, 1000);
    if (TicksPerSecond > 0) MsPerTick = 1000 / TicksPerSecond;

    OnDestroy = std::move(destroy);
    OnUpdate = std::move(update);
    OnRender = std::move(render);
    OnLostSurfaces = std::move(lostSurfaces);
    OnBeforeDisplayChange = std::move(beforeChange);
    OnAfterDisplayChange = std::move(afterChange);
    OnDeviceInit = std::move(deviceInit);
    OnInput = std::move(input);

    Platform::Window& window = Backend().GetWindow();
    if (!window.Create(Title, [this](uint32_t m, uintptr_t w, intptr_t l) { return WindowProc(m, w, l); })) {
        Busy = false;
        throw Platform::Exception("Error creating window.");
    }
    Window = &window;
    Busy = false;
}

bool TDXApplication::PumpOne(bool& quit) {
    Platform::Message message;
    quit = false;
    if (!Backend().PeekMessage(message, false)) return false;
    // GetMessage reports the quit message by returning false; its wParam carries the exit code
    // that Run returns.
    if (!Backend().GetMessage(message)) {
        quit = true;
        ExitCode = uint32_t(message.wParam);
        return true;
    }
    Backend().DispatchMessage(message);
    return true;
}

int TDXApplication::Run() {
    for (;;) {
        bool quit = false;
        if (PumpOne(quit)) {
            if (quit) break;
        } else if (Active) {
            IdlePass();
        } else {
            // An inactive application makes no idle passes, so it blocks here until a message
            // arrives, which may make it active again.
            Backend().WaitMessage();
        }
    }
    return int(ExitCode);
}

void TDXApplication::RunUntil(const bool* closeFlag, THook update, THook render) {
    THook keptUpdate = OnUpdate;
    THook keptRender = OnRender;
    if (update) OnUpdate = std::move(update);
    if (render) OnRender = std::move(render);
    // The hooks go back however the loop ends, a fatal exception included.
    struct Restore {
        TDXApplication& app;
        THook& update;
        THook& render;
        ~Restore() {
            app.OnUpdate = std::move(update);
            app.OnRender = std::move(render);
        }
    } restore{*this, keptUpdate, keptRender};

    // closeFlag may be null; then only Quitting or a quit message ends the loop.
    while (!Quitting && !(closeFlag && *closeFlag)) {
        bool quit = false;
        if (PumpOne(quit)) {
            if (quit) {
                // The outer loop must end too: the quit message is posted again for it.
                Backend().PostQuitMessage(int(ExitCode));
                return;
            }
        } else if (Active) {
            IdlePass();
        } else {
            Backend().WaitMessage();
        }
    }
}

void TDXApplication::IdlePass() {
    // Taken before the step, so that the code below can tell a step that ran from one that
    // returned early.
    const int32_t ticks = TickCount;
    const uint32_t lastTick = LastTick;
    const bool reset = ClockReset;
    FrameStep();
    if (Quitting || !Active) return;
    if (TicksPerSecond <= 0 && (Flags & AF_EVERYIDLEPASS)) return;
    // Until the next step is due nothing would happen but another look into the queue: wait for
    // a message or that moment instead, whichever comes first. The steps themselves, and so the
    // ticks, the game time and the renders, are the same as without waiting.
    const int32_t length = TicksPerSecond > 0 ? MsPerTick : kMinimumVariableStep;
    int32_t wait;
    if (ClockReset) {
        // Asked for during this step (surfaces restored): the restart renders on the next pass.
        if (!reset) return;
        // Still pending: the step found the display not ready and tries again a step later.
        wait = length;
    } else {
        // With 16 ms ticks, LastTick 1000 and a time of 1005, the wait is 11 ms. A result of zero
        // or less after a real step means more ticks are owed, and the loop comes straight back
        // for the next one.
        wait = length - Platform::TimeDifference(Platform::TimeGetTime(), LastTick);
        // Due, yet nothing stepped: the display was not ready either.
        if (wait <= 0 && TickCount == ticks && LastTick == lastTick) wait = length;
    }
    if (wait > 0) Backend().WaitMessageFor(uint32_t(wait));
}

void TDXApplication::FrameStep() {
    TApplicationDisplay* display = CurrentDisplay();
    if (display) {
        const int level = display->TestCooperativeLevel();
        // The display mode has changed, so the step is given up before the clock is touched; no
        // tick is counted.
        if (level == 1) return;
        if (level == 2 && IsWindowed()) RebuildWindowedDisplay();
    }

    if (Window && Window->Exists()) {
        int x = 0, y = 0;
        Window->GetCursorPosition(x, y);
        MouseX = x;
        MouseY = y;
    }

    if (display && display->SurfacesLost()) {
        if (!display->RestoreSurfaces()) return;
        try {
            if (OnLostSurfaces) OnLostSurfaces();
        } catch (const std::exception& error) {
            // Without its surfaces restored the game cannot go on drawing, so a failing hook ends
            // the program instead of being retried on each pass.
            ShowError(std::string(error.what()) + "\n" + "Fatal error - program will now exit.");
            Quit();
            return;
        }
        // The time spent on restoring is dropped rather than made up as a burst of ticks.
        ClockReset = true;
    }

    if (TicksPerSecond > 0) {
        if (ClockReset) {
            // All time marks restart together, and one frame is drawn without an update.
            Now = LastTick = LastRender = FPSWindowStart = Platform::TimeGetTime();
            FPSWindowLength = 0;
            FPSFrames = 0;
            ClockReset = false;
            StepLength = MsPerTick;
            if (OnRender) OnRender();
            return;
        }
        StepLength = MsPerTick;
        Now = Platform::TimeGetTime();
        if (Platform::TimeDifference(Now, LastTick) < MsPerTick) return;
        // LastTick moves by one tick, not to Now, so lateness carries over. With 16 ms ticks,
        // LastTick 1000 and Now staying at 1050, three passes bring it to 1016, 1032 and 1048; the
        // first two only update, and the third is caught up and renders.
        LastTick += uint32_t(MsPerTick);
        GameTime += MsPerTick;
        TickCount += 1;
        if (OnUpdate) OnUpdate();

        const bool caughtUp = Platform::TimeDifference(Now, LastTick) < MsPerTick;
        // A machine too slow to catch up still shows a frame about once a second. FrameRequest
        // also forces one, so that the forced-frame hook runs straight after a fresh render.
        const bool overdue = Platform::TimeDifference(Now, LastRender) >= 1000;
        if (!caughtUp && !overdue && !FrameRequest) return;

        LastRender = Now;
        CountFrame();
        if (OnRender) OnRender();
        if (FrameRequest && OnForcedFrame) {
            OnForcedFrame();
            FrameRequest = false;
        }
        Platform::SleepMs(1);
        return;
    }

    // Variable step.
    if (ClockReset) {
        Now = LastTick = FPSWindowStart = Platform::TimeGetTime();
        StepLength = 0;
        FPSWindowLength = 0;
        FPSFrames = 0;
        ClockReset = false;
        if (OnRender) OnRender();
        return;
    }
    Now = Platform::TimeGetTime();
    // LastTick stays put on this return, so short passes add up until 10 ms have gone by.
    if (!(Flags & AF_EVERYIDLEPASS) && Platform::TimeDifference(Now, LastTick) < kMinimumVariableStep) return;
    StepLength = Platform::TimeDifference(Now, LastTick);
    LastTick = Now;
    CountFrame();
    // After a 200 ms stall the game advances by 50 ms; LastTick is already at Now, so the other
    // 150 ms are never made up.
    if (!(Flags & AF_NOSTEPCAP) && StepLength > 50) StepLength = 50;
    GameTime += StepLength;
    if (OnUpdate) OnUpdate();
    if (OnRender) OnRender();
}

void TDXApplication::CountFrame() {
    FPSFrames += 1;
    FPSWindowLength = Platform::TimeDifference(Now, FPSWindowStart);
    if (FPSWindowLength > 1000) {
        // For example, 61 frames in 1016 ms give about 60.04 frames per second.
        FramesPerSecond = float(FPSFrames) * 1000.0f / float(FPSWindowLength);
        FPSWindowStart += 1000;
        FPSFrames = 0;
    }
}

intptr_t TDXApplication::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    try {
        // The hook sees a key before the key table records it.
        if (OnInput && (Platform::IsKeyMessage(message) || Platform::IsMouseMessage(message) ||
                        message > Platform::WM_USER))
            OnInput(message, wParam, lParam);
        return HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        // Exceptions from hooks and handlers end here as a message box, so they do not unwind
        // through the dispatching code; the message then gets its default handling.
        ShowError(error);
        return Backend().DefaultWindowProcedure(message, wParam, lParam);
    }
}

intptr_t TDXApplication::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace Platform;
    switch (message) {
        case WM_DESTROY:
            if (OnDestroy) OnDestroy();
            Backend().PostQuitMessage(0);
            return 0;
        case WM_MOVE:
            if (!Busy && IsWindowed()) {
                RefreshClientRect();
                if (CurrentDisplay()) CurrentDisplay()->SetWindowPosition(LParamX(lParam), LParamY(lParam));
            }
            break;
        case WM_SIZE:
            if (!Busy) {
                // Active is updated first because the next line reads it: a minimized window must
                // not resize the display to its empty client area.
                SetActive(wParam != SIZE_MINIMIZED && wParam != SIZE_MAXHIDE);
                if (Active && IsWindowed()) ResizeWindowedDisplay();
            }
            break;
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimized, which counts as inactive even
            // when it is being activated.
            if (!Busy && !IsWindowed()) SetActive(LowWord(wParam) != WA_INACTIVE && HighWord(wParam) == 0);
            return 0;
        case WM_CLOSE:
            // Closing takes two rounds: the first WM_CLOSE calls Quit, which sets Quitting and
            // posts another, and that one destroys the window. Returning 0 keeps the default
            // handling from destroying it early.
            if (Quitting) {
                if (Window) Window->Destroy();
            } else if ((Flags & AF_CLOSEINFULLSCREEN) || IsWindowed()) {
                Quit();
            }
            return 0;
        case WM_ACTIVATEAPP:
            if (wParam) {
                if (OnActivate) OnActivate();
            } else if (OnDeactivate) {
                OnDeactivate();
            }
            return 0;
        case WM_SETCURSOR:
            if (LowWord(uintptr_t(lParam)) == HTCLIENT && !(Flags & AF_NEVERHIDECURSOR) &&
                ((Flags & AF_ALWAYSHIDECURSOR) || (Active && !IsWindowed()))) {
                if (Window) Window->ShowCursor(false);
                // Returning 1 stops the default handling, which would set the cursor again.
                return 1;
            }
            break;
        case WM_GETMINMAXINFO:
            if (!Busy && lParam) {
                auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
                info->minTrackWidth = kMinimumTrackSize;
                info->minTrackHeight = kMinimumTrackSize;
            }
            break;
        case WM_NCLBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            // Default handling of a press on the frame can hold up the loop while the button is
            // down; the reset keeps that time from becoming ticks.
            if (!(Window && Window->IsMaximized())) ClockReset = true;
            break;
        case WM_NCRBUTTONDOWN:
            ClockReset = true;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (wParam <= 255) KeyState[wParam] = 1;
            if (wParam == uintptr_t(VK_MENU)) {
                if (OnAltDown) OnAltDown();
                // No system menu in full screen.
                if (!IsWindowed()) return 0;
            }
            if ((Flags & AF_ALTENTER) && wParam == uintptr_t(VK_RETURN) && (lParam & KF_ALTDOWN_BIT)) {
                if (IsWindowed())
                    GoFullScreen();
                else
                    GoWindowed();
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wParam <= 255) KeyState[wParam] = 0;
            if (wParam == uintptr_t(VK_MENU) && OnAltUp) OnAltUp();
            break;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits internally, so they are masked off: 0xF012 is
            // compared as 0xF010, SC_MOVE.
            switch (wParam & 0xFFF0) {
                case SC_SIZE:
                case SC_MOVE:
                case SC_MAXIMIZE:
                case SC_MONITORPOWER:
                    if (!IsWindowed()) return 0;
                    break;
                default:
                    break;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // With the mouse captured, the button's release is reported even when it happens
            // outside the window.
            if (Window) Window->SetCapture(true);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (Window) Window->SetCapture(false);
            break;
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            // Menus and window dragging run a message loop of their own. The game pauses
            // meanwhile, and on leaving, Active is worked out afresh from the window's state.
            if (!Busy) SetActive(false);
            break;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            if (!Busy) SetActive(Window && Window->IsActive() && !Window->IsMinimized());
            break;
        case WM_POWERBROADCAST:
            return BROADCAST_QUERY_DENY;
        default:
            break;
    }
    return Backend().DefaultWindowProcedure(message, wParam, lParam);
}

void TDXApplication::Quit() {
    Quitting = true;
    Backend().PostMessage(Platform::WM_CLOSE);
}

void TDXApplication::ShowError(const std::exception& error) { ShowError(std::string(error.what())); }

void TDXApplication::ShowError(const std::string& message) {
    Backend().ShowMessageBox(message, Title, Platform::MessageBoxIcon::Error);
}

void TDXApplication::SetTicksPerSecond(int ticks) {
    TicksPerSecond = std::min(ticks, 1000);
    if (TicksPerSecond > 0) MsPerTick = 1000 / TicksPerSecond;
}

void TDXApplication::SetCursorPosition(int x, int y) {
    if (Window) Window->SetCursorPosition(x, y);
}

void TDXApplication::SetActive(bool active) {
    // Only a real change to active resets the clock, so repeated activation messages do not
    // disturb the running tick count.
    if (active == Active) return;
    Active = active;
    if (active) ClockReset = true;
}

void TDXApplication::RefreshClientRect() {
    if (Window) ClientRect = Window->GetClientRect();
}

bool TDXApplication::IsWindowed() const {
    // The display decides when there is one; before that the window does, and without a window the
    // answer is false.
    if (CurrentDisplay()) return CurrentDisplay()->IsWindowed();
    return Window && Window->Exists() && !Window->IsFullScreen();
}

}  // namespace DXApp
