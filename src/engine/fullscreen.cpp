// Showing the window full screen or in a window, and switching between the two. Each step
// brackets the display's work with the before-change, after-change and device-initialised hooks
// so the game can release and recreate its video surfaces.
#include <exception>

#include "engine/application_display.h"
#include "engine/directx_errors.h"
#include "engine/dx_application.h"

namespace DXApp {

namespace {

// Frame metrics of the window around the client area.
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 19;

// Only the sizing style contains WS_THICKFRAME. ApplyWindowedStyle and EnterWindowed test that bit
// to decide whether the window can be resized and how wide its frame is.
uint32_t WindowedStyle(uint32_t flags) {
    return (flags & AF_FIXEDFRAME) ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : WS_OVERLAPPEDWINDOW;
}

int FrameWidth(uint32_t flags) { return (flags & AF_FIXEDFRAME) ? kFixedFrame : kSizingFrame; }

// Clears busy however a step ends: a failure shown by the window procedure must not leave the
// window deaf to sizing and activation.
struct BusyScope {
    // The destructor sets false rather than the earlier value, so an inner scope would end the
    // busy state of an outer one. The fallbacks keep to this: they run in catch blocks, after
    // unwinding has already ended the failed step's scope.
    bool& busy;
    explicit BusyScope(bool& b) : busy(b) { busy = true; }
    ~BusyScope() { busy = false; }
};

}  // namespace

// Outer rectangle for a client area of the given size, where left and top are the outer corner.
// With the fixed frame, 640x480 at (50, 50) gives right 50 + 640 + 6 = 696 and bottom 50 + 480 + 6
// + 19 = 555.
Rect TDXApplication::WindowSizeFor(int left, int top, int width, int height) const {
    const int frame = FrameWidth(Flags);
    return Rect{left, top, left + width + 2 * frame, top + height + 2 * frame + kCaption};
}

// The style is remembered even without a window, because EnterWindowed applies it again when
// leaving full screen.
void TDXApplication::ApplyWindowedStyle(uint32_t style) {
    SavedStyle = style;
    if (!Window) return;
    Window->SetFullScreen(false);
    Window->SetResizable((style & WS_THICKFRAME) != 0);
}

void TDXApplication::ShowFallback(const std::exception& error, const char* text) {
    Platform::CurrentBackend().ShowMessageBox(std::string(error.what()) + text, Title, Platform::MessageBoxIcon::Error);
}

// Nothing windowed exists yet to be measured, so the rectangle and style are worked out from the
// arguments and flags. They are what a later EnterWindowed restores.
void TDXApplication::StartFullScreen(int mode, int left, int top, int width, int height) {
    BusyScope busy(Busy);
    ClockReset = true;
    SavedWindowRect = WindowSizeFor(left, top, width, height);
    SavedStyle = WindowedStyle(Flags);
    SavedExStyle = 0;
    SavedMode = -1;

    if (Window) Window->SetFullScreen(true);
    if (CurrentDisplay()) {
        CurrentDisplay()->ReleaseAll();
        CurrentDisplay()->SelectFullScreen(mode);
    }
    if (Window) {
        Window->Show(Platform::ShowCommand::Normal);
        Window->Focus();
    }
    if (OnDeviceInit) OnDeviceInit();
    Active = true;
}

void TDXApplication::StartWindowed(Platform::ShowCommand show, int left, int top, int width, int height) {
    try {
        BusyScope busy(Busy);
        ClockReset = true;
        ApplyWindowedStyle(WindowedStyle(Flags));
        const int frame = FrameWidth(Flags);
        // SetWindowedBounds is given the client area, while left and top name the outer corner.
        // With the fixed frame, (100, 100) puts the client area at (103, 122).
        if (Window) Window->SetWindowedBounds(left + frame, top + frame + kCaption, width, height);
        // A window with a fixed frame is never started maximized.
        if ((Flags & AF_FIXEDFRAME) && show == Platform::ShowCommand::Maximized) show = Platform::ShowCommand::Normal;
        if (Window) {
            Window->Show(show);
            Window->Focus();
        }
        // A window that starts minimized gets a small placeholder client rectangle, so the display
        // can still be selected, and the application starts inactive.
        if (Window && Window->IsMinimized()) {
            ClientRect = Rect{0, 0, 16, 16};
            Active = false;
        } else {
            RefreshClientRect();
            Active = true;
        }
        if (CurrentDisplay()) {
            CurrentDisplay()->ReleaseAll();
            CurrentDisplay()->SelectWindowed(ClientRect);
        }
        if (OnDeviceInit) OnDeviceInit();
    } catch (const DXWin::EDirectXError& error) {
        // Only DirectX errors lead to the fallback, and only with this flag; anything else reaches
        // the caller.
        if (!(Flags & AF_WINDOWEDFALLBACK)) throw;
        ShowFallback(error, "\n\nError initializing windowed mode. Switching to fullscreen.");
        if (Window && Window->IsMinimized()) Window->Show(Platform::ShowCommand::Normal);
        StartFullScreen(-1, 50, 50, 640, 480);
    }
}

// Coming from a window, the display is released and selected anew. When already full screen, only
// the device is recreated for the new mode, and the saved window rectangle stays untouched.
void TDXApplication::EnterFullScreen(int mode) {
    BusyScope busy(Busy);
    ClockReset = true;
    if (OnBeforeDisplayChange) OnBeforeDisplayChange();
    if (IsWindowed()) {
        // The windowed style in use is already in SavedStyle (ApplyWindowedStyle keeps it).
        SavedExStyle = 0;
        if (Window) {
            const Rect client = Window->GetClientRect();
            const int frame = FrameWidth(Flags);
            // Measured before the window goes full screen, since its client area changes then.
            // This undoes the offsets EnterWindowed adds: a 640x480 client area at (103, 122) with
            // the fixed frame is saved as (100, 100, 746, 605), which leads back to the same
            // client area.
            SavedWindowRect = WindowSizeFor(client.left - frame, client.top - frame - kCaption, client.Width(),
                                            client.Height());
            Window->SetFullScreen(true);
        }
        if (CurrentDisplay()) {
            CurrentDisplay()->ReleaseAll();
            CurrentDisplay()->SelectFullScreen(mode);
        }
    } else if (CurrentDisplay()) {
        CurrentDisplay()->CreateDeviceFullScreen(mode);
    }
    if (OnAfterDisplayChange) OnAfterDisplayChange();
    if (OnDeviceInit) OnDeviceInit();
}

void TDXApplication::EnterWindowed() {
    BusyScope busy(Busy);
    ClockReset = true;
    if (OnBeforeDisplayChange) OnBeforeDisplayChange();
    if (CurrentDisplay()) {
        // The mode is read before ReleaseAll, so that GoFullScreen, or the fallback in GoWindowed,
        // can return to it.
        SavedMode = CurrentDisplay()->CurrentMode();
        CurrentDisplay()->ReleaseAll();
    }
    ApplyWindowedStyle(SavedStyle);
    if (Window) {
        const int frame = (SavedStyle & WS_THICKFRAME) ? kSizingFrame : kFixedFrame;
        Window->SetWindowedBounds(SavedWindowRect.left + frame, SavedWindowRect.top + frame + kCaption,
                                  SavedWindowRect.Width() - 2 * frame, SavedWindowRect.Height() - 2 * frame - kCaption);
        Window->Show(Platform::ShowCommand::Normal);
    }
    // Must follow the new bounds and Show, because the display is selected for the client
    // rectangle found here.
    RefreshClientRect();
    if (CurrentDisplay()) CurrentDisplay()->SelectWindowed(ClientRect);
    if (OnAfterDisplayChange) OnAfterDisplayChange();
    if (OnDeviceInit) OnDeviceInit();
}

void TDXApplication::SetFullScreenMode(int mode) {
    if (Window && Window->IsMinimized()) return;
    const bool wasWindowed = IsWindowed();
    // Noted before the switch, as the fallback needs the mode that was in use before the failure.
    // It stays -1 when coming from a window, where the fallback is EnterWindowed instead.
    const int previousMode = (!wasWindowed && CurrentDisplay()) ? CurrentDisplay()->CurrentMode() : -1;
    try {
        EnterFullScreen(mode);
    } catch (const DXWin::EDirectXError& error) {
        if (!(Flags & AF_SWITCHFALLBACK)) throw;
        if (wasWindowed) {
            ShowFallback(error, "\n\nError switching to fullscreen mode. Switching back to desktop.");
            EnterWindowed();
        } else {
            ShowFallback(error, "\n\nError setting display mode. Restoring previous.");
            // An error thrown by the fallback itself is not caught here and goes on to the caller.
            EnterFullScreen(previousMode);
        }
    }
}

// SavedMode is the mode the last EnterWindowed left, or -1 if StartFullScreen ran since.
void TDXApplication::GoFullScreen() {
    if (IsWindowed()) SetFullScreenMode(SavedMode);
}

void TDXApplication::GoWindowed() {
    if (IsWindowed() || (Window && Window->IsMinimized())) return;
    try {
        EnterWindowed();
    } catch (const DXWin::EDirectXError& error) {
        if (!(Flags & AF_SWITCHFALLBACK)) throw;
        ShowFallback(error, "\n\nError switching to windowed mode. Switching back to fullscreen.");
        EnterFullScreen(SavedMode);
    }
}

// The full rebuild: the game is told before and after, and everything is released before the
// display is selected again for the current client area.
void TDXApplication::RebuildWindowedDisplay() {
    if (OnBeforeDisplayChange) OnBeforeDisplayChange();
    if (CurrentDisplay()) CurrentDisplay()->ReleaseAll();
    RefreshClientRect();
    if (CurrentDisplay()) CurrentDisplay()->SelectWindowed(ClientRect);
    if (OnAfterDisplayChange) OnAfterDisplayChange();
    if (OnDeviceInit) OnDeviceInit();
}

// The lighter path: the device is recreated at the new client size without ReleaseAll and without
// the change hooks, so only OnDeviceInit tells the game about it.
void TDXApplication::ResizeWindowedDisplay() {
    RefreshClientRect();
    if (CurrentDisplay()) CurrentDisplay()->CreateDeviceWindowed(ClientRect);
    if (OnDeviceInit) OnDeviceInit();
}

}  // namespace DXApp
