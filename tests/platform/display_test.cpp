/*
 * Checks the display layer with no window: which surfaces can be made under each cooperative
 * level, how they count against the video memory budget, how a device context draws an ellipse,
 * and how a blit to the primary surface reaches the frame presenter. Desc builds the request for a
 * surface and Get reads a pixel back. The budget, the display drivers and the presenter are
 * process-wide settings, so a test that changes one sets it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/ini.h"

using namespace Platform;

namespace {

// Only for 16-bit surfaces, as it reads two bytes; memcpy keeps the read free of alignment and
// aliasing rules.
uint16_t Get(Surface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAt(x, y), 2);
    return v;
}

// The flags say which fields count, so a size or a pixel format needs its SD_ flag as well as its
// value.
SurfaceDesc Desc(uint32_t flags, uint32_t caps, int w = 0, int h = 0) {
    SurfaceDesc d;
    d.flags = flags;
    d.caps.caps = caps;
    d.width = uint32_t(w);
    d.height = uint32_t(h);
    return d;
}

}  // namespace

// The steps build on each other: no level set, then normal, then exclusive, with the same requests
// refused first and granted later.
TEST(DisplayObject, SurfacesNeedACooperativeLevelAndFlippingNeedsExclusiveMode) {
    DirectDrawPtr dd;
    ASSERT_EQ(DirectDrawCreate(nullptr, dd), DD_OK);
    SurfacePtr s;
    EXPECT_EQ(dd->CreateSurface(Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, SCAPS_OFFSCREENPLAIN, 8, 8), s),
              DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, SCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->CreateSurface(Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, SCAPS_OFFSCREENPLAIN, 8, 8), s), DD_OK);
    EXPECT_TRUE(s->Format() == FormatRGB565);  // the display's format unless one is given
    // No size is given here: the flipping primary takes it from the display mode, which is why 800
    // and 600 are expected further down.
    SurfaceDesc flip = Desc(SD_CAPS | SD_BACKBUFFERCOUNT, SCAPS_PRIMARYSURFACE | SCAPS_FLIP | SCAPS_COMPLEX);
    flip.backBufferCount = 1;
    EXPECT_EQ(dd->CreateSurface(flip, s), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, SCL_FULLSCREEN | SCL_EXCLUSIVE), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 32), DDERR_UNSUPPORTEDMODE);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16), DD_OK);
    ASSERT_EQ(dd->CreateSurface(flip, s), DD_OK);
    EXPECT_EQ(s->Width(), 800);
    SurfacePtr back;
    EXPECT_EQ(s->GetAttachedSurface(SCAPS_BACKBUFFER, back), DD_OK);
    EXPECT_EQ(back->Height(), 600);
    // Oversized or compressed surfaces are refused.
    EXPECT_EQ(dd->CreateSurface(Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, 0, 100000, 4), s), DDERR_TOOBIGSIZE);
    SurfaceDesc dxt = Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT | SD_PIXELFORMAT, SCAPS_TEXTURE, 8, 8);
    dxt.pixelFormat = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '1'));
    EXPECT_EQ(dd->CreateSurface(dxt, s), DDERR_INVALIDPIXELFORMAT);
}

TEST(VideoMemory, SurfacesPastTheBudgetFailAndGiveTheirMemoryBackWhenGone) {
    SetVideoMemoryBudget(int64_t(1) << 20);
    DirectDrawPtr dd;
    ASSERT_EQ(DirectDrawCreate(nullptr, dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, SCL_NORMAL), DD_OK);
    const int64_t before = VideoMemoryInUse();
    const SurfaceDesc quarter = Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, SCAPS_OFFSCREENPLAIN, 512, 256);  // 256 KiB
    // Four fill the budget to the last byte: 512 x 256 pixels of 2 bytes are 262144, and four
    // times that is 1048576. After that even a tiny surface has to fail.
    std::vector<SurfacePtr> held(4);
    for (SurfacePtr& s : held) ASSERT_EQ(dd->CreateSurface(quarter, s), DD_OK);
    EXPECT_EQ(VideoMemoryInUse() - before, int64_t(1) << 20);
    SurfacePtr extra;
    EXPECT_EQ(dd->CreateSurface(quarter, extra), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(extra, nullptr);
    // System-memory textures count too: everything here lives in the program's memory.
    SurfaceDesc texture = Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT | SD_PIXELFORMAT, SCAPS_TEXTURE | SCAPS_SYSTEMMEMORY, 4, 4);
    texture.pixelFormat = FormatA8R8G8B8;
    EXPECT_EQ(dd->CreateSurface(texture, extra), DDERR_OUTOFVIDEOMEMORY);
    // Letting one 256 KiB surface go makes room for the texture refused just above, which needs 4
    // x 4 x 4 = 64 bytes.
    held.pop_back();
    EXPECT_EQ(dd->CreateSurface(texture, extra), DD_OK);
    held.clear();
    // The texture made last still counts, so it has to go too before the total can return to its
    // starting value.
    extra.reset();
    EXPECT_EQ(VideoMemoryInUse(), before);
    SetVideoMemoryBudget(0);
}

// A positive number under [Display] is taken; a missing, zero, negative or non-numeric value, or
// one in another section, gives the default. 2048 becomes 2147483648 bytes, which no longer fits a
// signed 32-bit integer, so the result has to be 64 bits wide.
TEST(VideoMemory, TheBudgetIsASettingInMebibytes) {
    struct Case {
        const char* text;
        int64_t bytes;
    } cases[] = {
        {"", kDefaultVideoMemoryBudget},
        {"[Display]\nVideoMemory=64\n", int64_t(64) << 20},
        {"[Display]\nVideoMemory=2048\n", int64_t(2048) << 20},
        {"[Display]\nVideoMemory=0\n", kDefaultVideoMemoryBudget},
        {"[Display]\nVideoMemory=-5\n", kDefaultVideoMemoryBudget},
        {"[Display]\nVideoMemory=lots\n", kDefaultVideoMemoryBudget},
        {"[Settings]\nVideoMemory=64\n", kDefaultVideoMemoryBudget},
    };
    const std::string path = ::testing::TempDir() + "thornvale-video-memory.ini";
    for (const Case& c : cases) {
        {
            // The inner block closes the stream, so the text is on file before IniFile reads it.
            std::ofstream out(path, std::ios::trunc);
            out << c.text;
        }
        EXPECT_EQ(ReadVideoMemoryBudget(IniFile(path)), c.bytes) << c.text;
    }
    std::remove(path.c_str());
}

TEST(DisplayObject, SurfacesMayBeMadeFromSeveralThreads) {
    DirectDrawPtr dd;
    ASSERT_EQ(DirectDrawCreate(nullptr, dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, SCL_NORMAL), DD_OK);
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Dropped at the end of each pass, so threads release surfaces while others are
                // creating them.
                SurfacePtr s;
                if (dd->CreateSurface(Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, SCAPS_OFFSCREENPLAIN, 16, 16), s) == DD_OK) ++made;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(made, 800);
    MarkAllSurfacesLost();
    EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
}

TEST(DeviceContext, DottedEllipseSetsEveryOtherOutlinePixel) {
    auto solid = Surface::Create(40, 30, FormatRGB565);
    auto dotted = Surface::Create(40, 30, FormatRGB565);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(solid->GetDC(dc), DD_OK);
    // While a device context is out the surface cannot be locked, and LOCK_WAIT does not change
    // that.
    EXPECT_EQ(solid->Lock(nullptr, *std::make_unique<SurfaceDesc>(), LOCK_WAIT), DDERR_SURFACEBUSY);
    dc->SelectPen(Pen{PenStyle::Solid, 1, MakeColorRef(0, 0, 255)});
    dc->SelectBrush(Brush{BrushStyle::Null, 0});
    dc->Ellipse(5, 4, 30, 21);
    EXPECT_EQ(solid->ReleaseDC(dc), DD_OK);
    ASSERT_EQ(dotted->GetDC(dc), DD_OK);
    dc->SelectPen(Pen{PenStyle::Alternate, 1, MakeColorRef(0, 0, 255)});
    dc->Ellipse(5, 4, 30, 21);
    dotted->ReleaseDC(dc);

    int solidCount = 0, dottedCount = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint16_t s = Get(*solid, x, y), d = Get(*dotted, x, y);
            EXPECT_TRUE(s == 0 || s == 0x001F);
            EXPECT_TRUE(d == 0 || s == d);  // dotted pixels lie on the solid outline
            solidCount += s != 0;
            dottedCount += d != 0;
            if (s) {
                // On the ellipse inscribed in (5, 4)..(29, 20): centre (17, 12), radii 12 and 8.
                const double nx = (x - 17.0) / 12.0, ny = (y - 12.0) / 8.0;
                // One pixel along the shorter radius is 1/8 = 0.125, so 0.13 lets an outline pixel
                // stray by about one pixel.
                EXPECT_NEAR(std::sqrt(nx * nx + ny * ny), 1.0, 0.13) << x << "," << y;
                // The right and bottom edges of the box are exclusive: 29 and 20 are the last
                // column and row drawn.
                EXPECT_TRUE(x >= 5 && x < 30 && y >= 4 && y < 21);
            }
        }
    }
    EXPECT_EQ(Get(*solid, 17, 4), 0x001F);   // top
    EXPECT_EQ(Get(*solid, 5, 12), 0x001F);   // left
    EXPECT_EQ(Get(*solid, 29, 12), 0x001F);  // right
    EXPECT_EQ(Get(*solid, 17, 20), 0x001F);  // bottom
    EXPECT_EQ(Get(*solid, 17, 12), 0);       // hollow
    EXPECT_GT(solidCount, 50);
    // An outline with an odd number of pixels cannot be halved exactly: 51 would give 25 or 26,
    // both within 1 of 25.5.
    EXPECT_NEAR(dottedCount, solidCount / 2.0, 1.0);

    // Partly or wholly off the surface: clipped, no harm.
    ASSERT_EQ(solid->GetDC(dc), DD_OK);
    EXPECT_TRUE(dc->Ellipse(-50, -50, 100, 100));
    EXPECT_TRUE(dc->Ellipse(1000, 1000, 1010, 1010));
    // Lying off the surface still counts as success, but a box 200000 pixels wide is refused.
    EXPECT_FALSE(dc->Ellipse(-100000, -100000, 100000, 100000));
    solid->ReleaseDC(dc);
}

TEST(Presenting, FramesGoToThePresenterWithTheirLayout) {
    DirectDrawPtr dd;
    // Set before the object is created, so that its surfaces, which name no format, come out as
    // RGB555.
    SetDisplayDrivers(DisplayDriversWithFormat(FormatRGB555));
    ASSERT_EQ(DirectDrawCreate(nullptr, dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, SCL_NORMAL), DD_OK);
    SurfacePtr primary, back;
    ASSERT_EQ(dd->CreateSurface(Desc(SD_CAPS, SCAPS_PRIMARYSURFACE), primary), DD_OK);
    ASSERT_EQ(dd->CreateSurface(Desc(SD_CAPS | SD_WIDTH | SD_HEIGHT, SCAPS_OFFSCREENPLAIN, 4, 3), back), DD_OK);
    BltFx fx;
    fx.fillColor = 0x7C00;
    back->Blt(nullptr, nullptr, nullptr, BLT_COLORFILL, &fx);
    std::vector<uint16_t> seen;
    int pitch = 0;
    bool is565 = true;
    SetFramePresenter([&](const uint16_t* p, int pitchBytes, int w, int h, bool rgb565) {
        // Copies the first row only; rows may be padded, so later ones would have to be reached
        // through the pitch.
        seen.assign(p, p + w);
        pitch = pitchBytes;
        is565 = rgb565;
        EXPECT_EQ(h, 3);
    });
    const uint64_t before = PresentedFrameCount();
    // 4 x 3 like the source, so nothing is scaled. The presenter is handed just this picture, not
    // the whole primary.
    TRect at{10, 10, 14, 13};
    EXPECT_EQ(primary->Blt(&at, back.get(), nullptr, BLT_WAIT, nullptr), DD_OK);
    // The presenter refers to locals of this test, so it is removed before they go.
    SetFramePresenter(nullptr);
    ResetDisplayDrivers();
    EXPECT_EQ(PresentedFrameCount(), before + 1);
    EXPECT_EQ(seen, std::vector<uint16_t>(4, 0x7C00));
    EXPECT_FALSE(is565);
    EXPECT_GE(pitch, 8);
    EXPECT_EQ(Get(*primary, 12, 11), 0x7C00);
}
