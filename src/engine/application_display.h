// What the application object asks of the display under it: the cooperative-level test, the
// selection and re-creation of the display for full screen or a window, lost surfaces, the
// presentation position and the back buffer for screenshots. The display framework stands
// behind it; TMemoryDisplay is a plain 800x600 frame for tools and tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace DXApp {

class TApplicationDisplay {
public:
    virtual ~TApplicationDisplay() = default;

    // 0 fine, 1 the display is in a foreign mode, 2 any other failure of the test.
    virtual int TestCooperativeLevel() = 0;
    virtual bool IsWindowed() const = 0;
    // Releases every surface and device (a full-screen mode returns to the desktop).
    virtual void ReleaseAll() = 0;
    // Full screen with the default driver and device in a mode (-1: the default mode).
    virtual void SelectFullScreen(int mode) = 0;
    // Windowed with the default driver and device for a client rectangle.
    virtual void SelectWindowed(const Platform::Rect& client) = 0;
    // New surfaces and device for the current device: a new full-screen mode, or a new client
    // rectangle when windowed; the display object itself stays.
    virtual void CreateDeviceFullScreen(int mode) = 0;
    virtual void CreateDeviceWindowed(const Platform::Rect& client) = 0;
    virtual int CurrentMode() const = 0;
    // Size of a mode by index (-1: the default mode).
    virtual void GetModeSize(int mode, int& width, int& height) const = 0;
    virtual bool SurfacesLost() = 0;
    // True when every surface could be restored.
    virtual bool RestoreSurfaces() = 0;
    // The client area moved: presenting follows it.
    virtual void SetWindowPosition(int x, int y) = 0;
    // The back buffer's 16-bit pixels for reading; false when it cannot be locked.
    virtual bool LockBackBuffer(const uint8_t*& pixels, int& pitchBytes, int& width, int& height) = 0;
    virtual void UnlockBackBuffer() = 0;
};

// A display put in place of the display framework (the memory display, tests); null normally.
extern TApplicationDisplay* ApplicationDisplay;
// What the application object talks to: ApplicationDisplay when set, else the display framework
// (D3DFrame::D3DFramework) when start-up has made one, else null (tolerated).
TApplicationDisplay* CurrentDisplay();

// A display of one 800x600 RGB565 frame in memory, presented into the platform window.
class TMemoryDisplay : public TApplicationDisplay {
public:
    TMemoryDisplay();

    int TestCooperativeLevel() override { return cooperativeLevel; }
    bool IsWindowed() const override { return windowed; }
    void ReleaseAll() override;
    void SelectFullScreen(int mode) override;
    void SelectWindowed(const Platform::Rect& client) override;
    void CreateDeviceFullScreen(int mode) override;
    void CreateDeviceWindowed(const Platform::Rect& client) override;
    int CurrentMode() const override { return mode; }
    void GetModeSize(int mode, int& width, int& height) const override;
    bool SurfacesLost() override { return lost; }
    bool RestoreSurfaces() override;
    void SetWindowPosition(int x, int y) override;
    bool LockBackBuffer(const uint8_t*& pixels, int& pitchBytes, int& width, int& height) override;
    void UnlockBackBuffer() override { locked = false; }

    // The frame to draw into (RGB565, width x height) and showing it in the window.
    uint16_t* Pixels() { return frame.data(); }
    void Present();

    // Modes by index: 640x480, 800x600 (the default, index 1), 1024x768.
    static constexpr int kDefaultMode = 1;

    int width = Platform::kLogicalWidth;
    int height = Platform::kLogicalHeight;
    bool windowed = false;
    bool selected = false;
    int mode = -1;
    Platform::Rect client;
    int windowX = 0, windowY = 0;
    // Tests set these to run the failure and restore paths.
    int cooperativeLevel = 0;
    bool lost = false;
    bool restoreFails = false;
    bool lockFails = false;
    bool locked = false;

private:
    std::vector<uint16_t> frame;
};

}  // namespace DXApp
