// One frame drawn with every display operation (fills, keyed and stretched blits, textured quads
// in each blend pair and filter, the dotted ellipse), presented in the headless window and checked.
// With THORNVALE_SHOW_FRAME_SECONDS set (and SDL_VIDEODRIVER=x11, since tests default to SDL's
// dummy driver), the second test shows it in a real window that long.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "platform/headless_backend.h"
#include "platform/window.h"

using namespace Platform;
using D3DFrame::TD3DFramework;

namespace {

// The value is a raw pixel in the surface's own format, so ordinary RGB colours must go through
// RGBToDisplayColor first.
void Fill(Surface& s, const TRect& r, uint32_t value) {
    BltFx fx;
    fx.fillColor = value;
    s.Blt(&r, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);
}

// Draws a textured rectangle as a fan of two triangles, with corners running from top left to top
// right, bottom right and bottom left. Blending and filter states stay set on the device
// afterwards, so each call sets its own.
void Quad(TD3DFramework& fw, const SurfacePtr& tex, float x0, float y0, float x1, float y1, uint32_t src, uint32_t dest,
          uint32_t filter) {
    const Device3DPtr device = fw.GetDevice();
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, src);
    device->SetRenderState(RS_DESTBLEND, dest);
    device->SetTextureStageState(0, TSS_MINFILTER, filter);
    device->SetTextureStageState(0, TSS_MAGFILTER, filter);
    // Goes through the framework and not the device, so that its texture cache matches what is
    // really bound.
    fw.SetTexture(tex, 0);
    TLVertex v[4];
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // The same shift on both axes and all four corners keeps the quad's size and changes just
        // how texels line up with pixels.
        v[i].x = xs[i] + Gfx::TexelOffset;
        v[i].y = ys[i] + Gfx::TexelOffset;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    device->DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, v, 4, 0);
}

// Needs a selected display, and ProbeDisplayFormat must have run so that RGBToDisplayColor matches
// the back buffer. The sprite and textures are made anew in each call and released when it
// returns.
void DrawFrame(TD3DFramework& fw) {
    SurfacePtr back = fw.GetBackBuffer();
    fw.GetDevice()->BeginScene();
    fw.ClearBackBuffer();
    // Sky: bands of colour fills.
    for (int band = 0; band < 30; ++band)
        Fill(*back, TRect{0, band * 20, 800, band * 20 + 20}, Gfx::RGBToDisplayColor(uint32_t(band * 6) << 8 | uint32_t(40 + band * 7)));

    // A keyed sprite: a ring on a magenta key, blitted 1:1 and stretched.
    SurfacePtr sprite = fw.CreateOffscreenSurface(64, 64);
    // Everything starts as the key colour, and pixels outside the ring keep it, so they drop out
    // in the keyed blits.
    Fill(*sprite, sprite->Bounds(), 0xF81F);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 31.5 is the centre of pixels 0 to 63. The ring lies between radius 18 and 30, which
            // leaves keyed pixels both inside and outside it.
            const double r = std::hypot(x - 31.5, y - 31.5);
            if (r > 18 && r < 30) Fill(*sprite, TRect{x, y, x + 1, y + 1}, Gfx::RGBToDisplayColor(0xFFD040));
        }
    // Low and high ends are equal, so exactly one colour is transparent.
    ColorKey key{0xF81F, 0xF81F};
    sprite->SetColorKey(CKEY_SRCBLT, &key);
    TRect at{40, 40, 104, 104};
    back->Blt(&at, sprite.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr);
    // 192 pixels on a side, three times the sprite's 64.
    TRect big{120, 20, 312, 212};
    back->Blt(&big, sprite.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr);

    // A soft disc texture, drawn in every blend pair.
    SurfacePtr disc = fw.CreateTexture(64, 64, 0, &FormatA8R8G8B8);
    SurfaceDesc d;
    disc->Lock(nullptr, d, LOCK_WAIT);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Scaled so that 1 is the rim. Alpha falls from nearly 255 in the middle to 0 there.
            // Corners reach about 1.39, and without the test for r >= 1 a negative value would be
            // converted to unsigned.
            const double r = std::hypot(x - 31.5, y - 31.5) / 32;
            const uint32_t a = r >= 1 ? 0 : uint32_t(255 * (1 - r));
            const uint32_t v = a << 24 | 0xE04020;
            // Rows are addressed by the pitch of the lock, which can be larger than 64 * 4 bytes.
            std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch + x * 4, &v, 4);
        }
    disc->Unlock();
    const uint32_t pairs[4][2] = {{BLEND_ONE, BLEND_INVSRCALPHA}, {BLEND_SRCALPHA, BLEND_ONE}, {BLEND_ONE, BLEND_ONE},
                                  {BLEND_SRCALPHA, BLEND_INVSRCALPHA}};
    // Quads are 100 wide at steps of 110, so the last one runs from 690 to 790 and still fits the
    // 800 pixels.
    for (int i = 0; i < 4; ++i)
        Quad(fw, disc, float(360 + i * 110), 40, float(360 + i * 110 + 100), 140, pairs[i][0], pairs[i][1], TFILTER_POINT);

    // A 4 x 4 checker magnified, point and bilinear.
    SurfacePtr checker = fw.CreateTexture(4, 4, 0, &FormatA8R8G8B8);
    checker->Lock(nullptr, d, LOCK_WAIT);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Dark where x + y is even, so texel 0, 0 is dark and texel 1, 0 is white. The pixel
            // checks in the headless test rely on this.
            const uint32_t v = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF2040A0u;
            std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch + x * 4, &v, 4);
        }
    checker->Unlock();
    // Four texels over 200 pixels make squares of 50 x 50.
    Quad(fw, checker, 60, 280, 260, 480, BLEND_SRCALPHA, BLEND_INVSRCALPHA, TFILTER_POINT);
    Quad(fw, checker, 300, 280, 500, 480, BLEND_SRCALPHA, BLEND_INVSRCALPHA, TFILTER_LINEAR);
    // The scene is closed before the device context is taken for the ellipse.
    fw.GetDevice()->EndScene();

    // The spell-reach circle.
    if (fw.GetBackBufferDC()) {
        DeviceContext* dc = fw.BackBufferDC();
        dc->SelectPen(Pen{PenStyle::Alternate, 1, MakeColorRef(255, 255, 255)});
        dc->SelectBrush(Brush{BrushStyle::Null, 0});
        dc->Ellipse(540, 260, 740, 500);
        fw.ReleaseBackBufferDC();
    }
}

