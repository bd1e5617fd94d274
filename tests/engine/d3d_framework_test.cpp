/*
 * Exercises TD3DFramework against simulated display drivers: enumeration, display selection,
 * textures, surface loss and the fallback from hardware to software. A typical test edits copies
 * of the default driver, installs them with SetDisplayDrivers and then builds a framework. That
 * order matters, because the constructor does the enumeration and throws when nothing usable is
 * left. A device and a back buffer exist once SelectFullScreen or SelectWindowed has run. The
 * driver list, the queued surface failures and the frame presenter are global, so the fixture
 * resets the drivers while tests that touch the other two clear them on their own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/error_message.h"
#include "engine/d3d_framework.h"
#include "platform/window.h"

using TestSupport::MessageOf;
using namespace D3DFrame;
using namespace Platform;

namespace {

// Drivers installed by one test would be enumerated by the next, so the list is reset after each
// test whether it passed or not.
class D3DFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { SelectBackend(BackendKind::Headless); }
    void TearDown() override { ResetDisplayDrivers(); }

    // The default flags 3 combine 1 and 2. Flag 2 makes 800 x 600 a mode the driver must have. The
    // depth of 16 takes part in choosing the default mode when flag 4 is added. A null filter
    // rejects no mode.
    static std::unique_ptr<TD3DFramework> Make(uint32_t flags = 3, TModeFilter filter = nullptr) {
        return std::make_unique<TD3DFramework>(nullptr, "Thornvale", flags, 800, 600, 16, filter);
    }
};

// Returned by value, so a test can edit the copy without changing the built-in driver.
DriverInfo BaseDriver() { return DefaultDisplayDrivers()[0]; }

// Starts from the built-in device so that depths, z-buffer formats and texture formats are already
// acceptable, and a test spoils just the property it is about. devCaps is replaced as a whole,
// which leaves the hardware bit as its sole possible content.
Device3DInfo DeviceOf(const Guid& guid, bool hardware, const std::string& name) {
    Device3DInfo d = BaseDriver().devices[0];
    d.name = name;
    d.desc.deviceGuid = guid;
    d.desc.devCaps = hardware ? DEVCAPS_HWRASTERIZATION : 0;
    return d;
}

DisplayMode Mode(int w, int h, const PixelFormat& f = FormatRGB565) { return DisplayMode{w, h, f}; }

}  // namespace

TEST_F(D3DFrameworkTest, DefaultDriverOffersThreeSixteenBitModesAndASoftwareDevice) {
    auto fw = Make();
    // Fatal on purpose: the next line indexes the list and would read past its end if it were
    // empty. The other size assertions before an index follow the same rule.
    ASSERT_EQ(fw->GetDrivers().size(), 1u);
    const TDDDriverInfo& d = fw->GetDrivers()[0];
    ASSERT_EQ(d.Modes.size(), 3u);
    EXPECT_EQ(d.Modes[0].width, 640u);
    EXPECT_EQ(d.Modes[2].width, 1024u);
    // An index into the sorted modes, not a mode number: 640 is at 0, 800 at 1 and 1024 at 2.
    EXPECT_EQ(d.DefaultMode, 1);
    EXPECT_TRUE(d.CanRenderWindowed);
    EXPECT_TRUE(d.Primary);
    // -1 stands for no such device, while 0 is a valid index.
    EXPECT_EQ(d.DefaultHardwareDevice, -1);
    EXPECT_EQ(d.DefaultSoftwareDevice, 0);
    EXPECT_EQ(fw->DefaultWindowedDriver, 0);
    EXPECT_TRUE(fw->Initialised);
    EXPECT_EQ(fw->GetDevice(), nullptr);
}

TEST_F(D3DFrameworkTest, DriversWithoutTheDefaultModeAreSkipped) {
    DriverInfo bad = BaseDriver();
    // Leaves out 800 x 600, which flag 2 requires. As the sole driver it is dropped, the list ends
    // up empty and the constructor throws.
    bad.modes = {Mode(640, 480), Mode(1024, 768)};
    SetDisplayDrivers({bad});
    EXPECT_EQ(MessageOf<Platform::Exception>([] { Make(); }), "No drivers or 3D devices were enumerated.");
    try {
        // The message check above already shows that construction throws. This block looks at the
        // type and the code, which is 0 because no failed call lies behind the error.
        Make();
    } catch (const DXWin::EDirectDrawError& e) {
        EXPECT_EQ(e.Result(), 0);
    }
    // Without flag 2 the first mode is the default.
    auto fw = Make(1);
    EXPECT_EQ(fw->GetDrivers()[0].DefaultMode, 0);

    DriverInfo good = BaseDriver();
    // Given its own guid and no primary flag, so the checks below can tell it from the rejected
    // driver.
    good.primary = false;
    good.guid = MakeGuid(1, 2, 3, 4);
    good.description = "second";
    SetDisplayDrivers({bad, good});
    fw = Make();
    ASSERT_EQ(fw->GetDrivers().size(), 1u);
    EXPECT_EQ(fw->GetDrivers()[0].Description, "second");
    EXPECT_FALSE(fw->GetDrivers()[0].Primary);
    // With -1 the framework picks the driver itself. The one that survived is not the primary, and
    // it must still be accepted.
    fw->SelectFullScreen(-1);
    EXPECT_EQ(fw->ModeWidth(), 800);
}

TEST_F(D3DFrameworkTest, ModesAreFilteredAboveEightBitsAndSorted) {
    DriverInfo d = BaseDriver();
    PixelFormat eight = MakeRGBFormat(8, 0, 0, 0);
    // Deliberately out of order, with one 8-bit mode among six. Five should survive the depth
    // limit.
    d.modes = {Mode(1024, 768, FormatX8R8G8B8), Mode(800, 600), Mode(640, 480, eight), Mode(800, 600, FormatX8R8G8B8),
               Mode(640, 480), Mode(800, 480)};
    d.devices[0].desc.renderBitDepths = BD_16 | BD_32;
    SetDisplayDrivers({d});
    auto all = Make(3, [](const SurfaceDesc&) { return true; });
    const auto& modes = all->GetDrivers()[0].Modes;
    ASSERT_EQ(modes.size(), 5u);
    // Sorted by width, then height, then depth: 800 x 480 comes before 800 x 600, and 800 x 600 at
    // 16 bits before the same size at 32.
    const uint32_t expected[5][3] = {{640, 480, 16}, {800, 480, 16}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 32}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(modes[i].width, expected[i][0]);
        EXPECT_EQ(modes[i].height, expected[i][1]);
        EXPECT_EQ(modes[i].pixelFormat.rgbBitCount, expected[i][2]);
    }
    // Index 2 is 800 x 600 at 16 bits in the sorted list.
    EXPECT_EQ(all->GetDrivers()[0].DefaultMode, 2);
    // The filter runs in addition to the 8-bit limit. It removes the two 32-bit modes of the five,
    // which leaves three.
    auto only16 = Make(3, [](const SurfaceDesc& m) { return m.pixelFormat.rgbBitCount == 16; });
    EXPECT_EQ(only16->GetDrivers()[0].Modes.size(), 3u);
    // Flag 4 asks for the default depth as well.
    auto deep = std::make_unique<TD3DFramework>(nullptr, "t", 7, 800, 600, 32, nullptr);
    // Flags 7 are 1, 2 and 4 together. With a default depth of 32, the choice moves from index 2
    // to index 3, the same size at 32 bits.
    EXPECT_EQ(deep->GetDrivers()[0].DefaultMode, 3);
}

TEST_F(D3DFrameworkTest, DefaultDevicesPreferTransformHardwareThenSoftware) {
    DriverInfo both = BaseDriver();
    // The plain hardware device stands before the transform one, so picking index 2 shows that the
    // kind of device decides and not its place in the list.
    both.devices = {DeviceOf(GUID_RGBDevice, false, "rgb"), DeviceOf(GUID_HalDevice, true, "hal"),
                    DeviceOf(GUID_TnLHalDevice, true, "tnl"), DeviceOf(GUID_RefDevice, false, "ref")};
    SetDisplayDrivers({both});
    auto fw = Make();
    EXPECT_EQ(fw->GetDrivers()[0].DefaultHardwareDevice, 2);
    EXPECT_EQ(fw->GetDrivers()[0].DefaultSoftwareDevice, 0);
    fw->SelectFullScreen(-1);
    // When both kinds are present, the hardware default is used for the display.
    EXPECT_EQ(fw->Device, 2);

    DriverInfo soft = BaseDriver();
    // The reference device comes first here, yet the RGB device at index 1 must become the
    // software default.
    soft.devices = {DeviceOf(GUID_RefDevice, false, "ref"), DeviceOf(GUID_RGBDevice, false, "rgb")};
    SetDisplayDrivers({soft});
    fw = Make();
    EXPECT_EQ(fw->GetDrivers()[0].DefaultHardwareDevice, -1);
    EXPECT_EQ(fw->GetDrivers()[0].DefaultSoftwareDevice, 1);
    fw->SelectFullScreen(-1);
    // Without a hardware device the selection goes on to the software default instead of failing.
    EXPECT_EQ(fw->Device, 1);
    ASSERT_NE(fw->GetDevice(), nullptr);
}

TEST_F(D3DFrameworkTest, DevicesWithoutSixteenBitTargetsOrZBuffersAreSkipped) {
    DriverInfo d = BaseDriver();
    Device3DInfo only32 = DeviceOf(GUID_HalDevice, true, "32 only");
    // Unable to render at 16 bits, which is enough to drop the device although it is hardware.
    only32.desc.renderBitDepths = BD_32;
    Device3DInfo noZ = DeviceOf(GUID_TnLHalDevice, true, "no z");
    // The driver still claims z-buffer support, so a device that lists no z-buffer format cannot
    // be used with it.
    noZ.zbufferFormats.clear();
    d.devices = {only32, noZ, DeviceOf(GUID_RGBDevice, false, "rgb")};
    SetDisplayDrivers({d});
    auto fw = Make();
    ASSERT_EQ(fw->GetDrivers()[0].Devices.size(), 1u);
    EXPECT_EQ(fw->GetDrivers()[0].Devices[0].Name, "rgb");

    // A driver without z-buffers keeps only devices that need none.
    DriverInfo noZBuffer = BaseDriver();
    // Takes z-buffer support away from the driver itself. The RGB device now fails although its
    // own formats are intact, and the device that removes hidden surfaces without a z-buffer
    // passes.
    noZBuffer.hardwareCaps.surfaceCaps.caps = 0;
    Device3DInfo hsr = DeviceOf(GUID_HalDevice, true, "hsr");
    hsr.desc.triRasterCaps = RASTERCAPS_ZBUFFERLESSHSR;
    hsr.zbufferFormats.clear();
    noZBuffer.devices = {DeviceOf(GUID_RGBDevice, false, "rgb"), hsr};
    SetDisplayDrivers({noZBuffer});
    fw = Make();
    ASSERT_EQ(fw->GetDrivers()[0].Devices.size(), 1u);
    EXPECT_EQ(fw->GetDrivers()[0].Devices[0].Name, "hsr");

    // A driver whose devices were all rejected is dropped too, so a single bad device ends in the
    // same error as having no drivers.
    d.devices = {only32};
    SetDisplayDrivers({d});
    EXPECT_EQ(MessageOf<Platform::Exception>([] { Make(); }), "No drivers or 3D devices were enumerated.");
}

TEST_F(D3DFrameworkTest, FailingDriverStepsSkipTheDriver) {
    // Pointers to members let one loop body fail a different enumeration step in each round, with
    // the other results left at their defaults.
    HResult DriverInfo::*const steps[] = {&DriverInfo::createResult, &DriverInfo::identifierResult,
                                          &DriverInfo::capsResult, &DriverInfo::modeEnumResult,
                                          &DriverInfo::direct3DResult, &DriverInfo::deviceEnumResult};
    for (auto step : steps) {
        DriverInfo broken = BaseDriver();
        broken.*step = DDERR_GENERIC;
        DriverInfo good = BaseDriver();
        // Marks the working driver as not primary, so the last check in the loop proves that it
        // survived and not the broken one.
        good.primary = false;
        good.guid = MakeGuid(9, 9, 9, 9);
        SetDisplayDrivers({broken, good});
        auto fw = Make();
        // An exception from the broken driver would end the loop here. Skipping it must leave the
        // second driver enumerated as usual.
        ASSERT_EQ(fw->GetDrivers().size(), 1u);
        EXPECT_FALSE(fw->GetDrivers()[0].Primary);
    }
}

TEST_F(D3DFrameworkTest, FullScreenFlipsAndNeverFlipBlitsTheBackBuffer) {
    for (uint32_t flags : {3u, 3u | D3DF_NEVERFLIP}) {
        auto fw = Make(flags);
        fw->SelectFullScreen(-1);
        ASSERT_NE(fw->GetBackBuffer(), nullptr);
        EXPECT_EQ(fw->GetBackBuffer()->Width(), 800);
        EXPECT_EQ(fw->GetBackBuffer()->Height(), 600);
        EXPECT_TRUE(fw->GetBackBuffer()->Format() == FormatRGB565);
        EXPECT_EQ(fw->CurrentMode(), 1);
        EXPECT_EQ(fw->GetDirectDraw()->CooperativeLevel(), SCL_FULLSCREEN | SCL_EXCLUSIVE | SCL_FPUSETUP);
        SurfacePtr attached;
        // In a flip chain the back buffer hangs on the primary surface and can be looked up there.
        // With D3DF_NEVERFLIP it is a surface of its own, so the lookup has to fail.
        EXPECT_EQ(fw->GetPrimarySurface()->GetAttachedSurface(SCAPS_BACKBUFFER, attached) == DD_OK,
                  !(flags & D3DF_NEVERFLIP));
        // The counter is global and keeps running over both rounds, so the check compares with a
        // value taken just before Present.
        const uint64_t before = PresentedFrameCount();
        BltFx fx;
        fx.fillColor = 0x1234;
        // Right and bottom are exclusive, so this rectangle covers the single pixel at 10, 20.
        TRect r{10, 20, 11, 21};
        fw->GetBackBuffer()->Blt(&r, nullptr, nullptr, BLT_COLORFILL, &fx);
        fw->Present();
        EXPECT_EQ(PresentedFrameCount(), before + 1);
        EXPECT_EQ(LastPresentedRect(), (TRect{0, 0, 800, 600}));
        uint16_t shown;
        // Reads the pixel back from the primary surface, which proves that the image arrived there
        // by flip or by blit. Copying the bytes avoids reading them through a pointer of another
        // type.
        std::memcpy(&shown, fw->GetPrimarySurface()->PixelAt(10, 20), 2);
        EXPECT_EQ(shown, 0x1234);
        // The driver stays at its default and the mode becomes index 2, which is 1024 wide. The
        // back buffer must be made anew at that size.
        fw->RecreateFullScreen(-1, 2);
        EXPECT_EQ(fw->ModeWidth(), 1024);
        EXPECT_EQ(fw->GetBackBuffer()->Width(), 1024);
        fw->ReleaseAll();
        EXPECT_EQ(fw->GetBackBuffer(), nullptr);
    }
}

TEST_F(D3DFrameworkTest, WindowedBackBufferHasTheClientSizeAndFollowsTheWindow) {
    auto fw = Make();
    // The client area is 370 - 50 = 320 wide and 240 - 40 = 200 high, and the back buffer takes
    // that size instead of a display mode's.
    fw->SelectWindowed(TRect{50, 40, 370, 240});
    EXPECT_TRUE(fw->IsWindowed());
    ASSERT_NE(fw->GetBackBuffer(), nullptr);
    EXPECT_EQ(fw->GetBackBuffer()->Width(), 320);
    EXPECT_EQ(fw->GetBackBuffer()->Height(), 200);
    // Windowed mode must not ask for exclusive access, unlike the full-screen case.
    EXPECT_EQ(fw->GetDirectDraw()->CooperativeLevel(), SCL_NORMAL | SCL_FPUSETUP);
    fw->Present();
    EXPECT_EQ(LastPresentedRect(), (TRect{50, 40, 370, 240}));
    fw->SetWindowPosition(900, 700);  // partly beyond the desktop: the window still gets the frame
    std::vector<int> sizes;
    // The presenter is global and writes to a local vector by reference, so it has to be taken out
    // again before the test returns.
    SetFramePresenter([&](const uint16_t*, int pitch, int w, int h, bool rgb565) {
        sizes = {pitch, w, h, rgb565 ? 1 : 0};
    });
    fw->Present();
    SetFramePresenter(nullptr);
    // Moving keeps the size: 900 + 320 = 1220 and 700 + 200 = 900.
    EXPECT_EQ(LastPresentedRect(), (TRect{900, 700, 1220, 900}));
    // The pitch is in bytes: 320 pixels of 2 bytes make 640. The final 1 says that the pixels are
    // RGB565.
    EXPECT_EQ(sizes, (std::vector<int>{640, 320, 200, 1}));
    // Switching to full screen goes through SelectDisplay.
    fw->RecreateFullScreen(-1, -1);
    EXPECT_FALSE(fw->IsWindowed());
    EXPECT_EQ(fw->GetBackBuffer()->Width(), 800);
}

TEST_F(D3DFrameworkTest, WindowedNeedsADriverThatRendersWindowed) {
    DriverInfo d = BaseDriver();
    // Clears the ability to render in a window. The driver still passes enumeration, because it
    // remains usable for full screen.
    d.hardwareCaps.caps2 = 0;
    SetDisplayDrivers({d});
    auto fw = Make();
    EXPECT_EQ(fw->DefaultWindowedDriver, -1);
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->SelectWindowed(TRect{0, 0, 800, 600}); }), "Driver does not support windowed mode.");
}

TEST_F(D3DFrameworkTest, TextureSizesFollowTheDeviceRules) {
    // The first five values are what the device reports, w and h the size asked for, and the last
    // two the size the texture must get.
    struct Case {
        uint32_t caps, maxW, maxH, minW, minH;
        int w, h;
        int expectW, expectH;
    };
    // With power-of-two sizes 40 becomes 64. A square device takes the larger side, so 100 x 20
    // becomes 128 x 128. A reported maximum of 0 counts as 256, which cuts 600 to 256. Minimum
    // sizes raise 3 x 3 to 8 x 16. In the sixth row 200 is held to the maximum of 64 while 3
    // rounds up to 4.
    const Case cases[] = {
        {TEXTURECAPS_POW2, 256, 256, 1, 1, 40, 40, 64, 64},
        {TEXTURECAPS_POW2 | TEXTURECAPS_SQUAREONLY, 256, 256, 1, 1, 100, 20, 128, 128},
        {0, 0, 0, 1, 1, 600, 40, 256, 40},
        {0, 4096, 4096, 1, 1, 40, 40, 40, 40},
        {0, 4096, 4096, 8, 16, 3, 3, 8, 16},
        {TEXTURECAPS_POW2, 64, 4096, 1, 1, 200, 3, 64, 4},
        {TEXTURECAPS_SQUAREONLY, 4096, 4096, 1, 1, 7, 30, 30, 30},
    };
    for (const Case& c : cases) {
        DriverInfo d = BaseDriver();
        d.devices[0].desc.triTextureCaps = c.caps;
        d.devices[0].desc.maxTextureWidth = c.maxW;
        d.devices[0].desc.maxTextureHeight = c.maxH;
        d.devices[0].desc.minTextureWidth = c.minW;
        d.devices[0].desc.minTextureHeight = c.minH;
        SetDisplayDrivers({d});
        // Enumeration happens in the constructor, so a case with changed limits needs a new
        // framework.
        auto fw = Make();
        fw->SelectFullScreen(-1);
        SurfacePtr t = fw->CreateTexture(c.w, c.h, 0, &FormatA8R8G8B8);
        EXPECT_EQ(t->Width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(t->Height(), c.expectH) << c.w << "x" << c.h;
        // The default device is a software one and keeps its textures in system memory. The
        // hardware device in the next test gets managed textures instead.
        EXPECT_TRUE(t->Caps().caps & SCAPS_SYSTEMMEMORY);
        EXPECT_TRUE(t->Caps().caps & SCAPS_TEXTURE);
    }
}

TEST_F(D3DFrameworkTest, TextureFormatsAndTheirChoice) {
    DriverInfo d = BaseDriver();
    PixelFormat luminance = MakeRGBFormat(16, 0xFF, 0, 0);
    // Replacing the flags stops this from counting as an RGB format. It is dropped from the list,
    // as is the 8-bit format after it, so three of five remain.
    luminance.flags = PF_LUMINANCE;
    d.devices = {DeviceOf(GUID_HalDevice, true, "hal")};
    d.devices[0].textureFormats = {luminance, MakeRGBFormat(8, 0xE0, 0x1C, 0x03), FormatRGB565, FormatA8R8G8B8,
                                   FormatA4R4G4B4};
    SetDisplayDrivers({d});
    auto fw = Make();
    EXPECT_TRUE(fw->CurrentTextureFormats().empty());  // filled on the first device creation
    fw->SelectFullScreen(-1);
    const auto formats = fw->CurrentTextureFormats();
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_TRUE(formats[0] == FormatRGB565);
    // No format given: alpha at the display's 16 bits.
    SurfacePtr t = fw->CreateTexture(10, 10, 0, nullptr);
    // A8R8G8B8 has alpha too and comes earlier in the list, but its 32 bits do not match the
    // display.
    EXPECT_TRUE(t->Format() == FormatA4R4G4B4);
    EXPECT_TRUE(t->Caps().caps2 & SCAPS2_TEXTUREMANAGE);
    EXPECT_FALSE(t->Caps().caps & SCAPS_SYSTEMMEMORY);
    // Compressed formats are not offered by the software display.
    const PixelFormat dxt5 = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '5'));
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->CreateTexture(10, 10, 0, &dxt5); }), "Create texture failed (DDERR_INVALIDPIXELFORMAT).");

    // RGB565 has no alpha bits. The list is not empty, so selecting the display works, and the
    // error appears when a texture is requested without a format.
    d.devices[0].textureFormats = {FormatRGB565};
    SetDisplayDrivers({d});
    fw = Make();
    fw->SelectFullScreen(-1);
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->CreateTexture(10, 10, 0, nullptr); }), "Proper texture format not found.");
    // Here the filtered list is empty, which fails earlier, during the display selection itself.
    d.devices[0].textureFormats = {luminance};
    SetDisplayDrivers({d});
    fw = Make();
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->SelectFullScreen(-1); }), "No texture formats enumerated.");
}

TEST_F(D3DFrameworkTest, TextureCacheReachesTheDeviceOnlyOnChange) {
    auto fw = Make();
    fw->SelectFullScreen(-1);
    auto device = fw->GetDevice();
    SurfacePtr a = fw->CreateTexture(4, 4, 0, &FormatA8R8G8B8);
    SurfacePtr b = fw->CreateTexture(4, 4, 0, &FormatA8R8G8B8);
    // Creating the display may already have set textures, so the test counts from here and not
    // from zero.
    const int start = device->SetTextureCalls();
    fw->SetTexture(a, 0);
    // Binding the same texture to the same stage again is answered from the cache and adds no
    // device call.
    fw->SetTexture(a, 0);
    EXPECT_EQ(device->SetTextureCalls(), start + 1);
    fw->SetTexture(b, 0);
    fw->SetTexture(a, 1);
    // Stage 8 is outside the stages handled and is ignored. The total is one call for a on stage
    // 0, one for b on stage 0 and one for a on stage 1.
    fw->SetTexture(a, 8);
    EXPECT_EQ(device->SetTextureCalls(), start + 3);
    EXPECT_EQ(device->GetTexture(0), b);
    // A released texture stays valid while bound.
    std::weak_ptr<Surface> watch = b;
    b.reset();
    EXPECT_FALSE(watch.expired());
    fw->RecreateFullScreen(-1, -1);
    // Recreating the display drops the old bindings, and with them the last reference to the
    // texture.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(fw->TextureCache[1], nullptr);
    // The cache entry was cleared above. Had it still held a, this call would have been taken for
    // a repeat and the new device would have no texture.
    fw->SetTexture(a, 1);
    EXPECT_EQ(fw->GetDevice()->GetTexture(1), a);
}

TEST_F(D3DFrameworkTest, BackBufferLockDoesNotNestAndTheDCDrawsTheEllipse) {
    auto fw = Make();
    // Before a display exists, locking reports failure, whereas unlocking with nothing locked
    // counts as success.
    EXPECT_FALSE(fw->LockBackBuffer());
    EXPECT_EQ(fw->UnlockBackBuffer(), DD_OK);
    fw->SelectFullScreen(-1);
    EXPECT_EQ(fw->UnlockBackBuffer(), DD_OK);
    ASSERT_TRUE(fw->LockBackBuffer());
    // A second lock succeeds without adding a level, so the single unlock below releases the
    // buffer completely.
    EXPECT_TRUE(fw->LockBackBuffer());
    // The pitch is in bytes: 800 pixels of 2 bytes make 1600.
    EXPECT_EQ(fw->LockDescription().pitch, 1600);
    EXPECT_EQ(fw->LockDescription().surface, fw->GetBackBuffer()->Pixels());
    EXPECT_EQ(fw->UnlockBackBuffer(), DD_OK);
    EXPECT_FALSE(fw->GetBackBuffer()->IsLocked());
    EXPECT_EQ(fw->UnlockBackBuffer(), DD_OK);

    ASSERT_TRUE(fw->GetBackBufferDC());
    // The device context follows the same rule as the lock: asking twice succeeds and one release
    // is enough.
    EXPECT_TRUE(fw->GetBackBufferDC());
    DeviceContext* dc = fw->BackBufferDC();
    dc->SelectPen(Pen{PenStyle::Solid, 1, MakeColorRef(255, 0, 0)});
    // A null brush leaves the inside untouched, so just the outline is drawn.
    dc->SelectBrush(Brush{BrushStyle::Null, 0});
    // Right and bottom are exclusive. The box spans columns 100 to 120, so its middle is 110, and
    // the outline touches the top row there.
    dc->Ellipse(100, 100, 121, 111);
    EXPECT_EQ(fw->ReleaseBackBufferDC(), DD_OK);
    uint16_t top;
    std::memcpy(&top, fw->GetBackBuffer()->PixelAt(110, 100), 2);
    // Full red in RGB565 is 31 in the top five bits: 31 << 11 = 0xF800.
    EXPECT_EQ(top, 0xF800);
}

TEST_F(D3DFrameworkTest, LostSurfacesAreNoticedAndRestored) {
    auto fw = Make();
    fw->SelectFullScreen(-1);
    EXPECT_FALSE(fw->SurfacesLost());
    MarkAllSurfacesLost();
    EXPECT_TRUE(fw->SurfacesLost());
    EXPECT_TRUE(fw->RestoreSurfaces());
    EXPECT_FALSE(fw->SurfacesLost());
    // Windowed, a lost back buffer counts too.
    fw->SelectWindowed(TRect{0, 0, 800, 600});
    // The primary surface stays intact, so the loss is noticed just if the back buffer is asked as
    // well.
    fw->GetBackBuffer()->MarkLost();
    EXPECT_TRUE(fw->SurfacesLost());
    fw->RestoreSurfaces();
    EXPECT_FALSE(fw->SurfacesLost());
}

TEST_F(D3DFrameworkTest, CooperativeLevelTestAndAmbientLight) {
    // The framework condenses the result into 0 for usable, 1 for a wrong mode and 2 for missing
    // exclusive access. It also returns 2 before a display has been selected.
    for (auto [result, expected] : {std::pair{DD_OK, 0}, std::pair{DDERR_WRONGMODE, 1}, std::pair{DDERR_NOEXCLUSIVEMODE, 2}}) {
        DriverInfo d = BaseDriver();
        d.cooperativeLevelResult = result;
        SetDisplayDrivers({d});
        auto fw = Make();
        EXPECT_EQ(fw->TestCooperativeLevel(), 2);  // no display yet
        fw->SelectFullScreen(-1);
        EXPECT_EQ(fw->TestCooperativeLevel(), expected);
        // Changes the answer of the live object, which shows that the state is asked for on each
        // call and not remembered.
        fw->GetDirectDraw()->SetCooperativeLevelResult(DDERR_WRONGMODE);
        EXPECT_EQ(fw->TestCooperativeLevel(), 1);
        fw->SetAmbientLight(1.0f, 0.5f, 0.0f);
        // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and then 0x7F. Alpha
        // is set to full.
        EXPECT_EQ(fw->GetDevice()->GetRenderState(RS_AMBIENT), 0xFFFF7F00u);
    }
}

TEST_F(D3DFrameworkTest, HardwareFailuresFallBackOnlyWithTheFallbackFlag) {
    // The hardware device sits at index 0 and the software one at index 1, so a Device of 1 in the
    // checks below proves that the fallback was taken.
    auto drivers = [](HResult createResult) {
        DriverInfo d = BaseDriver();
        Device3DInfo hal = DeviceOf(GUID_HalDevice, true, "hal");
        hal.createResult = createResult;
        d.devices = {hal, DeviceOf(GUID_RGBDevice, false, "rgb")};
        return std::vector<DriverInfo>{d};
    };
    const TRect client{0, 0, 640, 480};
    SetDisplayDrivers(drivers(DDERR_GENERIC));
    // Without the fallback flag the windowed path adds advice for the user to the original error
    // text.
    auto fw = Make(3);
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->SelectWindowed(client); }),
              "CreateDevice failed (DDERR_GENERIC).\n\nCould not create 3D device. The 3D hardware may not support "
              "rendering in the current display mode. Change display mode of your desktop or select software rasterizer.");
    // Full screen has no fallback for a failing device: the error passes on unchanged.
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { fw->SelectFullScreen(-1); }), "CreateDevice failed (DDERR_GENERIC).");
    fw = Make(3 | D3DF_SOFTWAREFALLBACK);
    fw->SelectWindowed(client);
    EXPECT_EQ(fw->Device, 1);
    ASSERT_NE(fw->GetDevice(), nullptr);

    // A device that cannot be made because video memory ran out is still a device failure.
    SetDisplayDrivers(drivers(DDERR_OUTOFVIDEOMEMORY));
    fw = Make(3);
    // Both shortages carry the same code, so the exception type is what separates a failed device
    // from surfaces that do not fit. ADD_FAILURE catches the case where nothing is thrown.
    try {
        fw->SelectFullScreen(-1);
        ADD_FAILURE();
    } catch (const DXWin::ECreate3DDeviceError& e) {
        EXPECT_EQ(e.Result(), DDERR_OUTOFVIDEOMEMORY);
    }

    // Surfaces that do not fit in video memory: the hardware device gives way to software.
    SetDisplayDrivers(drivers(DD_OK));
    for (bool windowed : {false, true}) {
        fw = Make(3);
        // Just one creation fails, so a second attempt with the software device can succeed.
        // Queued after Make and before the selection, which is what creates the surfaces.
        FailNextSurfaceCreations(1, DDERR_OUTOFVIDEOMEMORY);
        // Captures fw by reference, so after fw is replaced below the same lambda works on the new
        // framework.
        auto select = [&] { windowed ? fw->SelectWindowed(client) : fw->SelectFullScreen(-1); };
        EXPECT_EQ(MessageOf<Platform::Exception>(select), "CreateSurface failed (DDERR_OUTOFVIDEOMEMORY).\n\nNot enough video memory for hardware device.");
        fw = Make(3 | D3DF_SOFTWAREFALLBACK);
        FailNextSurfaceCreations(1, DDERR_OUTOFVIDEOMEMORY);
        select();
        EXPECT_EQ(fw->Device, 1);
        // A window gets the client width of 640, full screen the width of the default mode.
        EXPECT_EQ(fw->GetBackBuffer()->Width(), windowed ? 640 : 800);
        // Other failures pass on unchanged.
        FailNextSurfaceCreations(1, DDERR_GENERIC);
        // The failure is already queued here. Constructing a framework creates no surfaces, so it
        // is still pending when select runs.
        fw = Make(3 | D3DF_SOFTWAREFALLBACK);
        EXPECT_EQ(MessageOf<Platform::Exception>(select), "CreateSurface failed (DDERR_GENERIC).");
    }
    // The failure counter is global. Clearing it keeps a leftover failure from hitting a later
    // test.
    FailNextSurfaceCreations(0, DD_OK);
}
