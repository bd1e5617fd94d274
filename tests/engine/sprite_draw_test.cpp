/*
 * Draws small sprites into in-memory bitmaps and compares single pixels or whole pictures with
 * values worked out apart from the drawing code. A test describes a sprite with Layout, adds
 * pixels with AddFrame and, in several cases, sends it through Save and Load before DrawToBitmap,
 * so that the stored form is covered too. The display format is state shared between tests:
 * DisplayScope changes it for a while, and tests that blend without one expect 565 values.
 */
#include <gtest/gtest.h>

#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_display.h"
#include "platform/bitmap.h"
#include "platform/rasterizer.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace SpriteFixtures;
using Platform::Bitmap;
using Platform::BitmapFormat;
using Platform::TRect;

namespace {

// The transparent colour and the background. Picture keeps both out of its ordinary pixels, so a
// pixel left undrawn can't pass for a drawn one.
constexpr uint16_t Key = 0xF81F;
constexpr uint16_t Ground = 0x0841;

std::vector<uint16_t> Picture(int w, int h, int seed) {
    std::vector<uint16_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t v = uint16_t((x * 131 + y * 17 + seed * 7) & 0xFFFF);
            // The order matters: accidental Key and Ground values are replaced first, then
            // transparency is placed on purpose, and last five equal pixels overwrite whatever row
            // 2 had at x 4 to 8. In row 1 the first six pixels form one transparent run.
            if (v == Key || v == Ground) v = 0x1234;
            if ((x + y + seed) % 5 == 0 || (y == 1 && x < 6)) v = Key;  // scattered and runs of transparency
            if (x >= 4 && x < 9 && y == 2) v = 0x4321;                   // a repeat
            p[size_t(y * w + x)] = v;
        }
    return p;
}

// What a keyed frame drawn at (x, y) into a ground-filled bitmap should look like.
void Expected(Bitmap& out, const std::vector<uint16_t>& pic, int w, int h, int x, int y, const TRect& visible,
              bool keyed, uint16_t transparentFill, bool fillTransparent) {
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int tx = x + c, ty = y + r;
            if (tx < visible.left || tx >= visible.right || ty < visible.top || ty >= visible.bottom) continue;
            uint16_t v = pic[size_t(r * w + c)];
            // Without a key the Key value is an ordinary colour and is written as it is.
            if (keyed && v == Key) {
                if (fillTransparent) out.SetPixel(tx, ty, transparentFill);
                continue;
            }
            out.SetPixel(tx, ty, v);
        }
}

// Stops at the first difference, so a wholly wrong picture gives one message rather than one per
// pixel. The size is taken from a, so b must be at least as large.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << a.GetPixel(x, y) << " vs " << b.GetPixel(x, y);
                return false;
            }
    return true;
}

// Sets the display format that drawing goes by for as long as the object lives. The destructor
// resets it even when an ASSERT leaves the test early, so that the setting does not leak into
// later tests.
struct DisplayScope {
    explicit DisplayScope(bool is565) {
        SpriteDisplayFormat f{true, 16, is565};
        SetSpriteDisplayForTests(&f);
    }
    ~DisplayScope() { SetSpriteDisplayForTests(nullptr); }
};

}  // namespace

TEST(SpriteDraw, EveryEncodingClippedAndUnclipped) {
    const int w = 11, h = 7;
    auto pic = Picture(w, h, 0);
    struct Place { int x, y; const TRect* clip; };
    const TRect clip{3, 2, 14, 9};
    // On the 16x10 bitmap these are: wholly inside, cut at the left and top, cut at the right and
    // bottom, cut by the clip to (3, 2)-(12, 8), and wholly outside.
    const Place places[] = {{2, 1, nullptr}, {-3, -2, nullptr}, {10, 6, nullptr}, {1, 1, &clip}, {30, 1, nullptr}};
    for (int enc = 0; enc <= 3; ++enc)
        for (bool keyed : {true, false})
            for (const Place& at : places) {
                TSprite s;
                Layout(s, enc, 0, 16, 0, w, h, keyed ? Key : NoColorKey);
                AddFrame(s, pic);
                Load(s, Save(s));
                Bitmap got(16, 10), want(16, 10);
                got.Fill(Ground);
                want.Fill(Ground);
                s.DrawToBitmap(got, 0, at.x, at.y, at.clip);

                TRect dest{at.x, at.y, at.x + w, at.y + h};
                TRect bounds{0, 0, 16, 10};
                if (at.clip) bounds = Platform::IntersectRect(bounds, *at.clip);
                TRect visible = Platform::IntersectRect(bounds, dest);
                bool whole = visible == dest;
                // The word-run rows of an unkeyed sprite carry no transparent runs; compressed rows
                // ignore the key, and are not drawn when clipped.
                bool effectiveKey = keyed && enc != 3;
                if (!(enc == 3 && !whole))
                    Expected(want, pic, w, h, at.x, at.y, visible, effectiveKey, 0xFFFF, false);
                SCOPED_TRACE(testing::Message() << "encoding " << enc << " keyed " << keyed << " at " << at.x << ","
                                                << at.y);
                EXPECT_TRUE(SamePixels(got, want));
            }
}

