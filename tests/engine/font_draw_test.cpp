// Glyph drawing on memory surfaces: the locked path, the cached path and the rectangles.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/headless_display.h"
#include "engine/color_text.h"
#include "engine/d3d_framework.h"
#include "engine/font.h"
#include "engine/graphics_state.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "font_fixture.h"
#include "platform/surface.h"
#include "platform/window.h"

using Gfx::TFont;
using Platform::SurfacePtr;
using Platform::TRect;

namespace {

constexpr uint16_t Key = 0xF81F;
// Must differ from every colour the tests draw, because they recognise ink by a pixel no longer
// having this value.
constexpr uint16_t Background = 0x1234;

SurfacePtr NewSurface(int w, int h, const Platform::PixelFormat& format = Platform::FormatRGB565) {
    Platform::SurfaceCaps caps;
    caps.caps = Platform::SCAPS_OFFSCREENPLAIN;
    return Platform::Surface::Create(w, h, format, caps);
}

// Puts the bytes together lowest first. Any depth other than 2 bytes is read as 4, so a 3 byte
// format cannot be used here, and x and y must lie inside the surface.
uint32_t Pixel(Platform::Surface& s, int x, int y) {
    const uint8_t* p = s.PixelAt(x, y);
    return s.BytesPerPixel() == 2 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
}

// Writes the lowest byte first, matching Pixel: on a 16-bit surface 0x1234 is stored as 0x34,
// 0x12.
void Fill(Platform::Surface& s, uint32_t value) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            uint8_t* p = s.PixelAt(x, y);
            for (int b = 0; b < s.BytesPerPixel(); ++b) p[b] = uint8_t(value >> (8 * b));
        }
}

// Row by row from the top, so two results can only be compared for surfaces of the same size.
std::vector<uint32_t> Pixels(Platform::Surface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(Pixel(s, x, y));
    return out;
}

// The font code finds its display through global hooks. The fixture points them at plain memory
// surfaces, so caches can be built without a real display, and hands each test a font with a few
// known ink pixels.
class FontDraw : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = Gfx::FontDisplay();
        d = Gfx::TFontDisplay{};
        d.exists = true;
        d.createOffscreenSurface = [](int w, int h) { return NewSurface(w, h); };
        // Glyph 'A': 3 wide, 2 high; ink 0 and ink 0x0021 on a key background.
        FontFixture::MakeFont(font, 3, 2, 4, Key, Key);
        FontFixture::SetPixel(font, 'A', 0, 0, 0);
        // An ink other than 0 shows that the colour is added and not just written: with 0x0800
        // this pixel becomes 0x0821.
        FontFixture::SetPixel(font, 'A', 2, 0, 0x0021);
        FontFixture::SetPixel(font, 'A', 1, 1, 0);
        FontFixture::SetPixel(font, 'A', 3, 1, 0);  // beyond the advance: never drawn
        // 'Z' has ink but no width, so any mark it leaves is an error.
        font.Widths[uint8_t('Z')] = 0;
        FontFixture::SetPixel(font, 'Z', 0, 0, 0);
        surface = NewSurface(8, 4);
        Fill(*surface, Background);
    }
    void TearDown() override {
        // The hooks and the graphics state are global and some tests change them, so they are put
        // back for the next test. The fixture's font and surface are destroyed only after this.
        Gfx::FontDisplay() = Gfx::TFontDisplay{};
        Gfx::ResetGraphicsState();
    }

    TFont font;
    SurfacePtr surface;
};

}  // namespace