// Frames are stored row by row, 800 pixels wide with no padding.
uint16_t At(const std::vector<uint16_t>& frame, int x, int y) { return frame[size_t(y) * 800 + x]; }

}  // namespace

TEST(DisplayFrame, DrawnAndPresentedInTheHeadlessWindow) {
    SelectBackend(BackendKind::Headless);
    // The cast gives access to the captured frame, and it is valid because the headless backend
    // was selected just above.
    auto& window = static_cast<HeadlessWindow&>(CurrentBackend().GetWindow());
    ASSERT_TRUE(window.Create("Thornvale", [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }));
    for (bool windowed : {true, false}) {
    {
        // The inner block destroys the framework before the frame is examined, and the second
        // round starts a new one on the same window.
        TD3DFramework fw(&window, "Thornvale", 3, 800, 600, 16, nullptr);
        D3DFrame::D3DFramework = &fw;
        if (windowed) fw.SelectWindowed(TRect{0, 0, 800, 600});
        else fw.SelectFullScreen(-1);
        Gfx::ProbeDisplayFormat();
        DrawFrame(fw);
        fw.Present();
        // Cleared while fw still exists, so the global pointer never refers to a destroyed object.
        D3DFrame::D3DFramework = nullptr;
    }
    // The window lives through both rounds, so its count goes on from 1 to 2.
    ASSERT_EQ(window.PresentedFrames(), windowed ? 1u : 2u);
    ASSERT_EQ(window.LastFrameWidth(), 800);
    ASSERT_EQ(window.LastFrameHeight(), 600);
    const std::vector<uint16_t>& f = window.LastFrame();
    EXPECT_EQ(At(f, 5, 5), Gfx::RGBToDisplayColor(40));          // first band of sky
    // Column 72, row 72 is near the sprite's centre, inside the ring. Rows 72 and 75 belong to the
    // same band, 60 to 79, so the colours must be equal.
    EXPECT_EQ(At(f, 72, 72), At(f, 5, 75));                        // key colour shows the sky
    // In the sprite this is 32, 10, at a distance of about 21.5 from the centre and so within the
    // ring.
    EXPECT_EQ(At(f, 72, 50), Gfx::RGBToDisplayColor(0xFFD040));   // the ring
    // Scaled back by three, it is column 32, row 6, about 25.5 from the centre.
    EXPECT_EQ(At(f, 216, 40), Gfx::RGBToDisplayColor(0xFFD040));  // the ring, stretched three times
    // The middle of the first 50-pixel square, which is dark. The next check lies 50 pixels
    // further right, in the middle of a white one.
    EXPECT_EQ(At(f, 60 + 25, 280 + 25), Gfx::RGBToDisplayColor(0x2040A0));
    EXPECT_EQ(At(f, 60 + 75, 280 + 25), 0xFFFF);
    // 50 pixels in is the border between a dark and a white texel, where bilinear filtering has to
    // mix them.
    const uint16_t mid = At(f, 300 + 50, 280 + 25);                // bilinear: between the two
    EXPECT_NE(mid, 0xFFFF);
    EXPECT_NE(mid, Gfx::RGBToDisplayColor(0x2040A0));
    // The ellipse spans columns 540 to 740, so its top lies at 640.
    EXPECT_EQ(At(f, 640, 260), 0xFFFF);                            // top of the dotted circle
    }
    window.Destroy();
    Gfx::ResetGraphicsState();
}

TEST(DisplayFrame, ShownInARealWindow) {
    const char* seconds = std::getenv("THORNVALE_SHOW_FRAME_SECONDS");
    // Skipped and not failed, since an ordinary run has nobody watching the window.
    if (!seconds) GTEST_SKIP() << "set THORNVALE_SHOW_FRAME_SECONDS to look at the frame";
    SelectBackend(BackendKind::Sdl);
    Window& window = CurrentBackend().GetWindow();
    ASSERT_TRUE(window.Create("Thornvale", [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }));
    window.SetWindowedBounds(0, 0, 800, 600);
    window.Show(ShowCommand::Normal);
    TD3DFramework fw(&window, "Thornvale", 3, 800, 600, 16, nullptr);
    D3DFrame::D3DFramework = &fw;
    fw.SelectWindowed(TRect{0, 0, 800, 600});
    Gfx::ProbeDisplayFormat();
    // Fractions are kept by converting to milliseconds: 1.5 gives 1500.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(std::atof(seconds) * 1000));
    while (std::chrono::steady_clock::now() < end) {
        // Waiting messages are handled before each frame, so the window goes on responding while
        // the loop runs.
        Message m;
        while (CurrentBackend().PeekMessage(m, true)) CurrentBackend().DispatchMessage(m);
        DrawFrame(fw);
        fw.Present();
        // The pause holds the loop to at most about 33 frames a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_GT(window.PresentedFrames(), 0u);
    EXPECT_TRUE(window.IsVisible());
    std::printf("presented %llu frames\n", (unsigned long long)window.PresentedFrames());
    D3DFrame::D3DFramework = nullptr;
}