TEST(SpriteDraw, WordRunWithoutKeyFillsTransparentRunsOnlyWhenWhole) {
    // A word-run frame made with a key but drawn by a sprite that has none.
    TSprite s;
    Layout(s, 2, 0, 16, 0, 4, 1, Key);
    AddFrame(s, std::vector<uint16_t>{1, Key, Key, 2});
    // The key is dropped after the frame was encoded, so the stored runs still mark pixels 1 and 2
    // as transparent.
    s.ColorKey = NoColorKey;
    Bitmap bmp(6, 1);
    bmp.Fill(Ground);
    s.DrawToBitmap(bmp, 0, 0, 0, nullptr);
    EXPECT_EQ(bmp.GetPixel(1, 0), 0xFFFFu);
    bmp.Fill(Ground);
    s.DrawToBitmap(bmp, 0, 3, 0, nullptr);  // clipped at the right edge
    // At x 3 the frame covers 3 to 6 on a bitmap 6 wide, so it counts as clipped. Pixel 4 belongs
    // to the transparent run and keeps the ground, where the whole draw wrote 0xFFFF.
    EXPECT_EQ(bmp.GetPixel(4, 0), Ground);
    EXPECT_EQ(bmp.GetPixel(3, 0), 1u);
}

TEST(SpriteDraw, BlendRules) {
    // Destination red 96 (exact in 565), source red 200 at full alpha, and a transparent pixel.
    const uint16_t dst = PackRGB565(0x600000);
    struct Case { uint8_t blend; uint32_t argb; uint32_t expect; };
    // At full alpha the rules 0xFF and 0x80 replace 96 by 200, while 0xFE adds the two and stops
    // at 255. Alpha 0 leaves 96 under each rule. For alpha 128 the three formulas give 47.8 + 0.5
    // + 64 = 112, 64.3 + 96 = 160 and 47.8 + 64.3 = 112, each cut to a whole number.
    const Case cases[] = {
        {0xFF, 0xFFC80000, 0xC80000}, {0x80, 0xFFC80000, 0xC80000}, {0xFE, 0xFFC80000, 0xFF0000},
        {0xFF, 0x00000000, 0x600000}, {0x80, 0x00000000, 0x600000}, {0xFE, 0x00000000, 0x600000},
        // Half alpha: premultiplied 96*(1-a)+0.5+64, additive 128*a+96, mix 96*(1-a)+128*a.
        {0xFF, 0x80400000, uint32_t(int(96 * (1 - 128 / 255.0f) + 0.5f + 64)) << 16},
        {0xFE, 0x80800000, uint32_t(int(128 * (128 / 255.0f) + 96)) << 16},
        {0x80, 0x80800000, uint32_t(int(96 * (1 - 128 / 255.0f) + 128 * (128 / 255.0f))) << 16},
    };
    for (const auto& c : cases) {
        TSprite s;
        Layout(s, 0, 0, 32, c.blend, 1, 1);
        AddFrame(s, std::vector<uint32_t>{c.argb});
        Bitmap bmp(1, 1);
        bmp.Fill(dst);
        s.DrawToBitmap(bmp, 0, 0, 0, nullptr);
        EXPECT_EQ(bmp.GetPixel(0, 0), PackRGB565(c.expect)) << int(c.blend) << " " << std::hex << c.argb;
    }
}