TEST_F(FontDraw, LockedPathAddsTheColourToInk) {
    // The arguments run surface, x, clip, colour, character, y, with y last. The result is the
    // advance of the glyph.
    EXPECT_EQ(font.DrawChar(surface.get(), 1, nullptr, 0x0800, 'A', 1), 3);
    EXPECT_EQ(Pixel(*surface, 1, 1), 0x0800u);
    // This glyph pixel has the key colour, so the surface shows through.
    EXPECT_EQ(Pixel(*surface, 2, 1), Background);
    EXPECT_EQ(Pixel(*surface, 3, 1), 0x0821u);
    EXPECT_EQ(Pixel(*surface, 2, 2), 0x0800u);
    EXPECT_EQ(Pixel(*surface, 4, 2), Background);  // past the advance
    EXPECT_EQ(Pixel(*surface, 1, 0), Background);
    // The sum wraps at 16 bits.
    font.DrawChar(surface.get(), 5, nullptr, 0xFFFF, 'A', 0);
    EXPECT_EQ(Pixel(*surface, 5, 0), 0xFFFFu);
    // 0x0021 + 0xFFFF is 0x10020, of which the low 16 bits remain.
    EXPECT_EQ(Pixel(*surface, 7, 0), 0x0020u);
}

// The ink of 'A' is at (0,0), (2,0) and (1,1) from its corner, and each row lists what survives in
// surface coordinates. Drawn at (-1,0), the first falls off the left edge and the others land on
// (1,0) and (0,1). The right and bottom edges of a clip rect are exclusive: {0,0,1,1} holds only
// pixel (0,0).
TEST_F(FontDraw, ClipsToSurfaceAndClipRect) {
    struct Case {
        int x, y;
        bool clip;
        TRect rect;
        std::vector<std::pair<int, int>> inked;
    };
    const Case cases[] = {
        {-1, 0, false, {}, {{1, 0}, {0, 1}}},          // left column outside the surface
        {6, 3, false, {}, {{6, 3}}},                   // bottom-right corner
        {1, 1, true, {2, 0, 8, 4}, {{3, 1}, {2, 2}}},  // clip rect cuts the first column
        {20, 1, false, {}, {}},                        // wholly outside
        {1, 1, true, {0, 0, 1, 1}, {}},                // wholly outside the clip
    };
    for (const auto& c : cases) {
        Fill(*surface, Background);
        // The advance is 3 even if nothing is visible, so the next glyph of a partly clipped text
        // still lands in its place.
        EXPECT_EQ(font.DrawChar(surface.get(), c.x, c.clip ? &c.rect : nullptr, 0x0800, 'A', c.y), 3);
        int inked = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if (Pixel(*surface, x, y) != Background) ++inked;
        // The count and the positions together rule out stray pixels as well as missing ones.
        EXPECT_EQ(inked, int(c.inked.size())) << c.x << "," << c.y;
        for (auto [x, y] : c.inked) EXPECT_NE(Pixel(*surface, x, y), Background) << x << "," << y;
    }
}

TEST_F(FontDraw, ZeroAdvanceDrawsNothingAndTextAdvancesBySpacing) {
    // With a spacing of 1, 'Z' moves the pen by 0 + 1, which puts 'A' at x = 1.
    font.GlyphSpacing = 1;
    EXPECT_EQ(font.DrawText(surface.get(), 0, nullptr, 0x0800, "ZA", 0), 2);
    EXPECT_EQ(Pixel(*surface, 0, 0), Background);
    EXPECT_EQ(Pixel(*surface, 1, 0), 0x0800u);  // 'A' starts after the spacing alone
}

TEST_F(FontDraw, TextLineBreaksGoBackToTheStartingX) {
    // Without extra spacing the second line starts right below the first, at the glyph height of
    // 2.
    font.LineSpacing = 0;
    auto tall = NewSurface(8, 6);
    Fill(*tall, Background);
    font.DrawText(tall.get(), 4, nullptr, 0x0800, "A\nA", 0);
    EXPECT_EQ(Pixel(*tall, 4, 0), 0x0800u);
    EXPECT_EQ(Pixel(*tall, 4, 2), 0x0800u);
    // If x ran on over the line break, the second 'A' would start here, at 4 + 3.
    EXPECT_EQ(Pixel(*tall, 7, 2), Background);
}

