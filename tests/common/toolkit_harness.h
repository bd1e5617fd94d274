// A headless application with a window system for the toolkit tests: messages go in through the
// application's message queue and window procedure, ticks and frames run on a virtual clock, and
// the frame is drawn into an 800x600 memory surface. Controls can be watched: every event closure
// then writes "name.Event" into one shared log.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application_display.h"
#include "engine/dx_application.h"
#include "engine/dx_control.h"
#include "engine/window_system.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/surface.h"

namespace ToolkitTest {

using Log = std::vector<std::string>;

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Posts a message and dispatches everything waiting, as the main loop would.
    void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The pointer moves there (for the application's mouse position as well) and WM_MOUSEMOVE is sent.
    void MoveMouse(int x, int y, uintptr_t buttons = 0);
    void Press(int x, int y, int button = 0);
    void Release(int x, int y, int button = 0);
    void DoubleClick(int x, int y);
    void ClickAt(int x, int y);
    void Wheel(int x, int y, int delta);
    // WM_KEYDOWN (and WM_KEYUP) of a virtual key; alt sets the context bit.
    void KeyDown(int vk, bool alt = false);
    void KeyUp(int vk, bool alt = false);
    void Char(uint8_t ch);
    // An input event as the platform delivers it (a key press brings the character it types),
    // dispatched with everything it made.
    void Inject(const Platform::InputEvent& event);
    void PressKey(uint32_t vk);

    // Only queue the messages (for scripts that run inside a nested loop, which takes them).
    void PostClick(int x, int y, int button = 0);
    void PostChar(uint8_t ch);

    // Runs frame steps until n more ticks have run.
    void Tick(int n = 1);
    // Draws one frame into the surface.
    void Render();

    // Actions run one per idle pass of a nested loop (a modal window waiting for input); when
    // they are used up, the clock moves on. A loop that never ends is stopped by quitting.
    std::deque<std::function<void()>> script;

    // Runs the action inside a modal loop once the clock has moved ms on from now (a script
    // entry that waits, moving the clock a tick's worth at a time).
    void At(uint32_t ms, std::function<void()> action);

    // Logs every closure of the control as "name.Event" (mouse events add the button and point).
    void Watch(DXWin::TDXControl* control, const std::string& name);

    Platform::HeadlessBackend* backend = nullptr;
    Platform::VirtualClock clock;
    DXApp::TMemoryDisplay display;
    std::unique_ptr<DXApp::TDXApplication> app;
    std::unique_ptr<DXWin::TDXWindowSystem> system;
    Platform::SurfacePtr surface;
    Log log;

private:
    void Pump();
    void Wait(uint32_t due, const std::function<void()>& action);
    int idlePasses_ = 0;
    DXApp::TDXApplication* keptApplication_ = nullptr;
};

// Number of entries of the log equal to text.
int Count(const Log& log, const std::string& text);

}  // namespace ToolkitTest