// Every alpha of every rule, with the short cuts for clear and solid pixels among them, gives what
// the device's channel rule gives, on both 16-bit layouts and over backgrounds that use every bit.
TEST(SpriteDraw, EveryAlphaFollowsTheChannelRule) {
    struct Rule { uint8_t blend; uint32_t src, dest; };
    const Rule rules[] = {{0xFF, Platform::BLEND_ONE, Platform::BLEND_INVSRCALPHA},
                          {0xFE, Platform::BLEND_SRCALPHA, Platform::BLEND_ONE},
                          {0x80, Platform::BLEND_SRCALPHA, Platform::BLEND_INVSRCALPHA}};
    std::vector<uint32_t> pixels;
    // Column x carries alpha x. Rows 0 and 1 have the same colours over different grounds, and row
    // 2 is black at each alpha. The colours are not scaled by alpha (alpha 1 has red 97 and blue
    // 254), so sums above 255 occur under the 0xFF rule as well.
    for (int y = 0; y < 3; ++y)
        for (int a = 0; a < 256; ++a)
            pixels.push_back(uint32_t(a) << 24 |
                             (y == 2 ? 0 : uint32_t(a * 97 % 256) << 16 | uint32_t(a * 31 % 256) << 8 | uint32_t(255 - a)));
    for (const Rule& rule : rules)
        for (bool is565 : {true, false}) {
            DisplayScope scope(is565);
            TSprite s;
            Layout(s, 0, 0, 32, rule.blend, 256, 3);
            AddFrame(s, pixels);
            Bitmap bmp(256, 3), before(256, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 256; ++x) before.SetPixel(x, y, uint16_t(x * 251 + y * 7919));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 256; ++x) bmp.SetPixel(x, y, before.GetPixel(x, y));
            s.DrawToBitmap(bmp, 0, 0, 0, nullptr);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 256; ++x) {
                    const uint32_t texel = pixels[size_t(y * 256 + x)];
                    // The ground is unpacked from the 16-bit value the draw started from, so the
                    // precision lost in packing is part of the expected result.
                    const uint32_t d = is565 ? UnpackRGB565(before.GetPixel(x, y)) : UnpackRGB555(before.GetPixel(x, y));
                    uint32_t rgb = 0;
                    for (int sh = 0; sh < 24; sh += 8)
                        rgb |= Platform::BlendChannel((texel >> sh) & 0xFF, (d >> sh) & 0xFF, texel >> 24, rule.src,
                                                      rule.dest) << sh;
                    ASSERT_EQ(bmp.GetPixel(x, y), is565 ? PackRGB565(rgb) : PackRGB555(rgb))
                        << int(rule.blend) << " " << is565 << " at " << x << "," << y;
                }
        }
}

TEST(SpriteDraw, ClippedBlendedRowsMixAndCompressedFramesStillDraw) {
    for (int enc : {0, 3}) {
        TSprite s;
        Layout(s, enc, 0, 32, 0xFE, 2, 1);
        AddFrame(s, std::vector<uint32_t>{0x80800000, 0x80800000});
        Load(s, Save(s));
        Bitmap bmp(2, 1);
        const uint16_t dst = PackRGB565(0x600000);
        bmp.Fill(dst);
        s.DrawToBitmap(bmp, 0, 1, 0, nullptr);  // right pixel clipped off
        // Blend 0xFE adds when the sprite is drawn whole, which would give 160 here, as in
        // BlendRules. With part of the sprite cut off the mix rule is expected instead: 47.8 +
        // 64.3 = 112.
        uint32_t mix = uint32_t(int(96 * (1 - 128 / 255.0f) + 128 * (128 / 255.0f))) << 16;
        EXPECT_EQ(bmp.GetPixel(1, 0), PackRGB565(mix)) << enc;
        EXPECT_EQ(bmp.GetPixel(0, 0), dst);

        // The same on a locked area: a partly visible compressed frame is drawn, not refused.
        std::vector<uint16_t> area(3, dst);
        Platform::SurfaceDesc locked;
        locked.surface = area.data();
        // The pitch counts bytes: three pixels of 2.
        locked.pitch = 6;
        locked.width = 3;
        locked.height = 1;
        locked.pixelFormat = Platform::FormatRGB565;
        s.DrawToLockedSurface(locked, 0, 2, 0, nullptr);
        EXPECT_EQ(area[2], PackRGB565(mix)) << enc;
    }
}

