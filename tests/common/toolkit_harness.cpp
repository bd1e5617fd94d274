/*
 * Runs the window toolkit on the headless back end with a clock that moves only when told to.
 * Input becomes messages or events in the back end, and pumping dispatches them; the application's
 * callbacks pass messages, updates and drawing on to the window system. Time moves in two ways: a
 * test steps ticks itself, or a running message loop goes idle and works through the script.
 * Watched controls write their events to a shared log that tests compare.
 */
#include "common/toolkit_harness.h"

#include <algorithm>

#include "platform/messages.h"

namespace ToolkitTest {

using namespace Platform;

namespace {
// Idle passes with an empty script before the application is told to quit, so a loop nobody ends
// still ends. At 1 ms a pass that is 200 seconds on the test clock.
constexpr int kIdlePassLimit = 200000;
}

Harness::Harness() {
    backend = &UseHeadlessBackend();
    backend->SetEchoMessages(false);
    SetClock(&clock);
    DXApp::ApplicationDisplay = &display;
    app = std::make_unique<DXApp::TDXApplication>();
    keptApplication_ = DXApp::Application;
    DXApp::Application = app.get();
    surface = Surface::Create(kLogicalWidth, kLogicalHeight, FormatRGB565);
    // The callbacks use the window system, which is made only further down, so none of them may
    // run before that.
    app->Initialize(
        nullptr, "Thornvale", "ThornvaleWindow", 0xA0, 100, nullptr, [this] { system->Update(); }, [this] { Render(); },
        nullptr, nullptr, nullptr, nullptr,
        [this](uint32_t m, uintptr_t w, intptr_t l) { system->HandleMessage(m, w, l); });
    app->Active = true;
    backend->SetIdleHandler([this] {
        if (!script.empty()) {
            // The action leaves the queue before it runs, because it may put itself back at the
            // front.
            auto action = std::move(script.front());
            script.pop_front();
            action();
            return;
        }
        clock.Advance(1);
        if (++idlePasses_ == kIdlePassLimit) app->Quit();
    });
    system = std::make_unique<DXWin::TDXWindowSystem>();
    DXWin::WindowSystem = system.get();
    // The first frame step only starts the clock.
    app->FrameStep();
}

// The global pointer to the window system is cleared before the system goes, and the idle handler
// is dropped before the application it uses.
Harness::~Harness() {
    DXWin::WindowSystem = nullptr;
    system.reset();
    backend->SetIdleHandler(nullptr);
    DXApp::Application = keptApplication_;
    app.reset();
    DXApp::ApplicationDisplay = nullptr;
    SetClock(nullptr);
    SelectBackend(BackendKind::Headless);
}

// Runs until the queue is empty, so messages posted by the handlers themselves are dispatched too.
void Harness::Pump() {
    Message m;
    while (backend->PeekMessage(m, true)) backend->DispatchMessage(m);
}

void Harness::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    backend->PostMessage(message, wParam, lParam);
    Pump();
}

// The cursor and the application's mouse position are set by hand as well, so code that reads
// either agrees with the message.
void Harness::MoveMouse(int x, int y, uintptr_t buttons) {
    backend->GetWindow().SetCursorPosition(x, y);
    app->MouseX = x;
    app->MouseY = y;
    Send(WM_MOUSEMOVE, buttons, MakeLParam(x, y));
}

// Buttons are 0 left, 1 right and 2 middle; the number indexes the tables unchecked.
void Harness::Press(int x, int y, int button) {
    static const uint32_t messages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const uintptr_t flags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    backend->GetWindow().SetCursorPosition(x, y);
    app->MouseX = x;
    app->MouseY = y;
    Send(messages[button], flags[button], MakeLParam(x, y));
}

// Leaves the cursor and the application's mouse position where they were; only the message carries
// x and y.
void Harness::Release(int x, int y, int button) {
    static const uint32_t messages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    Send(messages[button], 0, MakeLParam(x, y));
}

// Sends the double-click message alone, with no press or release around it.
void Harness::DoubleClick(int x, int y) { Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y)); }

void Harness::ClickAt(int x, int y) {
    MoveMouse(x, y);
    Press(x, y);
    Release(x, y);
}

void Harness::Wheel(int x, int y, int delta) {
    // The delta travels in the high word; going through 16 bits keeps a negative one from
    // spreading above it: -120 becomes 0xFF880000.
    Send(WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16, MakeLParam(x, y));
}

void Harness::KeyDown(int vk, bool alt) {
    Send(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(vk), 1 | (alt ? KF_ALTDOWN_BIT : 0));
}