// Runs all twelve pairs of colour and key. A collision is the hard case: with colour 0x0800 the
// ink 0 becomes 0x0800, and a cache that also uses 0x0800 as its transparent key must not lose
// that pixel.
TEST_F(FontDraw, CachedAndLockedPathsGiveTheSamePixels) {
    const uint32_t colours[] = {0x0000, 0x0800, 0xFFFF};
    const uint32_t keys[] = {0x0000, 0x0800, 0xFFFFFF, 0x0821};  // keys that collide with ink + colour too
    for (uint32_t colour : colours)
        for (uint32_t key : keys) {
            TFont plain, cached;
            plain.CopyFrom(font);
            plain.KeyColor = font.KeyColor;
            cached.CopyFrom(font);
            cached.KeyColor = font.KeyColor;
            cached.CreateCache(colour, key);
            // Without a cache the comparison below would not test the cached path at all, so the
            // test stops here.
            ASSERT_TRUE(cached.Cached);
            auto a = NewSurface(16, 4), b = NewSurface(16, 4);
            Fill(*a, Background);
            Fill(*b, Background);
            // Six glyphs take 18 columns on a surface of 16 and start at -1, so both paths also
            // have to clip at the edges in the same way.
            plain.DrawText(a.get(), -1, nullptr, colour, "AAAAAA", 1);
            cached.DrawText(b.get(), -1, nullptr, colour, "AAAAAA", 1);
            EXPECT_EQ(Pixels(*a), Pixels(*b)) << std::hex << colour << " key " << key;
        }
}

TEST_F(FontDraw, CacheLifecycleFollowsTheGlobalList) {
    auto& list = Gfx::FontCacheList();
    {
        TFont f;
        f.CopyFrom(font);
        f.KeyColor = Key;
        f.CreateCache(0x0800, 0);
        f.CreateCache(0x0001, 0);  // a second cache request keeps the first
        EXPECT_EQ(f.CacheColor, 0x0800u);
        EXPECT_EQ(list.IndexOf(&f), 0);
        EXPECT_EQ(list.Count(), 1);
        f.DestroyCache();
        EXPECT_FALSE(f.Cached);
        EXPECT_EQ(list.Count(), 1);  // still listed, so a display change can build it again
        f.BuildCache();
        EXPECT_TRUE(f.Cached);
        // Restoring a cache that already exists must not enter the font in the list a second time.
        f.RestoreCache();
        EXPECT_TRUE(f.Cached);
        EXPECT_EQ(list.Count(), 1);
    }
    EXPECT_EQ(list.Count(), 0);  // the destructor took it off
    {
        // The destructor has to look for the font in the list and cannot go by Cached, which is
        // already false here while the font is still listed.
        TFont f;
        f.CopyFrom(font);
        f.CreateCache(0x0800, 0);
        f.DestroyCache();  // as before a display change
    }
    EXPECT_EQ(list.Count(), 0);  // deleted between the change's two halves: not left behind

    // Without a display the request does nothing: no cache is built and the font is not listed for
    // a later rebuild.
    Gfx::FontDisplay().exists = false;
    TFont f;
    f.CopyFrom(font);
    f.CreateCache(0, 0);
    EXPECT_FALSE(f.Cached);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FontDraw, RecreatingAllSurfacesRebuildsEveryListedCache) {
    // Straight to the rebuild, without destroying the caches first: no font leaves the list.
    TFont fonts[3];
    for (TFont& f : fonts) {
        f.CopyFrom(font);
        f.CreateCache(0x0800, 0);
    }
    ASSERT_EQ(Gfx::FontCacheList().Count(), 3);
    // The fonts are rebuilt while the list is being walked. A font that left the list and joined
    // it again during the walk could make another one be skipped, so count and membership are both
    // checked afterwards.
    Gfx::RecreateAllSurfaces();
    EXPECT_EQ(Gfx::FontCacheList().Count(), 3);
    for (TFont& f : fonts) {
        EXPECT_TRUE(f.Cached);
        EXPECT_GE(Gfx::FontCacheList().IndexOf(&f), 0);
    }
}