TEST(SpriteDraw, FrameCompositions) {
    // Frame k paints column k with value 10 + k over an otherwise transparent frame.
    auto frameOf = [](int k) {
        std::vector<uint16_t> p(4, Key);
        p[size_t(k)] = uint16_t(10 + k);
        return p;
    };
    struct Case { int composition, frames, draw; std::vector<uint32_t> expect; };
    // Composition 0 draws the frame alone. Composition 3 puts frame 0 under the others, so frame 2
    // shows 10 and 12. Composition 2 takes the last frame as the base, so frame 1 of three shows
    // 11 and 12, and a sprite of one frame has nothing to draw. Frame numbers -1 and 3 lie outside
    // 0 to 2 and leave the ground untouched.
    const Case cases[] = {
        {0, 3, 1, {Ground, 11, Ground, Ground}},
        {3, 3, 0, {10, Ground, Ground, Ground}},
        {3, 3, 2, {10, Ground, 12, Ground}},
        {2, 3, 1, {Ground, 11, 12, Ground}},
        {2, 3, 2, {Ground, Ground, Ground, Ground}},  // the base alone is not drawable
        {2, 1, 0, {Ground, Ground, Ground, Ground}},
        {0, 3, -1, {Ground, Ground, Ground, Ground}},
        {0, 3, 3, {Ground, Ground, Ground, Ground}},
    };
    for (const auto& c : cases) {
        TSprite s;
        Layout(s, 1, c.composition, 16, 0, 4, 1, Key);
        for (int k = 0; k < c.frames; ++k) AddFrame(s, frameOf(k));
        Bitmap bmp(4, 1);
        bmp.Fill(Ground);
        s.DrawToBitmap(bmp, c.draw, 0, 0, nullptr);
        std::vector<uint32_t> got;
        for (int x = 0; x < 4; ++x) got.push_back(bmp.GetPixel(x, 0));
        EXPECT_EQ(got, c.expect) << "composition " << c.composition << " frame " << c.draw;
    }
}

TEST(SpriteDraw, ShadowMasks) {
    const int w = 4, h = 2;
    std::vector<uint8_t> dark{0, 1, 1, 0, 1, 0, 0, 1};
    TSprite s;
    Layout(s, 0, 0, 16, 0, w, h, Key, 0);
    // Each pixel is the key colour, so what shows on the bitmap comes from the mask alone.
    AddFrame(s, std::vector<uint16_t>(8, Key), &dark);
    Load(s, Save(s));
    Bitmap bmp(5, 2);
    bmp.Fill(0xFFFF);
    s.DrawToBitmap(bmp, 0, 1, 0, nullptr);  // clipped: the last column falls off
    EXPECT_EQ(bmp.GetPixel(0, 0), 0xFFFFu);
    // Mask column 1 lands at x 2. Halving white in 565 takes 31, 63, 31 to 15, 31, 15, which is
    // 0x7BEF.
    EXPECT_EQ(bmp.GetPixel(2, 0), 0x7BEFu);
    EXPECT_EQ(bmp.GetPixel(4, 0), 0xFFFFu);
    EXPECT_EQ(bmp.GetPixel(1, 1), 0x7BEFu);
    bmp.Fill(0xFFFF);
    s.DrawToBitmap(bmp, 0, 0, -1, nullptr);  // top row clipped: the mask skips its first row
    // Sprite row 1 now lies at y 0, so the mask values that apply there are 1, 0, 0, 1.
    EXPECT_EQ(bmp.GetPixel(0, 0), 0x7BEFu);
    EXPECT_EQ(bmp.GetPixel(1, 0), 0xFFFFu);

    // A shadow key without mask data shades nothing.
    s.Frames[0].ShadowData.clear();
    s.Frames[0].ShadowBytes = 0;
    bmp.Fill(0xFFFF);
    s.DrawToBitmap(bmp, 0, 0, 0, nullptr);
    EXPECT_EQ(bmp.GetPixel(1, 0), 0xFFFFu);

    // 32-bit sprites halve each channel.
    TSprite deep;
    Layout(deep, 0, 0, 32, 0, 1, 1, 0, 0);
    std::vector<uint8_t> one{1};
    AddFrame(deep, std::vector<uint32_t>{0}, &one);
    Bitmap wide(1, 1, BitmapFormat::Bits32);
    wide.Fill(0xFFFFFFFF);
    deep.DrawToBitmap(wide, 0, 0, 0, nullptr);
    // Each channel goes from 255 to 127, and the top byte comes out as 0.
    EXPECT_EQ(wide.GetPixel(0, 0), 0x7F7F7Fu);
}

