// Opens the game's window through the application object, draws a moving picture into a memory
// frame for a few seconds, takes one screenshot with the game's routine and quits.
//
//   thornvale-demo [SECONDS] [SCREENSHOT_FOLDER] [fullscreen]
//
// The window is 1000x750, so the 800x600 frame is shown scaled; the pointer is warped to a
// logical position and must read back the same. ("fullscreen" needs a window manager to take
// the desktop size; under a bare X server the window keeps its size.) Exit code 0 when frames were shown, the pointer
// read back right and the screenshot was written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/application_display.h"
#include "engine/dx_application.h"
#include "platform/exceptions.h"
#include "platform/pixel_format.h"
#include "platform/window.h"

namespace {

uint16_t Rgb565(int r, int g, int b) { return Platform::PackRGB565Pixel(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)); }

void Draw(DXApp::TMemoryDisplay& display, const DXApp::TDXApplication& app) {
    uint16_t* px = display.Pixels();
    const int w = display.width, h = display.height;
    const int shift = app.TickCount;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = Rgb565((x + shift) & 255, (y * 255) / h, 96);
    // A square that crosses the window once a second.
    const int left = (app.TickCount * 7) % (w - 100);
    for (int y = 250; y < 350; ++y)
        for (int x = left; x < left + 100; ++x) px[y * w + x] = Rgb565(255, 255, 255);
    // The mouse position as the application polled it.
    for (int d = -10; d <= 10; ++d) {
        const int mx = app.MouseX + d, my = app.MouseY + d;
        if (mx >= 0 && mx < w && app.MouseY >= 0 && app.MouseY < h) px[app.MouseY * w + mx] = 0;
        if (my >= 0 && my < h && app.MouseX >= 0 && app.MouseX < w) px[my * w + app.MouseX] = 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const std::string folder = argc > 2 ? std::string(argv[2]) : std::string("demo-shots");
    const bool fullScreen = argc > 3 && std::string(argv[3]) == "fullscreen";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    DXApp::TMemoryDisplay display;
    DXApp::ApplicationDisplay = &display;
    DXApp::TDXApplication& app = *DXApp::Application;
    app.ScreenshotFolder = folder + "/";
    const int32_t endAt = int32_t(seconds * 1000);
    const int32_t shotAt = endAt / 2;
    bool shotRequested = false;
    bool warped = false;
    int pointerChecks = 0, pointerMisses = 0;
    int eventX = -1, eventY = -1;
    int drawableWidth = 0, drawableHeight = 0;
    double scale = 0;

    try {
        app.Initialize(
            nullptr, "Thornvale demo", "ThornvaleWindow", 0x80, 100, nullptr,
            [&] {
                if (!warped && app.TickCount == 20) {
                    app.SetCursorPosition(123, 456);
                    warped = true;
                } else if (warped && app.TickCount >= 40 && app.TickCount < 60) {
                    ++pointerChecks;
                    app.Window->GetDrawableSize(drawableWidth, drawableHeight);
                    scale = app.Window->GetScale();
                    if (app.MouseX != 123 || app.MouseY != 456) ++pointerMisses;
                }
                if (!shotRequested && app.GameTime >= shotAt) {
                    app.FrameRequest = true;
                    shotRequested = true;
                }
                if (app.GameTime >= endAt && !app.Quitting) app.Quit();
            },
            [&] {
                Draw(display, app);
                display.Present();
            },
            nullptr, nullptr, nullptr, nullptr, [&](uint32_t message, uintptr_t, intptr_t lParam) {
                if (message == Platform::WM_MOUSEMOVE) {
                    eventX = Platform::LParamX(lParam);
                    eventY = Platform::LParamY(lParam);
                }
            });
        if (fullScreen)
            app.StartFullScreen(-1, 50, 50, 800, 600);
        else
            app.StartWindowed(Platform::ShowCommand::Normal, 10, 10, 1000, 750);
        app.Run();
    } catch (const std::exception& error) {
        // Standard error only: a message box would wait for a click that never comes under Xvfb.
        std::fprintf(stderr, "thornvale-demo: %s\n", error.what());
        if (app.Window) app.Window->Destroy();
        return 1;
    }

    const uint64_t frames = Platform::CurrentBackend().GetWindow().PresentedFrames();
    std::printf("%llu frames, %d ticks, %.1f frames per second, %u screenshot(s) in %s\n",
                static_cast<unsigned long long>(frames), app.TickCount.load(), double(app.FramesPerSecond),
                unsigned(app.ScreenshotCounter), folder.c_str());
    std::printf("window %dx%d, the frame scaled by %.2f\n", drawableWidth, drawableHeight, scale);
    std::printf("pointer warped to 123,456: %d of %d polls elsewhere; last move message at %d,%d\n", pointerMisses,
                pointerChecks, eventX, eventY);
    DXApp::ApplicationDisplay = nullptr;
    return frames > 0 && app.ScreenshotCounter == 1 && pointerChecks > 0 && pointerMisses == 0 ? 0 : 1;
}