// Each thread has its own vector and its own fonts. What they share is the global cache list, the
// display hooks and the fixture's font, which both only read.
TEST_F(FontDraw, FontsAreCachedAndReleasedOnSeveralThreadsAtOnce) {
    constexpr int kPerThread = 40;
    std::vector<std::unique_ptr<TFont>> made[2];
    auto work = [&](std::vector<std::unique_ptr<TFont>>& fonts) {
        for (int i = 0; i < kPerThread; ++i) {
            fonts.push_back(std::make_unique<TFont>());
            fonts.back()->CopyFrom(font);
            fonts.back()->CreateCache(0x0800, 0);
        }
        // Releases every second font while the other thread may still be adding: 20 of 40 stay in
        // each vector, 40 in both, which is again kPerThread.
        for (int i = 0; i < kPerThread; i += 2) fonts[size_t(i)].reset();
    };
    std::thread worker(work, std::ref(made[0]));
    work(made[1]);
    // The vectors and the count may only be looked at once the worker is done.
    worker.join();
    EXPECT_EQ(Gfx::FontCacheList().Count(), kPerThread);
    for (auto& fonts : made) fonts.clear();
    EXPECT_EQ(Gfx::FontCacheList().Count(), 0);
}

TEST_F(FontDraw, A555DisplayConvertsGlyphsKeyAndColour) {
    Gfx::DisplayIs565 = false;
    FontFixture::Record r;
    r.pixelBytes = 0;
    Platform::MemoryStream s;
    TFont source;
    FontFixture::MakeFont(source, 2, 1, 2, 0xFFFF, 0x07E0);
    source.SaveToStream(s);
    // The stream stands at its end after the save, so it is rewound before the load.
    s.SetPosition(0);
    TFont f;
    f.LoadFromStream(s);
    // Going from RGB565 to RGB555 green loses its lowest bit: white 0xFFFF becomes 0x7FFF, and the
    // green key 0x07E0 becomes 0x03E0.
    EXPECT_EQ(f.GlyphPixel('x', 0, 0), 0x7FFFu);
    EXPECT_EQ(f.KeyColor, 0x03E0u);

    auto target = NewSurface(2, 1, Platform::FormatRGB555);
    Fill(*target, 0);
    // The glyph is now all ink 0, so the pixel drawn below shows the converted text colour and
    // nothing else.
    FontFixture::MakeFont(f, 2, 1, 2, 0, Key);
    f.DrawChar(target.get(), 0, nullptr, 0x07E0, 'x', 0);  // RGB565 green
    EXPECT_EQ(Pixel(*target, 0, 0), 0x03E0u);
}

TEST_F(FontDraw, DepthMismatchIsRefused) {
    FontFixture::Record r;
    r.bpp = 24;
    Platform::MemoryStream s(r.Bytes());
    TFont f;
    // Written out instead of using EXPECT_THROW, because the message is checked too.
    try {
        f.LoadFromStream(s);
        FAIL() << "loaded";
    } catch (const Gfx::EGraphicsError& e) {
        EXPECT_EQ(e.Message(), "Unsupported pixel format conversion.");
    }
    Gfx::FontDisplay().exists = false;  // without a display nothing is converted
    // A fresh stream, since the refused load has already read from the first one.
    Platform::MemoryStream again(r.Bytes());
    EXPECT_NO_THROW(f.LoadFromStream(again));
}