TEST(SpriteDraw, SpecialTargets) {
    TSprite s;
    Layout(s, 0, 0, 16, 0, 2, 2);
    AddFrame(s, std::vector<uint16_t>{1, 2, 3, 4});
    // A 16-bit sprite does not draw into a 32-bit bitmap.
    Bitmap wide(2, 2, BitmapFormat::Bits32);
    wide.Fill(9);
    s.DrawToBitmap(wide, 0, 0, 0, nullptr);
    EXPECT_EQ(wide.GetPixel(1, 1), 9u);
    // On video memory: a black rectangle.
    s.Flags |= sfOnVideoMemory;
    Bitmap bmp(3, 3);
    bmp.Fill(Ground);
    s.DrawToBitmap(bmp, 0, 1, 1, nullptr);
    EXPECT_EQ(bmp.GetPixel(1, 1), 0u);
    EXPECT_EQ(bmp.GetPixel(2, 2), 0u);
    EXPECT_EQ(bmp.GetPixel(0, 0), Ground);
    s.Flags &= ~sfOnVideoMemory;
    // Far-away coordinates draw nothing and do not overflow.
    s.DrawToBitmap(bmp, 0, 2147483600, -2147483600, nullptr);

    // The rectangle is cut to the bitmap, x 0 to 1 and y 1 to 2, so (2, 2) keeps the black from
    // before.
    FillBitmapRect(bmp, TRect{-5, 1, 2, 9}, 7, nullptr);
    EXPECT_EQ(bmp.GetPixel(0, 2), 7u);
    EXPECT_EQ(bmp.GetPixel(2, 2), 0u);
    TRect clip{1, 0, 3, 2};
    // The clip leaves x 1 to 2 and y 0 to 1: (1, 1) changes from 7 to 5, while (0, 0) and (1, 2)
    // stay.
    FillBitmapRect(bmp, TRect{0, 0, 3, 3}, 5, &clip);
    EXPECT_EQ(bmp.GetPixel(0, 0), Ground);
    EXPECT_EQ(bmp.GetPixel(1, 1), 5u);
    EXPECT_EQ(bmp.GetPixel(1, 2), 7u);
}

TEST(SpriteDraw, AnUnkeyedThirtyTwoBitSpriteDrawsWhitePixelsAlsoWhenClipped) {
    TSprite s;
    Layout(s, 0, 0, 32, 0, 3, 2);
    AddFrame(s, std::vector<uint32_t>{0xFFFFFFFF, 1, 0xFFFFFFFF, 2, 0xFFFFFFFF, 3});
    const TRect clip{1, 0, 3, 2};
    // The cast gives the list one element type, which nullptr and &clip would not have by
    // themselves. The unclipped case runs first.
    for (const TRect* c : {static_cast<const TRect*>(nullptr), &clip}) {
        Bitmap out(3, 2, BitmapFormat::Bits32);
        out.Fill(9);
        s.DrawToBitmap(out, 0, 0, 0, c);
        SCOPED_TRACE(c ? "clipped" : "whole");
        EXPECT_EQ(out.GetPixel(0, 0), c ? 9u : 0xFFFFFFFFu);
        EXPECT_EQ(out.GetPixel(2, 0), 0xFFFFFFFFu);
        EXPECT_EQ(out.GetPixel(1, 1), 0xFFFFFFFFu);
        EXPECT_EQ(out.GetPixel(2, 1), 3u);
    }
}

TEST(SpriteDraw, Display555) {
    DisplayScope d555(false);
    TSprite s;
    Layout(s, 3, 0, 16, 0, 2, 1);
    AddFrame(s, std::vector<uint16_t>{0xFFFF, 0x07E0});
    Load(s, Save(s));
    Bitmap bmp(2, 1);
    s.DrawToBitmap(bmp, 0, 0, 0, nullptr);
    // Compressed 16-bit rows reach a 555 display converted.
    EXPECT_EQ(bmp.GetPixel(0, 0), 0x7FFFu);
    // Green drops from six bits to five: 63 in 0x07E0 becomes 31 in 0x03E0.
    EXPECT_EQ(bmp.GetPixel(1, 0), 0x03E0u);

    TSprite b;
    Layout(b, 0, 0, 32, 0x80, 1, 1);
    AddFrame(b, std::vector<uint32_t>{0xFFF80000});
    bmp.Fill(0);
    b.DrawToBitmap(bmp, 0, 0, 0, nullptr);
    EXPECT_EQ(bmp.GetPixel(0, 0), PackRGB555(0xF80000));
}

