/*
 * The display probe and the texture format choosers run against made-up drivers on the headless
 * backend. A test hands a driver list to Start, which builds a full-screen framework and makes it
 * the current one; the probe then stores its findings in the globals DisplayIs565 and TexelOffset.
 * Because the driver list, the framework pointer and these results are shared by the whole
 * process, they are reset after each test.
 */
#include <gtest/gtest.h>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "platform/window.h"

using namespace Gfx;
using namespace Platform;

namespace {

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override { SelectBackend(BackendKind::Headless); }
    void TearDown() override {
        // The global pointer is cleared before the framework is destroyed, so it does not point at
        // a dead object.
        D3DFrame::D3DFramework = nullptr;
        framework_.reset();
        ResetDisplayDrivers();
        ResetGraphicsState();
    }
    void Start(std::vector<DriverInfo> drivers) {
        // The drivers must be in place before the framework is built, and the framework becomes
        // current only once full screen is selected.
        SetDisplayDrivers(std::move(drivers));
        framework_ = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
        framework_->SelectFullScreen(-1);
        D3DFrame::D3DFramework = framework_.get();
    }
    std::unique_ptr<D3DFrame::TD3DFramework> framework_;
};

}  // namespace

TEST_F(ProbeTest, WithoutADisplayTheDefaultsStay) {
    // Set to the opposite of the default, to show that the probe puts it back even with no device.
    DisplayIs565 = false;
    ProbeDisplayFormat();
    EXPECT_TRUE(DisplayIs565);
    EXPECT_FLOAT_EQ(TexelOffset, 0.01f);
    PixelFormat f;
    EXPECT_THROW(ChooseTextureFormat(f), Platform::Exception);
}

TEST_F(ProbeTest, MeasuresTheTexelOffsetOnBothLayouts) {
    for (bool is565 : {true, false}) {
        Start(DisplayDriversWithFormat(is565 ? FormatRGB565 : FormatRGB555));
        ProbeDisplayFormat();
        EXPECT_EQ(DisplayIs565, is565);
        // The default is +0.01, so the negative sign shows that the value was measured.
        EXPECT_FLOAT_EQ(TexelOffset, -0.01f);
        EXPECT_EQ(RGBToDisplayColor(0x00FFFFFF), is565 ? 0xFFFF : 0x7FFF);
        // The back buffer is left clear and the blend states as the probe set them.
        const SurfacePtr back = framework_->GetBackBuffer();
        for (int x : {0, 39, 40})
            EXPECT_EQ(back->PixelAt(x, 0)[0] | back->PixelAt(x, 0)[1], 0);
        EXPECT_EQ(framework_->GetDevice()->GetRenderState(RS_DESTBLEND), uint32_t(BLEND_INVSRCALPHA));
        // Drops the results of the first layout, so the second pass cannot succeed on leftovers.
        D3DFrame::D3DFramework = nullptr;
        ResetGraphicsState();
    }
}

TEST_F(ProbeTest, ADeviceThatSamplesPixelCornersGetsTheHalfPixelOffset) {
    std::vector<DriverInfo> drivers = DefaultDisplayDrivers();
    drivers[0].devices[0].pixelCenter = -0.5f;  // centres half a pixel up and to the left
    Start(drivers);
    ProbeDisplayFormat();
    // The centre's shift of -0.5 is added to the usual -0.01.
    EXPECT_FLOAT_EQ(TexelOffset, -0.51f);
}

TEST_F(ProbeTest, ChoosersReadTheCurrentDevicesFormats) {
    std::vector<DriverInfo> drivers = DefaultDisplayDrivers();
    // Compressed formats cannot be made here, but the choice itself is the device's list.
    drivers[0].devices[0].textureFormats = {FormatRGB565, MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '3')),
                                            FormatA8R8G8B8};
    Start(drivers);
    PixelFormat f;
    ChooseTextureFormat(f);
    // DXT3 is taken although RGB565 comes first in the list; the uncompressed chooser also passes
    // over RGB565 and takes A8R8G8B8.
    EXPECT_EQ(f.fourCC, MakeFourCC('D', 'X', 'T', '3'));
    ChooseUncompressedTextureFormat(f);
    EXPECT_TRUE(f == FormatA8R8G8B8);

    // A1R5G5B5 has one bit of alpha, and the chooser does not accept it.
    drivers[0].devices[0].textureFormats = {FormatRGB565, FormatA1R5G5B5};
    Start(drivers);
    try {
        ChooseTextureFormat(f);
        ADD_FAILURE();
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.Message(), "No valid textures enumerated.");
    }
    // With a device present but no usable texture format the probe throws, whereas without a
    // device it quietly keeps the defaults.
    EXPECT_THROW(ProbeDisplayFormat(), Platform::Exception);
}
