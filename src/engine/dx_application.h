// The application object: the game's one window, its message loop and the nested loop of modal
// windows, the fixed-step clock (ticks per second, one update per tick) with its render rule,
// the key table and the mouse position of the last frame step, frames per second, screenshots,
// and the switching between full screen and a window. It knows nothing of the game: it calls it
// through its hooks, which read what they need from the public fields.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/exceptions.h"
#include "platform/window.h"

namespace DXApp {

using Platform::Rect;

// Flags word.
constexpr uint32_t AF_CLOSEINFULLSCREEN = 0x001;   // WM_CLOSE quits also in full screen
constexpr uint32_t AF_NOSTEPCAP = 0x002;           // variable step: no 50 ms cap
constexpr uint32_t AF_WINDOWEDFALLBACK = 0x004;    // a failing windowed start goes full screen
constexpr uint32_t AF_SWITCHFALLBACK = 0x008;      // a failing switch falls back
constexpr uint32_t AF_NEVERHIDECURSOR = 0x010;
constexpr uint32_t AF_ALWAYSHIDECURSOR = 0x020;    // over the client area
constexpr uint32_t AF_EVERYIDLEPASS = 0x040;       // variable step: no 10 ms minimum
constexpr uint32_t AF_FIXEDFRAME = 0x080;          // windowed: a frame the player cannot resize
constexpr uint32_t AF_ALTENTER = 0x100;            // Alt+Enter toggles full screen

// The variable step's shortest step, unless AF_EVERYIDLEPASS, in ms.
constexpr int32_t kMinimumVariableStep = 10;

// The least size the player can drag the window to (WM_GETMINMAXINFO).
constexpr int32_t kMinimumTrackSize = 100;

// Window styles, kept while full screen to be put back when windowed.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;

using THook = std::function<void()>;
using TInputHook = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

class TDXApplication {
public:
    TDXApplication();
    ~TDXApplication();
    TDXApplication(const TDXApplication&) = delete;
    TDXApplication& operator=(const TDXApplication&) = delete;

    // Creates the hidden window. Raises "Error creating window." when the back end has none.
    // The instance and class name are kept for the record; there is no class to register.
    void Initialize(void* instance, const std::string& title, const std::string& className, uint32_t flags,
                    int ticksPerSecond, THook destroy, THook update, THook render, THook lostSurfaces,
                    THook beforeChange, THook afterChange, THook deviceInit, TInputHook input);

    // The main loop; returns the quit message's exit code.
    int Run();
    // The nested loop of a modal window: runs until *closeFlag or quitting, with the update and
    // render hooks replaced by the non-null ones meanwhile.
    void RunUntil(const bool* closeFlag, THook update, THook render);
    // One frame step: the clock, at most one update, and the render rule.
    void FrameStep();
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Quit();
    void ShowError(const std::exception& error);
    void ShowError(const std::string& message);
    void SetTicksPerSecond(int ticks);
    void SetCursorPosition(int x, int y);
    void SetActive(bool active);

    // Showing and switching (fullscreen.cpp).
    void StartFullScreen(int mode, int left, int top, int width, int height);
    void StartWindowed(Platform::ShowCommand show, int left, int top, int width, int height);
    void SetFullScreenMode(int mode);
    void GoFullScreen();
    void GoWindowed();
    bool IsWindowed() const;

    // The screenshot routine, the default forced-frame hook (screenshot.cpp).
    void TakeScreenshot();
    // The folder the screenshots go to; empty: "Bmp/" beside the executable.
    std::string ScreenshotFolder;

    Platform::Window* Window = nullptr;  // null before Initialize and after the window is gone
    void* Instance = nullptr;
    char Title[80] = {};
    uint32_t Flags = 0;
    bool Active = false;
    bool Busy = false;
    bool Quitting = false;
    uint32_t ExitCode = 0;
    float FramesPerSecond = 0;
    int32_t GameTime = 0;
    int32_t StepLength = 0;
    // Read by loading jobs on their worker (a message stamped as a saved game loads) while the
    // main thread counts it up.
    std::atomic<int32_t> TickCount{0};
    bool ClockReset = false;
    uint32_t Now = 0;
    uint32_t LastTick = 0;
    uint32_t FPSWindowStart = 0;
    int32_t FPSWindowLength = 0;
    int32_t FPSFrames = 0;
    uint32_t LastRender = 0;
    int32_t TicksPerSecond = 0;
    int32_t MsPerTick = 0;
    Rect ClientRect;
    Rect SavedWindowRect;
    uint32_t SavedStyle = 0;
    uint32_t SavedExStyle = 0;
    int32_t SavedMode = -1;

    THook OnDestroy;
    THook OnUpdate;
    THook OnRender;
    THook OnLostSurfaces;
    THook OnBeforeDisplayChange;
    THook OnAfterDisplayChange;
    THook OnDeviceInit;
    TInputHook OnInput;
    THook OnForcedFrame;
    THook OnActivate;
    THook OnDeactivate;
    THook OnAltDown;
    THook OnAltUp;

    uint8_t KeyState[256] = {};
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool FrameRequest = false;
    uint32_t ScreenshotCounter = 0;

private:
    // Takes and dispatches one waiting message; false when none waits. quit is set instead of
    // dispatching when the message was the quit message.
    bool PumpOne(bool& quit);
    // One idle pass of the loops: a frame step, then a wait for the next message until the next
    // step is due.
    void IdlePass();
    // One more frame in the frames-per-second window; the rate is measured once a second.
    void CountFrame();
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void RefreshClientRect();
    // Internal steps of the switching.
    void EnterFullScreen(int mode);
    void EnterWindowed();
    void RebuildWindowedDisplay();
    void ResizeWindowedDisplay();
    void ApplyWindowedStyle(uint32_t style);
    Rect WindowSizeFor(int left, int top, int width, int height) const;
    void ShowFallback(const std::exception& error, const char* text);
};

// The one application object, made before the game starts and deleted after it ends.
extern TDXApplication* Application;

}  // namespace DXApp