TEST_F(FontDraw, WrappedTextAndColourTextLandWhereLaidOut) {
    auto big = NewSurface(12, 6);
    Fill(*big, Background);
    // "AA" takes 6 of the 7 columns, so the second word no longer fits and starts at x = 0 on the
    // next line, 2 rows down.
    font.DrawTextWrapped(big.get(), TRect{0, 0, 7, 6}, nullptr, 0x0800, "AA AA");
    EXPECT_EQ(Pixel(*big, 0, 0), 0x0800u);
    EXPECT_EQ(Pixel(*big, 3, 0), 0x0800u);
    EXPECT_EQ(Pixel(*big, 6, 0), Background);  // second word went to the next line
    EXPECT_EQ(Pixel(*big, 0, 2), 0x0800u);

    Fill(*big, Background);
    Gfx::TColorText ct;
    ct.Add(&font, 0x0001, 2, 3, "A", 0);
    // The offsets of Draw are added to the position given to Add: 2 + 1 and 3 + 1 put the first
    // ink pixel at (3,4).
    ct.Draw(big.get(), 1, nullptr, 1);
    EXPECT_EQ(Pixel(*big, 3, 4), 0x0001u);
    EXPECT_EQ(Pixel(*big, 3, 3), Background);
}

TEST_F(FontDraw, FilledAndFramedRectangles) {
    struct Case {
        int x, y, w, h;
        bool clip;
        TRect rect;
        int filled;
    };
    // The last number is the area left after clipping to the 8 by 4 surface: a 4 by 4 square at
    // (-2,-2) keeps 2 by 2 pixels. Empty sizes and rectangles beyond the edge fill nothing.
    const Case cases[] = {
        {1, 1, 3, 2, false, {}, 6},
        {0, 0, 0, 3, false, {}, 0},
        {9, 0, 3, 3, false, {}, 0},
        {-2, -2, 4, 4, false, {}, 4},
        {0, 0, 8, 4, true, {2, 1, 4, 3}, 4},
    };
    for (const auto& c : cases) {
        Fill(*surface, Background);
        Gfx::FillSurfaceRect(surface.get(), c.x, c.y, c.w, c.h, 0x0F0F, c.clip ? &c.rect : nullptr);
        int n = 0;
        for (uint32_t p : Pixels(*surface)) n += p == 0x0F0F;
        EXPECT_EQ(n, c.filled) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    Fill(*surface, Background);
    Gfx::FrameSurfaceRect(surface.get(), 1, 0, 3, 3, 0x0F0F, nullptr);
    int n = 0;
    for (uint32_t p : Pixels(*surface)) n += p == 0x0F0F;
    // A 3 by 3 frame has 9 pixels less the one in the middle, which must keep the background.
    EXPECT_EQ(n, 8);
    EXPECT_EQ(Pixel(*surface, 2, 1), Background);

    Gfx::DisplayIs565 = false;
    Gfx::FillSurfaceRect(surface.get(), 0, 3, 1, 1, 0xFFFF, nullptr);
    // The conversion follows DisplayIs565 and not the surface, which is still RGB565 here.
    EXPECT_EQ(Pixel(*surface, 0, 3), 0x7FFFu);
}

// Does without the fixture: the display framework itself sets DisplayIs565 and provides the cache
// surface, so this checks the real connection that the other tests replace with hooks.
TEST(FontOnFramework, TheGameDisplayDecidesConversionAndMakesTheCache) {
    TestSupport::HeadlessDisplay display(Platform::DisplayDriversWithFormat(Platform::FormatRGB555));
    EXPECT_FALSE(Gfx::DisplayIs565);

    TFont source;
    FontFixture::MakeFont(source, 2, 1, 2, 0xFFFF, 0x07E0);
    Platform::MemoryStream s;
    source.SaveToStream(s);
    s.SetPosition(0);
    TFont font;
    font.LoadFromStream(s);
    EXPECT_EQ(font.GlyphPixel('x', 0, 0), 0x7FFFu);
    font.CreateCache(0, 0);
    EXPECT_TRUE(font.Cached);
    // An assertion that ends the test, since the lines below dereference the surface.
    ASSERT_TRUE(font.CacheSurface);
    EXPECT_EQ(font.CacheSurface->Width(), 512);
    EXPECT_EQ(font.CacheSurface->Format(), Platform::FormatRGB555);

    font.ReleaseCache();
}
