/*
 * Compares sprites whose frames live on display surfaces with the same sprites drawn in software,
 * by reading pixels back from a headless display. A typical test lays out a sprite, adds frames,
 * calls MoveToSurface, fills the back buffer with a known value, draws, and checks raw pixel
 * values. The sprites share one display and one registry of surface owners; they are locals of the
 * test bodies, so they are destroyed before the fixture drops the display. Further tests cover
 * releasing and restoring surfaces, saving and loading, sprite lists, the pixel upload routine and
 * moves made from worker threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/headless_display.h"
#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/display.h"
#include "platform/window.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace SpriteFixtures;
using namespace Platform;

namespace {

// Full red and blue without green in 565. Keyed never produces this value for an opaque pixel: its
// largest one here is 0x1000 + 116 * 37 = 8388.
constexpr uint16_t Key = 0xF81F;

// Owns the display through display_, while framework_ only points into it. Start replaces both, so
// a reference from Back() or a device pointer taken earlier is no longer valid after it.
class SpriteSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { Start(DefaultDisplayDrivers()); }
    void TearDown() override { display_.reset(); }
    void Start(std::vector<DriverInfo> drivers) {
        // The old display is destroyed first; assigning directly would build the second one while
        // the first still exists.
        display_.reset();
        display_ = std::make_unique<TestSupport::HeadlessDisplay>(std::move(drivers));
        framework_ = &display_->Framework();
    }
    Surface& Back() { return *framework_->GetBackBuffer(); }
    // Copies two bytes, so it suits 16-bit surfaces only; 32-bit texels are read by hand in the
    // upload tests. The caller must keep x and y inside the surface.
    uint16_t At(Surface& s, int x, int y) {
        uint16_t v;
        std::memcpy(&v, s.PixelAt(x, y), 2);
        return v;
    }
    // Null rectangles cover the whole surface. The value is a raw pixel in the surface's own
    // format, not a 24-bit colour, which is why callers holding a colour pass it through
    // PackRGB565 first.
    void Fill(Surface& s, uint16_t v) {
        BltFx fx;
        fx.fillColor = v;
        s.Blt(nullptr, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);
    }
    // Pixels of a w x h rectangle of the back buffer.
    std::vector<uint16_t> Grab(int x0, int y0, int w, int h) {
        // Rows follow each other without gaps: pixel (x, y) ends up at index (y - y0) * w + (x -
        // x0). Two grabs are comparable only when taken with the same rectangle.
        std::vector<uint16_t> out;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) out.push_back(At(Back(), x, y));
        return out;
    }
    // Drawing with the 3D device has to stand between BeginScene and EndScene. Tests that only
    // blit or draw in software call Draw without this wrapper.
    void InScene(const std::function<void()>& draw) {
        framework_->GetDevice()->BeginScene();
        draw();
        framework_->GetDevice()->EndScene();
    }
    std::unique_ptr<TestSupport::HeadlessDisplay> display_;
    D3DFrame::TD3DFramework* framework_ = nullptr;
};

// Every third pixel, counted through the whole frame, is the key; the others all differ, so a
// shifted row or column shows up. With a width of 13 the key columns move from row to row: 0, 3,
// 6... in the first, 2, 5, 8... in the second.
std::vector<uint16_t> Keyed(int w, int h) {
    std::vector<uint16_t> p(size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i) p[size_t(i)] = i % 3 == 0 ? Key : uint16_t(0x1000 + i * 37);
    return p;
}

// Pixels with varied alpha. Premultiplied, no channel exceeds alpha: pixel 2 has alpha 106, and
// red 58 becomes 58 * 106 / 255 = 24. Otherwise red and green may exceed it: pixel 5 has alpha 9
// and red 145. Blue is half of alpha either way.
std::vector<uint32_t> Glow(int w, int h, bool premultiplied) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i) {
        uint32_t a = uint32_t((i * 53) % 256), r = uint32_t((i * 29) % 256), g = uint32_t((i * 7) % 256);
        if (premultiplied) r = r * a / 255, g = g * a / 255;
        p[size_t(i)] = a << 24 | r << 16 | g << 8 | (a / 2);
    }
    return p;
}

}  // namespace

// Draws two identical sprites, one left in system memory and one moved to surfaces, over the same
// background and compares the full width of the rows they touch, so stray pixels beside the frame
// also fail the test.
TEST_F(SpriteSurfaceTest, BlitsAndQuadsGiveTheSoftwarePixels) {
    struct Case { const char* what; int encoding; int bits; int blend; };
    const Case cases[] = {{"keyed raw", 0, 16, 0}, {"keyed byte-run", 1, 16, 0}, {"premultiplied", 0, 32, 0xFF},
                          {"additive compressed", 3, 32, 0xFE}};
    const int w = 13, h = 9;
    for (const auto& c : cases) {
        // The 13-pixel frame is whole at 20, loses its 4 left columns at -4, and keeps only its 5
        // left columns at 795 on the 800-pixel display.
        for (int x : {20, -4, 795}) {
            TSprite soft, hard;
            for (TSprite* s : {&soft, &hard}) {
                Layout(*s, c.encoding, 0, c.bits, c.blend, w, h, c.blend ? NoColorKey : Key);
                if (c.blend)
                    AddFrame(*s, Glow(w, h, c.blend == 0xFF));
                else
                    AddFrame(*s, Keyed(w, h));
            }
            hard.MoveToSurface(false);
            ASSERT_TRUE(hard.OnVideoMemory()) << c.what;
            Fill(Back(), PackRGB565(0x406080));
            InScene([&] { EXPECT_EQ(soft.Draw(&Back(), 0, x, 30, nullptr), DD_OK); });
            auto want = Grab(0, 30, 800, h);
            // The software result is still on the back buffer; without a second fill the hardware
            // draw would blend onto it, and missing keyed pixels would go unnoticed.
            Fill(Back(), PackRGB565(0x406080));
            InScene([&] { EXPECT_EQ(hard.Draw(&Back(), 0, x, 30, nullptr), DD_OK); });
            // A clipped blended frame mixes by alpha in software; only whole frames must agree.
            if (!c.blend || (x >= 0 && x + w <= 800)) {
                EXPECT_EQ(Grab(0, 30, 800, h), want) << c.what << " at " << x;
            }
            if (c.blend) {
                // Point sampling takes one texel for a pixel without mixing neighbours, which an
                // exact match with the software pixels depends on.
                EXPECT_EQ(framework_->GetDevice()->GetTextureStageState(0, TSS_MAGFILTER), uint32_t(TFILTER_POINT));
            }
        }
    }
}

// Pins down a case where the two paths give different pixels, so moving a sprite of this blend to
// a surface changes its look.
TEST_F(SpriteSurfaceTest, MixedBlendAddsOnTheDeviceButMixesInSoftware) {
    TSprite s;
    Layout(s, 0, 0, 32, 0x80, 1, 1);
    AddFrame(s, std::vector<uint32_t>{0x80C80000});
    Fill(Back(), PackRGB565(0x600000));
    // Not yet on a surface, so this draw runs in software. Alpha 128 mixes red 200 over red 96: 96
    // * 127 / 255 + 200 * 128 / 255 is about 148.2, cut to 148.
    s.Draw(&Back(), 0, 0, 0, nullptr);
    uint32_t mix = uint32_t(int(96 * (1 - 128 / 255.0f) + 200 * (128 / 255.0f))) << 16;
    EXPECT_EQ(At(Back(), 0, 0), PackRGB565(mix));
    s.MoveToSurface(false);
    Fill(Back(), PackRGB565(0x600000));
    InScene([&] { s.Draw(&Back(), 0, 0, 0, nullptr); });
    EXPECT_EQ(At(Back(), 0, 0), PackRGB565(0xF80000));  // 200 + 96, saturated
}

// A run of draws through TBlendedDrawing, some of them layered pairs, leaves the pixels and the
// device's states that drawing each frame alone leaves: blended frames of every rule, within their alpha and not, whole and cut
// by the view or a clip, on 565 and 555 displays and from textures scaled down to fit, among
// frames blitted or drawn in software.
TEST_F(SpriteSurfaceTest, ARunOfDrawsGivesWhatDrawingEachAloneGives) {
    // The format is held by reference and must outlive the array. A maxTexture of 0 leaves the
    // driver's own limit in place; 8 is below both sides of the 13 x 11 frame, so its textures
    // have to shrink.
    struct Display {
        const char* what;
        const PixelFormat& format;
        int maxTexture;
    };
    const Display displays[] = {{"565", FormatRGB565, 0}, {"555", FormatRGB555, 0}, {"565, small textures", FormatRGB565, 8}};
    for (const Display& d : displays) {
        auto drivers = DisplayDriversWithFormat(d.format);
        if (d.maxTexture) drivers[0].devices[0].desc.maxTextureWidth = drivers[0].devices[0].desc.maxTextureHeight = d.maxTexture;
        Start(drivers);
        // Frames taller and wider than ten pixels take one texel a pixel at every texel offset.
        const int w = 13, h = 11;
        // Held by pointer because surface owners are registered by address, and a growing vector
        // of plain sprites would move them. Declared inside the loop, they are gone before the
        // next Start replaces the display.
        std::vector<std::unique_ptr<TSprite>> sprites;
        // The order of the calls below matters, since the layered pairs and later draws pick
        // sprites by index: 0 is keyed, 1 is blended but stays in software, 2 is premultiplied, 3
        // has colours above its alpha, 4 and 5 use the other blends.
        auto add = [&](int blend, bool premultiplied, bool onVideoMemory) {
            auto& s = *sprites.emplace_back(std::make_unique<TSprite>());
            Layout(s, 0, 0, blend ? 32 : 16, blend, w, h, blend ? NoColorKey : Key);
            if (blend) AddFrame(s, Glow(w, h, premultiplied));
            else AddFrame(s, Keyed(w, h));
            if (onVideoMemory) s.MoveToSurface(false);
        };
        add(0, false, true);
        add(0xFF, true, false);
        add(0xFF, true, true);
        add(0xFF, false, true);
        add(0xFE, false, true);
        add(0x80, false, true);
        struct Place {
            int x, y;
            TRect clip;
        };
        // In turn: a whole frame, one overlapping it, one cut on the left, one of which 5 x 4
        // pixels remain in the bottom right corner, one cut on all four sides by its clip, and one
        // with 3 columns left.
        const Place places[] = {{20, 30, {0, 0, 800, 600}}, {25, 33, {0, 0, 800, 600}}, {-4, 30, {0, 0, 800, 600}},
                                {795, 596, {0, 0, 800, 600}}, {22, 31, {24, 32, 30, 36}}, {40, 30, {0, 0, 43, 600}}};
        // Layered pairs: premultiplied over premultiplied, within alpha or not, and over or under
        // frames of other rules or drawn in software.
        const std::pair<int, int> layers[] = {{2, 2}, {2, 3}, {3, 2}, {4, 2}, {2, 5}, {0, 2}, {2, 1}};
        using Layered = std::function<void(TSprite&, TSprite&, int, int, const TRect*)>;
        // Takes the drawing calls as parameters so that both passes go through the same sequence
        // of sprites, places and clips. Each pass refills the back buffer first and therefore does
        // not depend on the one before.
        auto drawAll = [&](const std::function<void(TSprite&, int, int, const TRect*)>& draw, const Layered& layered) {
            Fill(Back(), 0x4321);
            InScene([&] {
                for (const Place& p : places)
                    for (auto& s : sprites) draw(*s, p.x, p.y, &p.clip);
                // The shift by (3, 2) gives the pairs other cuts than the single frames. At the
                // last place the pair starts at 40 + 3 = 43, the right edge of the clip, so
                // nothing of it is visible.
                for (const Place& p : places)
                    for (auto [under, over] : layers) layered(*sprites[size_t(under)], *sprites[size_t(over)], p.x + 3, p.y + 2, &p.clip);
                draw(*sprites[2], 100, 100, nullptr);  // another blend last
            });
        };
        drawAll([&](TSprite& s, int x, int y, const TRect* clip) { s.Draw(&Back(), 0, x, y, clip); },
                [&](TSprite& under, TSprite& over, int x, int y, const TRect* clip) {
                    under.Draw(&Back(), 0, x, y, clip);
                    over.Draw(&Back(), 0, x, y, clip);
                });
        const auto want = Grab(0, 0, 800, 600);
        Device3D& device = *framework_->GetDevice();
        // Reads the blend and filter states afresh at each call. The expected values must be taken
        // right after the first pass, before the lines below disturb the device.
        auto states = [&] {
            return std::vector<uint32_t>{device.GetRenderState(RS_ALPHABLENDENABLE), device.GetRenderState(RS_SRCBLEND),
                                         device.GetRenderState(RS_DESTBLEND), device.GetTextureStageState(0, TSS_MINFILTER),
                                         device.GetTextureStageState(0, TSS_MAGFILTER)};
        };
        const auto wantStates = states();
        const SurfacePtr wantTexture = device.GetTexture(0);
        // Other states between, so that the run must set those it leaves.
        sprites[4]->Draw(&Back(), 0, 0, 0, nullptr);
        device.SetTextureStageState(0, TSS_MINFILTER, TFILTER_LINEAR);
        {
            // Lives through the whole second pass and is destroyed at the end of this block,
            // before pixels, states and texture are read, so the effects of its destructor are
            // part of the comparison.
            TBlendedDrawing run;
            drawAll([&](TSprite& s, int x, int y, const TRect* clip) { run.Draw(s, &Back(), 0, x, y, clip); },
                    [&](TSprite& under, TSprite& over, int x, int y, const TRect* clip) {
                        run.DrawLayered(under, over, &Back(), 0, x, y, clip);
                    });
        }
        EXPECT_EQ(Grab(0, 0, 800, 600), want) << d.what;
        EXPECT_EQ(states(), wantStates) << d.what;
        EXPECT_EQ(device.GetTexture(0), wantTexture) << d.what;
    }
}

TEST_F(SpriteSurfaceTest, MovingToVideoMemory) {
    // Composition 2 of five frames: four surfaces.
    TSprite base;
    Layout(base, 0, 2, 16, 0, 4, 4, Key);
    for (int i = 0; i < 5; ++i) AddFrame(base, Keyed(4, 4));
    base.MoveToSurface(false);
    EXPECT_EQ(base.Surfaces.size(), 4u);
    EXPECT_TRUE(IsSurfaceOwner(&base));
    // Moving a sprite that is already on surfaces must not register it a second time.
    base.MoveToSurface(false);
    EXPECT_EQ(SurfaceOwners().size(), 1u);

    // Shadows need software drawing.
    TSprite shaded;
    Layout(shaded, 0, 0, 16, 0, 4, 4, Key, 0);
    AddFrame(shaded, Keyed(4, 4));
    shaded.MoveToSurface(false);
    EXPECT_FALSE(shaded.OnVideoMemory());
    EXPECT_FALSE(IsSurfaceOwner(&shaded));

    // Freeing the system copy: buffers gone, sizes kept, not registered.
    TSprite freed;
    Layout(freed, 1, 0, 16, 0, 4, 4, Key);
    AddFrame(freed, Keyed(4, 4));
    // Read before the move, which empties the pixel buffer but has to keep this number.
    const uint32_t bytes = freed.Frames[0].PixelBytes;
    freed.MoveToSurface(true);
    EXPECT_TRUE(freed.Flags & sfSystemCopyFreed);
    EXPECT_TRUE(freed.Frames[0].PixelData.empty());
    EXPECT_EQ(freed.Frames[0].PixelBytes, bytes);
    EXPECT_FALSE(IsSurfaceOwner(&freed));

    base.Clear();
    EXPECT_FALSE(IsSurfaceOwner(&base));
    // The other two sprites are still alive here; the registry is empty because neither of them
    // was ever entered.
    EXPECT_TRUE(SurfaceOwners().empty());
}

// An empty frame keeps a null entry in Surfaces, so the list still has one entry per frame and the
// sprite counts as being on video memory. Each way of drawing must therefore accept a null surface
// and leave the target alone.
TEST_F(SpriteSurfaceTest, AFrameWithoutPixelsGetsNoSurfaceAndDrawsNothing) {
    struct Case {
        int blend, w, h;
    } cases[] = {{1, 0, 4}, {1, 4, 0}, {0, 0, 4}, {0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << ", " << c.w << "x" << c.h);
        TSprite s;
        Layout(s, 0, 0, c.blend ? 32 : 16, c.blend, c.w, c.h);
        if (c.blend)
            AddFrame(s, std::vector<uint32_t>{});
        else
            AddFrame(s, std::vector<uint16_t>{});
        const int64_t held = VideoMemoryInUse();
        EXPECT_NO_THROW(s.MoveToSurface(true));
        EXPECT_TRUE(s.OnVideoMemory());
        ASSERT_EQ(s.Surfaces.size(), 1u);
        EXPECT_EQ(s.Surfaces[0], nullptr);
        EXPECT_EQ(VideoMemoryInUse(), held);
        Fill(Back(), 0x1234);
        InScene([&] {
            EXPECT_EQ(s.Draw(&Back(), 0, 10, 10, nullptr), DD_OK);
            s.DrawFromSurface(&Back(), 0, 10, 10, nullptr);
            EXPECT_EQ(s.DrawStretched(&Back(), 0, TRect{0, 0, 20, 20}, nullptr, true), DD_OK);
            EXPECT_EQ(s.DrawRotated(&Back(), 0, 30, 30, 0.5f, 1.0f, 1.0f), DD_OK);
            s.DrawBeam(0, 0, 0, 40, 40, 0);
        });
        // The 50 x 50 corner holds everything the calls above could have touched: the stretch to
        // 20 x 20, the rotation about (30, 30) and the beam to (40, 40).
        EXPECT_EQ(Grab(0, 0, 50, 50), std::vector<uint16_t>(2500, 0x1234));
        // Restoring walks the same list and must pass over the null entry rather than create a
        // surface for it.
        s.RestoreSurfaces();
        EXPECT_EQ(s.Surfaces[0], nullptr);
    }
}

// A key pixel in a delta frame keeps what the frame before it shows: {1, 2, 3} followed by {Key,
// 9, Key} gives {1, 9, 3}. The second surface holds this finished picture, not the delta.
TEST_F(SpriteSurfaceTest, DeltaFramesBuildOnThePreviousSurface) {
    TSprite s;
    Layout(s, 0, 1, 16, 0, 3, 1, Key);
    AddFrame(s, std::vector<uint16_t>{1, 2, 3});
    AddFrame(s, std::vector<uint16_t>{Key, 9, Key});
    s.MoveToSurface(false);
    Surface& second = *s.Surfaces[1];
    EXPECT_EQ(At(second, 0, 0), 1);
    EXPECT_EQ(At(second, 1, 0), 9);
    EXPECT_EQ(At(second, 2, 0), 3);
}

TEST_F(SpriteSurfaceTest, TexturesShrinkToTheDeviceLimit) {
    auto drivers = DefaultDisplayDrivers();
    // The limit has to be set before Start, which hands the driver list over to the new display.
    drivers[0].devices[0].desc.maxTextureWidth = 256;
    drivers[0].devices[0].desc.maxTextureHeight = 256;
    Start(drivers);
    TSprite big, small;
    Layout(big, 0, 0, 32, 0xFF, 300, 200);
    // One colour throughout, so linear filtering of the shrunken texture still gives an exact
    // value to check at (150, 100).
    AddFrame(big, std::vector<uint32_t>(300 * 200, 0xFF102030));
    big.MoveToSurface(true);
    ASSERT_TRUE(big.OnVideoMemory());
    // Each side is scaled on its own: 300 exceeds 256 and shrinks to it, while 200 fits and keeps
    // the factor 1.
    EXPECT_FLOAT_EQ(big.ScaleX, 256.0f / 300.0f);
    EXPECT_FLOAT_EQ(big.ScaleY, 1.0f);
    Layout(small, 0, 0, 32, 0xFF, 40, 40);
    AddFrame(small, std::vector<uint32_t>(1600, 0xFF102030));
    small.MoveToSurface(true);
    EXPECT_FLOAT_EQ(small.ScaleX, 1.0f);

    InScene([&] { big.Draw(&Back(), 0, 0, 0, nullptr); });
    EXPECT_EQ(framework_->GetDevice()->GetTextureStageState(0, TSS_MINFILTER), uint32_t(TFILTER_LINEAR));
    EXPECT_EQ(At(Back(), 150, 100), PackRGB565(0x102030));
    InScene([&] { small.Draw(&Back(), 0, 0, 0, nullptr); });
    // The unscaled sprite is drawn after the scaled one, so it must set point sampling again
    // rather than inherit the linear filter.
    EXPECT_EQ(framework_->GetDevice()->GetTextureStageState(0, TSS_MINFILTER), uint32_t(TFILTER_POINT));
}

TEST_F(SpriteSurfaceTest, ReleasedSpritesDrawInSoftwareUntilRecreated) {
    TSprite s;
    Layout(s, 0, 0, 16, 0, 5, 5, Key);
    AddFrame(s, Keyed(5, 5));
    s.MoveToSurface(false);
    Fill(Back(), 0x0841);
    s.Draw(&Back(), 0, 10, 10, nullptr);
    auto before = Grab(10, 10, 5, 5);
    // Releasing drops the surfaces but keeps the sprite registered, which is how
    // RecreateAllSurfaces finds it again. Drawing in between works because MoveToSurface(false)
    // left the system copy in place.
    ReleaseAllSurfaces();
    EXPECT_FALSE(s.OnVideoMemory());
    EXPECT_TRUE(IsSurfaceOwner(&s));
    Fill(Back(), 0x0841);
    s.Draw(&Back(), 0, 10, 10, nullptr);
    EXPECT_EQ(Grab(10, 10, 5, 5), before);
    RecreateAllSurfaces();
    EXPECT_TRUE(s.OnVideoMemory());
    MarkAllSurfacesLost();
    // The back buffer was lost too, so the framework's surfaces come back first, then the sprites'
    // surfaces with their pixels. The comparison below fails if only memory and not contents is
    // restored.
    framework_->RestoreSurfaces();
    RestoreAllSurfaces();
    Fill(Back(), 0x0841);
    s.Draw(&Back(), 0, 10, 10, nullptr);
    EXPECT_EQ(Grab(10, 10, 5, 5), before);
}

TEST_F(SpriteSurfaceTest, ClippingAndStretching) {
    TSprite s;
    Layout(s, 0, 0, 16, 0, 20, 2);
    std::vector<uint16_t> px(40);
    // Each pixel tells its origin: column c of row r holds 100 + 20 * r + c.
    for (int i = 0; i < 40; ++i) px[size_t(i)] = uint16_t(100 + i);
    AddFrame(s, px);
    s.MoveToSurface(false);
    Fill(Back(), 0);
    EXPECT_EQ(s.Draw(&Back(), 0, -10, 0, nullptr), DD_OK);
    EXPECT_EQ(At(Back(), 0, 0), 110);  // from source column 10
    // Entirely off the right edge, or outside the clip as below, is not an error: the draw returns
    // DD_OK and changes nothing. Only a frame index out of range is refused.
    EXPECT_EQ(s.Draw(&Back(), 0, 800, 0, nullptr), DD_OK);
    TRect away{100, 100, 200, 200};
    Fill(Back(), 0);
    EXPECT_EQ(s.Draw(&Back(), 0, 0, 0, &away), DD_OK);
    EXPECT_EQ(At(Back(), 0, 0), 0);
    EXPECT_EQ(s.Draw(&Back(), 0, 0, 0, nullptr), DD_OK);
    EXPECT_EQ(s.Draw(&Back(), 1, 0, 0, nullptr), DDERR_INVALIDPARAMS);

    Fill(Back(), 0);
    EXPECT_EQ(s.DrawStretched(&Back(), 0, TRect{790, 0, 801, 4}, nullptr, false), DD_OK);
    EXPECT_EQ(At(Back(), 795, 1), 0);  // one pixel outside: nothing
    EXPECT_EQ(s.DrawStretched(&Back(), 0, TRect{0, 0, 40, 4}, nullptr, false), DD_OK);
    EXPECT_EQ(At(Back(), 0, 0), 100);
    // The 20 x 2 frame is doubled in both directions, so the last target pixel (39, 3) comes from
    // column 19 of row 1: 100 + 20 + 19 = 139.
    EXPECT_EQ(At(Back(), 39, 3), 139);
    // The display has no rotating blits.
    EXPECT_EQ(s.DrawRotated(&Back(), 0, 50, 50, 1.0f, 1.0f, 1.0f), DDERR_NOROTATIONHW);
}

TEST_F(SpriteSurfaceTest, BeamsRotationsAndMirrors) {
    TSprite s;
    Layout(s, 0, 0, 32, 0xFF, 32, 16);
    AddFrame(s, std::vector<uint32_t>(32 * 16, 0xFFFFFFFF));
    s.MoveToSurface(false);
    Fill(Back(), 0);
    // Both ends coincide, so the beam has no length or direction; nothing may be drawn.
    InScene([&] { s.DrawBeam(0, 100, 100, 100, 100, 0); });
    EXPECT_EQ(At(Back(), 100, 100), 0);
    // The beam is as thick as the frame is high, 16 pixels centred on the line at y = 20, which is
    // why row 13 is lit and rows 10 and 30 are not.
    InScene([&] { s.DrawBeam(0, 0, 20, 100, 20, 0); });
    EXPECT_EQ(At(Back(), 50, 20), 0xFFFF);
    EXPECT_EQ(At(Back(), 50, 13), 0xFFFF);
    EXPECT_EQ(At(Back(), 50, 10), 0);
    EXPECT_EQ(At(Back(), 50, 30), 0);
    EXPECT_EQ(At(Back(), 98, 20), 0xFFFF);  // the band ends at 99.5 + T
    EXPECT_EQ(At(Back(), 100, 20), 0);
    EXPECT_EQ(framework_->GetDevice()->GetTextureStageState(0, TSS_MAGFILTER), uint32_t(TFILTER_POINT));

    // Rotated by 0 at scale 1 about the hot spot: the frame's top-left lands at (x - hot x, y - hot y).
    s.HotX = 4;
    s.HotY = 2;
    Fill(Back(), 0);
    InScene([&] { s.DrawRotated(nullptr, 0, 204, 202, 0.0f, 1.0f, 1.0f); });
    // The frame covers 200 to 231 across and 200 to 215 down. The four checks take its two
    // opposite corners and the pixel just outside each, so an error of one pixel is caught.
    EXPECT_EQ(At(Back(), 200, 200), 0xFFFF);
    EXPECT_EQ(At(Back(), 231, 215), 0xFFFF);
    EXPECT_EQ(At(Back(), 199, 200), 0);
    EXPECT_EQ(At(Back(), 232, 215), 0);

    // Mirrored: red on the left becomes red on the right.
    TSprite m;
    Layout(m, 0, 0, 32, 0xFF, 4, 1);
    AddFrame(m, std::vector<uint32_t>{0xFFF80000, 0xFF0000F8, 0xFF0000F8, 0xFF0000F8});
    m.MoveToSurface(false);
    Fill(Back(), 0);
    // Unlike Draw, this call flips the frame left to right: source column 0 lands at 300 + 3 =
    // 303.
    InScene([&] { m.DrawFromSurface(&Back(), 0, 300, 300, nullptr); });
    EXPECT_EQ(At(Back(), 303, 300), PackRGB565(0xF80000));
    EXPECT_EQ(At(Back(), 300, 300), PackRGB565(0x0000F8));
}

TEST_F(SpriteSurfaceTest, SurfaceBlocksRoundTrip) {
    TSprite src;
    Layout(src, 0, 0, 16, 0, 3, 2);
    AddFrame(src, std::vector<uint16_t>{1, 2, 3, 4, 5, 6});
    src.MoveToSurface(false);
    src.EncodingWord = 4;  // write the frames as surface blocks
    auto bytes = Save(src);
    ASSERT_EQ(bytes.size(), 40u + 124 + 12);
    // The 3 x 2 frame of 16-bit pixels takes 12 bytes; one row would be 6.
    EXPECT_EQ(bytes[40 + 16], 12);  // the stored size is the whole memory, not one row

    TSprite back;
    Load(back, bytes);
    // Blocks of this kind load straight into surfaces, so the sprite has no system copy from the
    // start and carries the flag that says so.
    EXPECT_TRUE(back.OnVideoMemory());
    EXPECT_TRUE(back.Flags & sfSystemCopyFreed);
    Fill(Back(), 0);
    back.Draw(&Back(), 0, 7, 7, nullptr);
    // Drawn at (7, 7), this is source pixel (1, 1), the fifth value.
    EXPECT_EQ(At(Back(), 8, 8), 5);
    EXPECT_EQ(Save(back), bytes);
    src.EncodingWord = 0;
}

TEST_F(SpriteSurfaceTest, ListsRebuildSpritesThatFreedTheirCopy) {
    TSpriteList full(0);
    auto* s = new TSprite(0);
    Layout(*s, 0, 0, 32, 0xFE, 2, 2);
    s->ID = 5;
    AddFrame(*s, std::vector<uint32_t>(4, 0xFF804020));
    full.Sprites.Add(s);
    MemoryStream out;
    full.SaveToStream(out);
    TSpriteList lazy;
    lazy.OpenFromStream(new MemoryStream(out.Bytes()));
    TSprite* got = lazy.Get(5);
    // Frees the system copy, so once the surfaces are released as well the sprite itself holds no
    // pixels, and the list has to supply them again.
    got->MoveToSurface(true);
    ASSERT_TRUE(got->Flags & sfSystemCopyFreed);
    lazy.ReleaseSurfaces();
    EXPECT_FALSE(got->OnVideoMemory());
    lazy.RecreateSurfaces();
    // Callers keep the pointer they got from the list, so rebuilding must refill that object
    // instead of replacing it.
    EXPECT_EQ(lazy.TryGetLoaded(5), got);  // the same object, rebuilt
    EXPECT_TRUE(got->OnVideoMemory());
    EXPECT_TRUE(got->Flags & sfSystemCopyFreed);
    lazy.Release(got);
}

TEST_F(SpriteSurfaceTest, UploadClearsThePaddingAndPacksByMask) {
    SurfacePtr tex = Surface::Create(64, 64, FormatA8R8G8B8);
    std::vector<uint32_t> px(40 * 40, 0x80FF4020);
    // Bytes other than zero beforehand, so that zeros found outside the picture prove that the
    // upload wrote them.
    std::memset(tex->Pixels(), 0x77, size_t(tex->Pitch()) * 64);
    UploadARGB(*tex, px.data(), 40, 40);
    uint32_t v;
    std::memcpy(&v, tex->PixelAt(39, 39), 4);
    EXPECT_EQ(v, 0x80FF4020u);
    std::memcpy(&v, tex->PixelAt(40, 0), 4);
    EXPECT_EQ(v, 0u);
    std::memcpy(&v, tex->PixelAt(0, 40), 4);
    EXPECT_EQ(v, 0u);

    SurfacePtr t16 = Surface::Create(2, 1, FormatA4R4G4B4);
    uint32_t one = 0x80FF4020;
    UploadARGB(*t16, &one, 1, 1);
    // Each channel keeps its top four bits: 80, FF, 40, 20 become 8, F, 4, 2.
    EXPECT_EQ(At(*t16, 0, 0), 0x8F42);
    EXPECT_EQ(At(*t16, 1, 0), 0);
    // A 32-bit format with narrower channels keeps the top bits of each, in place.
    SurfacePtr narrow = Surface::Create(1, 1, MakeRGBFormat(32, 0x00FC0000, 0x0000FC00, 0x000000FC, 0xFC000000));
    UploadARGB(*narrow, &one, 1, 1);
    std::memcpy(&v, narrow->PixelAt(0, 0), 4);
    EXPECT_EQ(v, 0x80FC4020u);
}

// The exact bytes of uploads into every kind of target: both byte orders, channels narrower and
// wider than eight bits, no alpha, 16- and 24-bit pixels; pictures smaller than the target
// (the rest is cleared, though it held other bytes) and larger (cut to it). Digests of the bytes
// each upload left, as they were before uploads were sped up.
TEST_F(SpriteSurfaceTest, UploadsGiveTheSameBytesInEveryFormat) {
    struct Target { const char* name; PixelFormat format; };
    const Target targets[] = {
        {"A8R8G8B8", FormatA8R8G8B8},
        {"X8R8G8B8", FormatX8R8G8B8},
        {"A8B8G8R8", MakeRGBFormat(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)},
        {"B8G8R8A8", MakeRGBFormat(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)},
        {"narrow 32", MakeRGBFormat(32, 0x00FC0000, 0x0000FC00, 0x000000FC, 0xFC000000)},
        {"A2R10G10B10", MakeRGBFormat(32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000)},
        {"A4R4G4B4", FormatA4R4G4B4},
        {"A1R5G5B5", FormatA1R5G5B5},
        {"R5G6B5", FormatRGB565},
        {"R8G8B8", FormatR8G8B8},
    };
    struct Size { int surfaceW, surfaceH, w, h; };
    // The last size fits its surface exactly but has an odd width, so rows of 16- and 24-bit
    // pixels, 66 and 99 bytes long, do not end on a multiple of four.
    const Size sizes[] = {{64, 64, 40, 30}, {16, 8, 21, 11}, {33, 5, 33, 5}};
    // One row per target and one column per size, in the order of the two arrays above; they must
    // be changed together.
    const uint64_t expected[std::size(targets)][std::size(sizes)] = {
        {13628613356000515607u, 60655667854166649u, 11568072757848749362u},
        {13283818067752234391u, 10658032001251691235u, 10896946257838908619u},
        {1765577110839103717u, 8141295830832339157u, 1744127235807582836u},
        {1469633436413360246u, 226450502962389937u, 15615723322720951692u},
        {7550024768456745165u, 6878229016087676689u, 12511403417608504717u},
        {15714877676083704567u, 12776167052836851978u, 9034181352651039338u},
        {6544130478233050469u, 17396337712705331122u, 1840795882094321822u},
        {13323477956803688201u, 11059053331023736668u, 13885478368579369497u},
        {15989624494609741490u, 12423756718792599150u, 6142441731576230906u},
        {17093713810891379803u, 18296652612177658509u, 5571252484650587776u},
    };
    // The sequence runs on through all targets and sizes and is never reset, so each upload gets
    // different pixels. Adding, removing or reordering an entry changes the digests of everything
    // after it.
    uint32_t seed = 7;
    for (size_t t = 0; t < std::size(targets); ++t)
        for (size_t k = 0; k < std::size(sizes); ++k) {
            const Size& z = sizes[k];
            std::vector<uint32_t> px(size_t(z.w) * size_t(z.h));
            for (uint32_t& v : px) v = seed = seed * 1664525u + 1013904223u;
            SurfacePtr tex = Surface::Create(z.surfaceW, z.surfaceH, targets[t].format);
            std::memset(tex->Pixels(), 0x77, size_t(tex->Pitch()) * size_t(z.surfaceH));
            UploadARGB(*tex, px.data(), z.w, z.h);
            uint64_t hash = 0xCBF29CE484222325ull;
            // Counts only the bytes of real pixels. The pitch may be larger, and bytes between the
            // row's end and the pitch are left out because they are not part of the picture.
            const size_t row = size_t(z.surfaceW) * (targets[t].format.rgbBitCount / 8);
            for (int y = 0; y < z.surfaceH; ++y)
                for (size_t i = 0; i < row; ++i) hash = (hash ^ tex->Pixels()[size_t(y) * size_t(tex->Pitch()) + i]) * 0x100000001B3ull;
            EXPECT_EQ(hash, expected[t][k]) << targets[t].name << " " << z.w << "x" << z.h;
        }
}

// Two workers move separate halves of the sprites, so what they share with each other and with the
// drawing thread is the display and the registry of owners, not any sprite.
TEST_F(SpriteSurfaceTest, WorkersMoveSpritesWhileTheMainThreadDraws) {
    constexpr int PerThread = 40;
    std::vector<std::unique_ptr<TSprite>> sprites;
    for (int i = 0; i < 2 * PerThread; ++i) {
        auto s = std::make_unique<TSprite>();
        const bool blended = i % 2 != 0;
        Layout(*s, 0, 0, blended ? 32 : 16, blended ? 0xFF : 0, 8, 8);
        if (blended)
            AddFrame(*s, std::vector<uint32_t>(64, 0xFF204060));
        else
            AddFrame(*s, std::vector<uint16_t>(64, 0x1234));
        sprites.push_back(std::move(s));
    }
    auto work = [&](int first) {
        for (int i = first; i < first + PerThread; ++i) sprites[size_t(i)]->MoveToSurface(false);
    };
    // The vector is complete before the threads start and is not changed until both are joined, so
    // they can index it without a lock.
    std::thread a(work, 0), b(work, PerThread);
    TSprite drawn;
    Layout(drawn, 0, 0, 16, 0, 4, 4);
    AddFrame(drawn, std::vector<uint16_t>(16, 0x4321));
    for (int k = 0; k < 200; ++k) drawn.Draw(&Back(), 0, k % 700, 10, nullptr);
    a.join();
    b.join();
    // Exactly the 80 moved sprites: a lost or doubled entry would show a race in the registry. The
    // sprite drawn here was never moved and does not count.
    EXPECT_EQ(SurfaceOwners().size(), size_t(2 * PerThread));
    for (auto& s : sprites) EXPECT_TRUE(s->OnVideoMemory());
    // Destroying a sprite takes it out of the registry.
    sprites.clear();
    EXPECT_TRUE(SurfaceOwners().empty());
}
