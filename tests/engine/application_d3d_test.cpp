// The application object over the real display framework, headless.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/application_display.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/headless_backend.h"

using namespace DXApp;

// Takes the application from full screen to a window and back, then through two frames, the second
// with a screenshot. The framework is built on the window that Initialize made, so the application
// must be initialized first.
TEST(ApplicationOverDisplayFramework, SwitchesPresentsAndTakesScreenshots) {
    Platform::HeadlessBackend& backend = Platform::UseHeadlessBackend();
    backend.SetEchoMessages(false);
    Platform::VirtualClock clock;
    Platform::SetClock(&clock);
    TDXApplication app;
    int presented = 0;
    app.Initialize(nullptr, "Thornvale", "ThornvaleWindow", 0x1A0, 100, nullptr, nullptr,
                   [&] {
                       // Looks the framework up through the global pointer when called, since the
                       // framework does not exist yet when this callback is handed over.
                       D3DFrame::D3DFramework->Present();
                       ++presented;
                   },
                   nullptr, nullptr, nullptr, nullptr, nullptr);
    auto framework = std::make_unique<D3DFrame::TD3DFramework>(app.Window, "Thornvale", 3, 800, 600, 16, nullptr);
    // The global does not own the framework; the unique_ptr does. CurrentDisplay relies on it
    // being set.
    D3DFrame::D3DFramework = framework.get();
    ASSERT_NE(CurrentDisplay(), nullptr);

    app.StartFullScreen(-1, 50, 50, 800, 600);
    EXPECT_FALSE(framework->IsWindowed());
    EXPECT_EQ(framework->ModeWidth(), 800);
    // Remembered so that the return from the window can be checked to restore this very mode.
    const int fullMode = framework->CurrentMode();

    app.GoWindowed();
    EXPECT_TRUE(framework->IsWindowed());
    EXPECT_EQ(app.ClientRect.Width(), 800);
    app.GoFullScreen();
    EXPECT_FALSE(framework->IsWindowed());
    EXPECT_EQ(framework->CurrentMode(), fullMode);

    // A pixel in the back buffer reaches the screenshot.
    ASSERT_TRUE(framework->LockBackBuffer());
    const D3DFrame::SurfaceDesc desc = framework->LockDescription();
    uint16_t red = 0xF800;
    // Row 10, column 20, at 2 bytes per pixel. Rows are pitch bytes apart, which may be more than
    // 800 * 2; with a pitch of 1600 the offset would be 16040.
    std::memcpy(static_cast<uint8_t*>(desc.surface) + desc.pitch * 10 + 20 * 2, &red, 2);
    framework->UnlockBackBuffer();

    const auto folder = std::filesystem::path(THORNVALE_BINARY_DIR) / "application_d3d_test";
    // Removes what an earlier run left, so the file found at the end must come from this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    app.ScreenshotFolder = folder.string() + "/";
    clock.Set(0);
    app.FrameStep();
    // Set between the two steps, so only the second frame takes a screenshot and the counter ends
    // at 1.
    app.FrameRequest = true;
    clock.Set(10);
    app.FrameStep();
    EXPECT_EQ(app.ScreenshotCounter, 1u);
    // Taking the screenshot must not leave the back buffer locked.
    EXPECT_FALSE(framework->BackBufferLocked);
    EXPECT_EQ(presented, 2);
    EXPECT_GE(backend.GetWindow().PresentedFrames(), 2u);
    EXPECT_TRUE(std::filesystem::exists(folder / "000000.bmp"));

    // Cleared before the framework is destroyed, so the global never points at a dead object.
    D3DFrame::D3DFramework = nullptr;
    framework.reset();
    EXPECT_EQ(CurrentDisplay(), nullptr);
    // The clock is a local of this test, so it must be taken out of use before it goes out of
    // scope.
    Platform::SetClock(nullptr);
}

TEST(ApplicationOverDisplayFramework, ModeSizesCountInTheDevicesOwnList) {
    // The driver also lists a 24-bit mode, which the device cannot render: from there on the
    // device's mode indices run one behind the driver's, and 1024x768 is the device's fourth.
    Platform::SelectBackend(Platform::BackendKind::Headless);
    const Platform::PixelFormat rgb24 = Platform::MakeRGBFormat(24, 0x00FF0000, 0x0000FF00, 0x000000FF);
    Platform::DriverInfo driver = Platform::DefaultDisplayDrivers()[0];
    driver.modes = {{640, 480, Platform::FormatRGB565},    {800, 600, Platform::FormatRGB565},
                    {640, 480, rgb24},                      {800, 600, Platform::FormatX8R8G8B8},
                    {1024, 768, Platform::FormatX8R8G8B8}};
    // Leaves out 24 bits, which drops the driver's third mode from the device's list.
    driver.devices[0].desc.renderBitDepths = Platform::BD_16 | Platform::BD_32;
    // Must come before the framework is built, so that it finds these modes and not the default
    // ones.
    Platform::SetDisplayDrivers({driver});
    auto framework = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
    D3DFrame::D3DFramework = framework.get();
    // Index 3 in the device's list is 1024x768; in the driver's list it would be the 32-bit
    // 800x600 mode.
    framework->SelectFullScreen(3);
    ASSERT_EQ(framework->ModeWidth(), 1024);
    int w = 0, h = 0;
    // Mixing up the two lists would give a width of 800 here.
    CurrentDisplay()->GetModeSize(CurrentDisplay()->CurrentMode(), w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    CurrentDisplay()->GetModeSize(-1, w, h);  // the device's default mode
    EXPECT_EQ(w, 800);
    D3DFrame::D3DFramework = nullptr;
    framework.reset();
    // The driver list is global, so the default one is put back for the tests that follow.
    Platform::ResetDisplayDrivers();
}
