// The one game window and the windowing back end under it: a message queue with Windows
// numbering (platform/messages.h), the window's placement, presenting finished 16-bit frames,
// the cursor and the message box.
//
// Two back ends stand behind this interface: SDL2 (a real window; the default) and headless (no
// window: tests inject messages, frames are kept in memory, the clock is virtual). The back end
// is chosen before first use by SelectBackend, or by the environment: THORNVALE_HEADLESS=1 picks
// the headless one.
//
// Everything here is for the main thread, except PostMessage, which any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/pixel_format.h"

namespace Platform {

// The game always draws 800x600; a bigger window or the full-screen desktop shows it scaled.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

// The window's rectangles are the display layer's.
using Rect = TRect;

// Gets every message dispatched or sent to the window; returns the message's result.
using WindowProcedure = std::function<intptr_t(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

enum class ShowCommand { Hide, Normal, Minimized, Maximized };

enum class BackendKind { Sdl, Headless };

class Window {
public:
    virtual ~Window() = default;

    // Makes the one window, hidden, with the given title (code page 1250). False when the back
    // end cannot make one (no display).
    virtual bool Create(const std::string& title, WindowProcedure procedure) = 0;
    // Sends WM_DESTROY to the procedure, then closes the window. Nothing when there is none.
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Full screen is a desktop-sized window that shows the 800x600 frame scaled, bars kept.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    // Windowed placement: the client area's top-left on the desktop and its size.
    virtual void SetWindowedBounds(int left, int top, int clientWidth, int clientHeight) = 0;
    // A fixed frame (not resizable by the player) or a resizable one.
    virtual void SetResizable(bool resizable) = 0;
    virtual void Show(ShowCommand command) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsMaximized() const = 0;
    // Whether the window has the input focus.
    virtual bool IsActive() const = 0;
    virtual void Focus() = 0;
    // The client area on the desktop: its real top-left and the logical 800x600 size, so that
    // everything drawn for it stays 800x600 however the window is scaled.
    virtual Rect GetClientRect() const = 0;
    // Real pixels of the client area and the scale of the logical frame in it.
    virtual void GetDrawableSize(int& width, int& height) const = 0;
    virtual double GetScale() const = 0;

    // Shows a finished 16-bit frame. rgb565 false: the pixels are 555 and are converted.
    // pitchBytes is the distance between rows.
    virtual void Present(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565) = 0;
    // Frames presented since the window was made.
    virtual uint64_t PresentedFrames() const = 0;

    // The system pointer: shown or hidden over the window, its position in logical client
    // coordinates (0..799, 0..599 when inside), warping and capture.
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorShown() const = 0;
    virtual void GetCursorPosition(int& x, int& y) const = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
};

class MessageQueue;

class Backend {
public:
    Backend();
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    virtual BackendKind Kind() const = 0;
    virtual Window& GetWindow() = 0;

    // Whether a message is waiting (OS events are fetched first); with remove it is taken.
    // A taken key message updates the key state that GetKeyState reads.
    bool PeekMessage(Message& out, bool remove);
    // Waits for a message and takes it; false when it is WM_QUIT (its wParam is the exit code).
    bool GetMessage(Message& out);
    // Blocks until a message is waiting.
    void WaitMessage();
    // Blocks until a message is waiting or timeoutMs have passed, whichever comes first; true
    // when a message waits.
    bool WaitMessageFor(uint32_t timeoutMs);
    // Puts a message at the end of the queue; any thread.
    void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // WM_QUIT is taken once every other waiting message is gone.
    void PostQuitMessage(int exitCode);
    // Hands a message to the window procedure (0 when there is no window).
    intptr_t DispatchMessage(const Message& message);
    intptr_t SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The window's default handling: WM_CLOSE destroys the window, WM_SETCURSOR shows the arrow,
    // Alt+F4 becomes SC_CLOSE and SC_CLOSE becomes WM_CLOSE, SC_MINIMIZE minimises.
    intptr_t DefaultWindowProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Like Windows: the high bit (negative result) while the key is down, bit 0 toggles on
    // every press. As of the last key message taken from the queue.
    int16_t GetKeyState(int virtualKey) const;

    // Blocks until the player closes it (SDL2) or writes to standard error (headless, or when
    // SDL has no message box). Texts are code page 1250. Returns IDOK.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) = 0;

    void SetProcedure(WindowProcedure procedure) { procedure_ = std::move(procedure); }
    void ClearProcedure() { procedure_ = nullptr; }

protected:
    // Moves waiting OS events into the queue.
    virtual void PumpEvents() = 0;
    // Waits until an OS event or a posted message is there (or a short while has passed).
    virtual void WaitForEvents() = 0;
    // The same, for at most timeoutMs.
    virtual void WaitForEventsFor(uint32_t timeoutMs) = 0;
    // Called after PostMessage so that a waiting WaitForEvents returns.
    virtual void WakeUp() = 0;
    // Called when PeekMessage finds nothing to take.
    virtual void OnIdle() {}

    MessageQueue& Queue() { return *queue_; }

private:
    void NoteKeyMessage(const Message& message);

    std::unique_ptr<MessageQueue> queue_;
    WindowProcedure procedure_;
    uint8_t keyDown_[256] = {};
    uint8_t keyToggled_[256] = {};
};

// The back end the environment asks for: headless when THORNVALE_HEADLESS is set to anything
// but "" or "0", SDL2 otherwise.
BackendKind DefaultBackendKind();
// Replaces the current back end by a fresh one of that kind (the old one is destroyed).
void SelectBackend(BackendKind kind);
// The current back end, made of DefaultBackendKind on first use.
Backend& CurrentBackend();

}  // namespace Platform