void Harness::KeyUp(int vk, bool alt) {
    // A release also carries the bit saying that the key was down before.
    Send(alt ? WM_SYSKEYUP : WM_KEYUP, uintptr_t(vk), 1 | KF_UP_BIT | KF_REPEAT_BIT | (alt ? KF_ALTDOWN_BIT : 0));
}

void Harness::Char(uint8_t ch) { Send(WM_CHAR, ch, 1); }

void Harness::Inject(const InputEvent& event) {
    backend->InjectEvent(event);
    Pump();
}

// Only the key going down is injected; no release follows.
void Harness::PressKey(uint32_t vk) {
    InputEvent down;
    down.kind = InputEvent::Kind::KeyDown;
    down.virtualKey = vk;
    Inject(down);
}

// Only queues the click, for a message loop that runs later; the cursor moves at once.
void Harness::PostClick(int x, int y, int button) {
    static const uint32_t downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const uint32_t ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const uintptr_t flags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    backend->GetWindow().SetCursorPosition(x, y);
    backend->PostMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    backend->PostMessage(downs[button], flags[button], MakeLParam(x, y));
    backend->PostMessage(ups[button], 0, MakeLParam(x, y));
}

void Harness::PostChar(uint8_t ch) { backend->PostMessage(WM_CHAR, ch, 1); }

void Harness::Tick(int n) {
    const int32_t target = app->TickCount + n;
    while (app->TickCount < target) {
        const uint32_t due = app->LastTick + uint32_t(app->MsPerTick);
        // The clock is moved forward to the next tick but never back: with a tick due at 110, a
        // clock at 104 is set to 110 and one at 125 stays.
        if (TimeDifference(due, clock.Milliseconds()) > 0) clock.Set(due);
        app->FrameStep();
    }
}

void Harness::Render() {
    BltFx fx;
    surface->Blt(nullptr, nullptr, nullptr, BLT_COLORFILL, &fx);
    system->Draw(surface.get());
}

// The time counts from this call, but actions run in the order they were added: after At(50, a)
// and At(20, b), b waits for a and runs on the next idle pass.
void Harness::At(uint32_t ms, std::function<void()> action) {
    const uint32_t due = clock.Milliseconds() + ms;
    script.push_back([this, due, action] { Wait(due, action); });
}

// With 25 ms to go, three passes advance the clock by 10, 10 and 5, and the fourth runs the
// action.
void Harness::Wait(uint32_t due, const std::function<void()>& action) {
    const uint32_t now = clock.Milliseconds();
    if (TimeDifference(now, due) >= 0) return action();
    // A tick's worth at a time: each idle pass runs one update and one frame.
    clock.Advance(std::min<uint32_t>(10, due - now));
    // Back at the front, so that later actions cannot overtake this one.
    script.push_front([this, due, action] { Wait(due, action); });
}

// Replaces the handlers the control had for these events. The new ones write to this harness's
// log, so the control must not raise events after the harness is gone.
void Harness::Watch(DXWin::TDXControl* c, const std::string& name) {
    auto note = [this, name](const std::string& what) { log.push_back(name + "." + what); };
    auto mouse = [note](const char* what) {
        return [note, what](int button, uint32_t, int x, int y) {
            note(std::string(what) + "(" + std::to_string(button) + "," + std::to_string(x) + "," +
                 std::to_string(y) + ")");
        };
    };
    auto plain = [note](const char* what) { return [note, what](DXWin::TDXControl*) { note(what); }; };
    c->OnKeyDown = [note](uint32_t& key, uint32_t) { note("KeyDown(" + std::to_string(key) + ")"); };
    c->OnKeyUp = [note](uint32_t& key, uint32_t) { note("KeyUp(" + std::to_string(key) + ")"); };
    // Going through uint8_t logs characters above 127 as positive codes, also where char is
    // signed.
    c->OnKeyPress = [note](char& ch) { note("KeyPress(" + std::to_string(int(uint8_t(ch))) + ")"); };
    c->OnMouseDown = mouse("MouseDown");
    c->OnMouseUp = mouse("MouseUp");
    c->OnDblClick = mouse("DblClick");
    c->OnMouseEnter = plain("Enter");
    c->OnMouseLeave = plain("Leave");
    c->OnMouseWheelUp = plain("WheelUp");
    c->OnMouseWheelDown = plain("WheelDown");
    c->OnClick = plain("Click");
    c->OnEnter = plain("Focus");
    c->OnExit = plain("Unfocus");
}

// Counts entries equal to the whole text, name and arguments included.
int Count(const Log& log, const std::string& text) { return int(std::count(log.begin(), log.end(), text)); }

}  // namespace ToolkitTest