// A sprite that covers wholly paints the same pixels over any ground, whole or clipped; every kind
// of sprite that may let something through says so.
TEST(SpriteDraw, WhatCoversWhollyHidesWhatLiesBeneath) {
    const int w = 9, h = 5;
    std::vector<uint16_t> solid(size_t(w * h)), holed(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        solid[size_t(i)] = uint16_t(0x1000 + i * 7);
        // Pixel 17 is the last one of row 1 (1 * 9 + 8), a single hole that must be enough to deny
        // cover.
        holed[size_t(i)] = i == 17 ? Key : solid[size_t(i)];
    }
    struct Case {
        const char* what;
        int encoding, composition, bits, blend;
        bool keyed, holes, shadow;
        bool covers;
    };
    // Holes count only when the sprite has a key: the same picture without one is drawn solid.
    // Compressed sprites, sprites with a shadow and those with the base frame last are expected to
    // answer false even though their pixels here are all opaque.
    const Case cases[] = {
        {"raw", encRaw, 0, 16, 0, false, false, false, true},
        {"raw keyed without the key", encRaw, 0, 16, 0, true, false, false, true},
        {"raw keyed with a key pixel", encRaw, 0, 16, 0, true, true, false, false},
        {"raw unkeyed, key value drawn", encRaw, 0, 16, 0, false, true, false, true},
        {"byte runs", encByteRun, 0, 16, 0, true, false, false, true},
        {"byte runs with a key", encByteRun, 0, 16, 0, true, true, false, false},
        {"word runs", encWordRun, 0, 16, 0, true, false, false, true},
        {"word runs with a hole", encWordRun, 0, 16, 0, true, true, false, false},
        {"compressed", encLZRW1KH, 0, 16, 0, false, false, false, false},
        {"with shadows", encRaw, 0, 16, 0, false, false, true, false},
        {"base frame last", encRaw, compBaseLast, 16, 0, false, false, false, false},
    };
    const TRect clip{2, 1, 8, 9};
    for (const Case& c : cases) {
        {
            TSprite s;
            Layout(s, c.encoding, c.composition, c.bits, c.blend, w, h, c.keyed ? Key : NoColorKey,
                   c.shadow ? 0x0001 : NoColorKey);
            // No pixel is marked dark, so the answer must come from having a shadow at all, not
            // from the contents of the mask.
            std::vector<uint8_t> dark(size_t(w * h), 0);
            AddFrame(s, c.holes ? holed : solid, c.shadow ? &dark : nullptr);
            // The last frame serves as the base, so a second one is needed for frame 0 to be
            // drawable.
            if (c.composition == compBaseLast) AddFrame(s, solid);
            Load(s, Save(s));
            EXPECT_EQ(s.CoversWholly(0), c.covers) << c.what;
            EXPECT_FALSE(s.CoversWholly(5)) << c.what;
            if (!c.covers) continue;
            // Two grounds, two places (one clipped): the same pixels wherever the sprite reaches.
            for (const TRect* r : {static_cast<const TRect*>(nullptr), &clip}) {
                // The two grounds differ, so equal results within reach can only come from pixels
                // the sprite wrote.
                Bitmap a(12, 8), b(12, 8);
                a.Fill(0x1111);
                b.Fill(0x2222);
                s.DrawToBitmap(a, 0, 1, 2, r);
                s.DrawToBitmap(b, 0, 1, 2, r);
                TRect reach = Platform::IntersectRect(TRect{1, 2, 1 + w, 2 + h}, TRect{0, 0, 12, 8});
                if (r) reach = Platform::IntersectRect(reach, *r);
                for (int y = reach.top; y < reach.bottom; ++y)
                    for (int x = reach.left; x < reach.right; ++x)
                        ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << c.what << " at " << x << "," << y;
            }
        }
    }
    TSprite blended;
    Layout(blended, encRaw, 0, 32, 0xFF, 2, 1);
    // Both pixels have alpha 255, yet a blended sprite does not count as covering.
    AddFrame(blended, std::vector<uint32_t>{0xFF000000u, 0xFF000000u});
    EXPECT_FALSE(blended.CoversWholly(0));
    TSprite empty;
    // A sprite without frames covers nothing, so asking for frame 0 is answered with false.
    EXPECT_FALSE(empty.CoversWholly(0));
}
