/*
 * Draws small triangle fans into in-memory surfaces and checks the pixels read back, so coverage,
 * sampling, filtering and blending are pinned down to exact values. Test code builds vertices with
 * Quad, sends them through Draw or straight to RasterizeTriangleFan, and inspects the result with
 * Get. Expected pixels come from hand-worked constants, from the per-channel BlendChannel rule, or
 * from drawing the same shape another way. Since blending overwrites the target in place, tests
 * that recompute a blend copy the target before they draw. The last test goes through Device3D
 * instead and checks ownership, scene order and refusals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/d3d_device.h"
#include "platform/pixel_blend.h"
#include "platform/rasterizer.h"

using namespace Platform;

namespace {

// These caps go to the surfaces drawn into and to the snapshots compared with them; TextureCaps
// goes to the surfaces that are sampled.
const SurfaceCaps TargetCaps{SCAPS_OFFSCREENPLAIN | SCAPS_3DDEVICE, 0, 0, 0};
const SurfaceCaps TextureCaps{SCAPS_TEXTURE, 0, 0, 0};

// Starts from zero because a 16-bit pixel fills just two of the four bytes; on a little-endian
// machine these are the low ones, so the result compares directly with constants such as 0xFFFF.
// The coordinates are not checked.
uint32_t Get(const Surface& s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, s.Pixels() + size_t(y) * s.Pitch() + size_t(x) * s.BytesPerPixel(), s.BytesPerPixel());
    return v;
}
// Stores the low bytes of v that fit the pixel, so a full 32-bit random number can be passed for a
// 16-bit surface and its upper half is dropped.
void Put(Surface& s, int x, int y, uint32_t v) { std::memcpy(s.PixelAt(x, y), &v, s.BytesPerPixel()); }

// An axis-aligned quad in the order the sprite drawing uses: top-left, top-right, bottom-right, bottom-left.
std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
                           uint32_t diffuse = 0x00FFFFFF) {
    std::vector<TLVertex> q(4);
    // With this corner order a fan splits into corners 0, 1, 2 and 0, 2, 3, cut from top-left to
    // bottom-right. The rectangle test below builds its two triangles on that split.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].u = us[i];
        q[i].v = vs[i];
        q[i].diffuse = diffuse;
    }
    return q;
}

// Clips to the whole target; tests that need a narrower clip call RasterizeTriangleFan themselves.
// A null texture leaves the diffuse colour as the source.
HResult Draw(Surface& target, const std::vector<TLVertex>& v, const Surface* texture, const RasterState& st = {}) {
    return RasterizeTriangleFan(target, target.Bounds(), v.data(), int(v.size()), texture, st);
}

// Plain addition makes overdraw visible, since a pixel covered twice ends up with double the value
// instead of the same colour again.
RasterState Additive() {
    RasterState st;
    st.alphaBlend = true;
    st.srcBlend = BLEND_ONE;
    st.destBlend = BLEND_ONE;
    return st;
}

}  // namespace

TEST(Rasterizer, CoversPixelsWhoseCentresLieInsideWithTheTopLeftRule) {
    // The expected zeros outside the quad rely on a new surface starting out cleared, as nothing
    // here fills it first.
    auto t = Surface::Create(6, 6, FormatRGB565, TargetCaps);
    ASSERT_EQ(Draw(*t, Quad(1, 1, 3, 4, 0, 0, 0, 0, 0x00FFFFFF), nullptr), DD_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(*t, x, y), (x >= 1 && x < 3 && y >= 1 && y < 4) ? 0xFFFFu : 0u) << x << "," << y;

    // Centres exactly on the left and top edges are in, on the right and bottom edges out.
    auto h = Surface::Create(4, 4, FormatRGB565, TargetCaps);
    // Centres lie at 0.5, 1.5 and 2.5, so the edges at 0.5 and 2.5 both run exactly through
    // centres: columns 0 and 1 are drawn and column 2 is not, and rows go the same way.
    ASSERT_EQ(Draw(*h, Quad(0.5f, 0.5f, 2.5f, 2.5f, 0, 0, 0, 0, 0x00FFFFFF), nullptr), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(*h, x, y), (x < 2 && y < 2) ? 0xFFFFu : 0u) << x << "," << y;
}

TEST(Rasterizer, SharedEdgesAreDrawnOnceUnderAdditiveBlending) {
    // Two quads side by side and a turned polygon fan: with ONE/ONE a pixel drawn twice shows 2.
    auto t = Surface::Create(32, 32, FormatRGB565, TargetCaps);
    const uint32_t one = 0x00080808;  // one step of 565 red and blue, two of green
    // The common edge at x = 10.5 passes through the centres of column 10, which must go to the
    // right-hand quad alone. Drawn by both, the column would read 0x1082; drawn by neither, 0.
    ASSERT_EQ(Draw(*t, Quad(2, 2, 10.5f, 12, 0, 0, 0, 0, one), nullptr, Additive()), DD_OK);
    ASSERT_EQ(Draw(*t, Quad(10.5f, 2, 20, 12, 0, 0, 0, 0, one), nullptr, Additive()), DD_OK);
    std::vector<TLVertex> fan(6);
    // Six corners make four triangles that share three inner diagonals. The turn of 0.3 radians
    // makes the edges slanted, and the radius of 9.3 about (16, 21) keeps the whole shape inside
    // the 32 x 32 target.
    for (int i = 0; i < 6; ++i) {
        const double a = 0.3 + i * 3.14159265358979 / 3;
        fan[i].x = float(16 + 9.3 * std::cos(a));
        fan[i].y = float(21 + 9.3 * std::sin(a));
        fan[i].diffuse = one;
    }
    auto hex = Surface::Create(32, 32, FormatRGB565, TargetCaps);
    ASSERT_EQ(RasterizeTriangleFan(*hex, hex->Bounds(), fan.data(), 6, nullptr, Additive()), DD_OK);
    // The per-pixel check accepts 0, so it would pass on a hexagon that was never drawn or has
    // gaps along its diagonals. Counting the covered pixels rules out large losses.
    int covered = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(Get(*t, x, y), (x >= 2 && x < 20 && y >= 2 && y < 12) ? 0x0841u : 0u) << x << "," << y;
            const uint32_t p = Get(*hex, x, y);
            EXPECT_TRUE(p == 0 || p == 0x0841u) << x << "," << y;
            covered += p != 0;
        }
    }
    // A regular hexagon of radius 9.3 covers about 225 pixel centres.
    EXPECT_NEAR(covered, 3 * std::sqrt(3.0) / 2 * 9.3 * 9.3, 12);
}

TEST(Rasterizer, PointSamplingIsTexelExactAtTheProbedOffset) {
    // The sprite drawing maps a w x h frame in a W x H texture to (0,0)..((w - T) / W, (h - T) / H)
    // with T = -0.01; every screen pixel then shows its own texel.
    auto tex = Surface::Create(8, 4, FormatA8R8G8B8, TextureCaps);
    // Red encodes the column and green the row, so no two texels are alike and a sample that slips
    // by one texel shows up.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) Put(*tex, x, y, 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 60) << 8);
    // For w = 5 the right edge maps to texel 5.01, so pixel x samples at (x + 0.5) * 5.01 / 5:
    // 0.501 for the first and 4.509 for the last, both close to the centre of their own texel.
    const float T = -0.01f;
    const int w = 5, h = 3;
    // The second position shows that the mapping depends on the distance from the quad's left edge
    // and not on the screen column.
    for (int ox : {0, 7}) {
        auto t = Surface::Create(16, 8, FormatX8R8G8B8, TargetCaps);
        ASSERT_EQ(Draw(*t, Quad(float(ox), 2, float(ox + w), 2 + h, 0, 0, (w - T) / 8, (h - T) / 4), tex.get()), DD_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(Get(*t, ox + x, 2 + y) & 0xFFFFFF, Get(*tex, x, y) & 0xFFFFFF) << x << "," << y;
        // The small overshoot of u must not widen the quad: the column just right of it stays
        // clear.
        EXPECT_EQ(Get(*t, ox + w, 2), 0u);
    }
}

TEST(Rasterizer, BlendPairsFollowTheSoftwareSpriteRules) {
    // Texel (200, 50, 0) with alpha 128 over the 565 pixel of (100, 100, 100), which reads back as
    // (96, 100, 96).
    struct Case {
        // The expected value is in 565 form; the 555 pass derives its own from it.
        uint32_t src, dest;
        uint16_t expected;
    };
    // The blue channel tells the first and last pair apart. Its source is 0 and 96 * 127 / 255 is
    // 47.8: with the added 0.5 it truncates to 48, which packs as 6, and without it to 47, which
    // packs as 5. In the ONE/ONE case red shows the clamp, as 200 + 96 exceeds 255.
    const Case cases[] = {
        {BLEND_ONE, BLEND_INVSRCALPHA, 0xFB26},    // min(255, trunc(d (1 - a) + 0.5 + s))
        {BLEND_SRCALPHA, BLEND_ONE, 0xC3EC},       // min(255, trunc(s a + d))
        {BLEND_ONE, BLEND_ONE, 0xFCAC},            // min(255, s + d)
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0x9245},  // trunc(d (1 - a) + s a)
    };
    auto tex = Surface::Create(2, 2, FormatA8R8G8B8, TextureCaps);
    // The four texels are equal, so the result does not depend on which one is sampled. Their
    // alpha of 128 is what the blend uses; the default diffuse has alpha 0 and must not replace
    // it.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) Put(*tex, x, y, 0x80C83200u);
    for (const Case& c : cases) {
        for (bool is565 : {true, false}) {
            const PixelFormat& f = is565 ? FormatRGB565 : FormatRGB555;
            auto t = Surface::Create(4, 4, f, TargetCaps);
            const uint32_t background = is565 ? PackRGB565Pixel(0x646464) : PackRGB555Pixel(0x646464);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) Put(*t, x, y, background);
            RasterState st;
            st.alphaBlend = true;
            st.srcBlend = c.src;
            st.destBlend = c.dest;
            // The quad leaves a one-pixel border, whose corners are checked below for stray
            // writes.
            ASSERT_EQ(Draw(*t, Quad(1, 1, 3, 3), tex.get(), st), DD_OK);
            if (is565) {
                EXPECT_EQ(Get(*t, 1, 1), c.expected) << c.src << "/" << c.dest;
            } else {
                // The same channels packed as 555 (green loses its lowest bits).
                const uint32_t rgb = UnpackRGB565Pixel(c.expected);
                // Red and blue have five bits in both layouts, so the 565 result carries over.
                // Green is left out because its 555 background is coarser to begin with, which can
                // change the blended sum.
                EXPECT_EQ(UnpackRGB555Pixel(Get(*t, 1, 1)) & 0xFF00FF, rgb & 0xF800F8) << c.src << "/" << c.dest;
            }
            EXPECT_EQ(Get(*t, 0, 0), background);
            EXPECT_EQ(Get(*t, 3, 3), background);
        }
    }
    // Alpha 0 and black leave the target unchanged under every pair.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) Put(*tex, x, y, 0x00000000u);
    for (const Case& c : cases) {
        auto t = Surface::Create(2, 2, FormatRGB565, TargetCaps);
        // 0x632C is the same grey of 100 packed as 565. The 0.5 added by the first pair must
        // vanish again here: 96 + 0.5 truncates back to 96.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) Put(*t, x, y, 0x632C);
        RasterState st;
        st.alphaBlend = true;
        st.srcBlend = c.src;
        st.destBlend = c.dest;
        ASSERT_EQ(Draw(*t, Quad(0, 0, 2, 2), tex.get(), st), DD_OK);
        EXPECT_EQ(Get(*t, 1, 1), 0x632Cu);
    }
}

// Every alpha, with the short cuts for clear and solid texels among them, gives what the channel
// rule gives, on both 16-bit layouts.
TEST(Rasterizer, EveryAlphaFollowsTheChannelRule) {
    auto tex = Surface::Create(256, 4, FormatA8R8G8B8, TextureCaps);
    // Alpha equals the column, so each row runs through all 256 values. Colour is not limited by
    // alpha, which drives the sums into the clamp: at x = 0 blue is 255 while alpha is 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x) {
            // Row 0 and 1 carry colour, rows 2 and 3 are black (the premultiplied clear texel).
            const uint32_t rgb = y < 2 ? uint32_t(x * 97 % 256) << 16 | uint32_t(x * 31 % 256) << 8 | uint32_t(255 - x) : 0;
            Put(*tex, x, y, uint32_t(x) << 24 | rgb);
        }
    const std::pair<uint32_t, uint32_t> pairs[] = {{BLEND_ONE, BLEND_INVSRCALPHA}, {BLEND_SRCALPHA, BLEND_INVSRCALPHA},
                                                   {BLEND_SRCALPHA, BLEND_ONE}, {BLEND_ONE, BLEND_ONE}};
    // A texture whose rows each repeat one texel along a span (flat shades take another way).
    auto flat = Surface::Create(64, 256, FormatA8R8G8B8, TextureCaps);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x)
            Put(*flat, x, y, uint32_t(y) << 24 | uint32_t(y * 41 % 256) << 16 | uint32_t(255 - y) << 8 | uint32_t(y * 7 % 256));
    for (auto [src, dest] : pairs) {
        auto t = Surface::Create(64, 256, FormatRGB565, TargetCaps);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 64; ++x) Put(*t, x, y, uint32_t(x * 1021 + y * 4099) & 0xFFFF);
        auto before = Surface::Create(64, 256, FormatRGB565, TargetCaps);
        // The draw reads and overwrites the target, so the expected values need the old pixels.
        // One copy of pitch times height is enough because both surfaces have the same size and
        // format.
        std::memcpy(before->Pixels(), t->Pixels(), size_t(t->Pitch()) * 256);
        RasterState st;
        st.alphaBlend = true;
        st.srcBlend = src;
        st.destBlend = dest;
        // The quad and the texture are both 64 x 256, so pixel centres fall on texel centres and
        // pixel (x, y) takes texel (x, y). The check below depends on this.
        ASSERT_EQ(Draw(*t, Quad(0, 0, 64, 256), flat.get(), st), DD_OK);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t texel;
                std::memcpy(&texel, flat->PixelAt(x, y), 4);
                const uint32_t d = UnpackRGB565Pixel(Get(*before, x, y));
                uint32_t rgb = 0;
                // Goes through blue, green and red in turn, each with the texel's own alpha from
                // the top byte. Packing comes last, so precision is lost once, after the blend.
                for (int sh = 0; sh < 24; sh += 8)
                    rgb |= BlendChannel((texel >> sh) & 0xFF, (d >> sh) & 0xFF, texel >> 24, src, dest) << sh;
                ASSERT_EQ(Get(*t, x, y), PackRGB565Pixel(rgb)) << src << "/" << dest << " flat at " << x << "," << y;
            }
    }
    for (auto [src, dest] : pairs)
        for (bool is565 : {true, false}) {
            const PixelFormat& f = is565 ? FormatRGB565 : FormatRGB555;
            auto t = Surface::Create(256, 4, f, TargetCaps);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 256; ++x) Put(*t, x, y, uint32_t(x * 251 + y * 7919) & (is565 ? 0xFFFF : 0xFFFF));
            auto before = Surface::Create(256, 4, f, TargetCaps);
            std::memcpy(before->Pixels(), t->Pixels(), size_t(t->Pitch()) * 4);
            RasterState st;
            st.alphaBlend = true;
            st.srcBlend = src;
            st.destBlend = dest;
            ASSERT_EQ(Draw(*t, Quad(0, 0, 256, 4), tex.get(), st), DD_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 256; ++x) {
                    uint32_t texel;
                    std::memcpy(&texel, tex->PixelAt(x, y), 4);
                    const uint32_t d = is565 ? UnpackRGB565Pixel(Get(*before, x, y)) : UnpackRGB555Pixel(Get(*before, x, y));
                    uint32_t rgb = 0;
                    for (int sh = 0; sh < 24; sh += 8)
                        rgb |= BlendChannel((texel >> sh) & 0xFF, (d >> sh) & 0xFF, texel >> 24, src, dest) << sh;
                    const uint32_t expected = is565 ? PackRGB565Pixel(rgb) : PackRGB555Pixel(rgb);
                    ASSERT_EQ(Get(*t, x, y), expected) << src << "/" << dest << " " << is565 << " at " << x << "," << y;
                }
        }
}

// Sprites are drawn as upright rectangles, which take a shorter way than other fans: the pixels
// must be those of the rectangle's two triangles drawn one by one, for every layout, pair,
// filter, tint, clip and placement, whole or fractional, plain or mirrored. Where it is found to take
// one texel a pixel, those texels blended straight give the same pixels.
TEST(Rasterizer, AnUprightRectangleGivesThePixelsOfItsTwoTriangles) {
    // A fixed seed lets a failing trial be repeated from its number. The trials share one
    // sequence, so adding or removing a draw anywhere changes the ones after it.
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto tex = Surface::Create(64, 32, FormatA8R8G8B8, TextureCaps);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Blocks of 8 x 4 texels cycle through clear, solid and random alpha, so one span
            // meets runs of each kind and the changes between them. Clear texels keep a random
            // colour and are therefore not premultiplied.
            const uint32_t alpha = (x / 8 + y / 4) % 3 == 0 ? 0 : (x / 8 + y / 4) % 3 == 1 ? 255 : uint32_t(rng() % 256);
            Put(*tex, x, y, alpha << 24 | (rng() & 0xFFFFFF));
        }
    auto small = Surface::Create(16, 16, FormatA4R4G4B4, TextureCaps);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) Put(*small, x, y, rng() & 0xFFFF);
    // The first five pairs stand in the same order as rowBlends further down, which is indexed by
    // the same number; the sixth has no entry there. Keep both lists in step.
    const std::pair<uint32_t, uint32_t> pairs[] = {{BLEND_ONE, BLEND_ZERO},         {BLEND_ONE, BLEND_INVSRCALPHA},
                                                   {BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {BLEND_SRCALPHA, BLEND_ONE},
                                                   {BLEND_ONE, BLEND_ONE},          {BLEND_SRCCOLOR, BLEND_INVSRCCOLOR}};
    const PixelFormat* formats[] = {&FormatRGB565, &FormatRGB555, &FormatX8R8G8B8};
    int mapped = 0;
    for (int trial = 0; trial < 600; ++trial) {
        // The format changes with each trial and the pair with every third, so 18 trials go
        // through all their combinations. The other choices use different periods to vary the mix.
        const PixelFormat& f = *formats[trial % 3];
        auto [src, dest] = pairs[size_t(trial / 3) % 6];
        const bool whole = trial % 4 != 0;
        // Starting points from -20 up and sizes up to 70 let rectangles hang over any side of the
        // 80 x 50 target or miss it.
        const float x0 = whole ? float(int(uniform(-20, 60))) : uniform(-20, 60);
        const float y0 = whole ? float(int(uniform(-20, 40))) : uniform(-20, 40);
        // A whole rectangle is at least one pixel wide, while a fractional one may be as narrow as
        // 0.3 and cover no pixel centre at all.
        const float x1 = x0 + (whole ? float(1 + rng() % 70) : uniform(0.3f, 70));
        const float y1 = y0 + (whole ? float(1 + rng() % 50) : uniform(0.3f, 50));
        // The sprite mapping with the probed offset, a mirrored one, anything, or the part of a
        // sprite that a clip leaves, from a texel on (with each offset the probe may find).
        float u0 = 0, u1 = (x1 - x0 + 0.01f) / 64, v0 = 0, v1 = (y1 - y0 + 0.01f) / 32;
        // Swapping the ends makes u fall from left to right, so texels are read backwards.
        if (trial % 5 == 1) std::swap(u0, u1);
        // Coordinates from -1 to 2 reach outside the texture on both sides and may run in either
        // direction.
        if (trial % 5 == 2) u0 = uniform(-1, 2), u1 = uniform(-1, 2), v0 = uniform(-1, 2), v1 = uniform(-1, 2);
        if (trial % 5 == 3) {
            const float offsets[] = {0.01f, -0.01f, -0.51f}, t = offsets[size_t(trial / 5) % 3];
            const float s = float(rng() % 20), r = float(rng() % 10);
            // With s = 3 and t = -0.01 the left edge is at texel 3.01, so with centres at 0.5 the
            // first pixel samples 3.51 and each next one a texel further. With t = -0.51 it
            // samples 4.01, barely past a texel's edge, where a small rounding error would pick
            // the neighbour.
            u0 = (s - t) / 64, u1 = (s + x1 - x0 - t) / 64, v0 = (r - t) / 32, v1 = (r + y1 - y0 - t) / 32;
        }
        const uint32_t diffuse = trial % 7 == 0 ? 0x80C04020u : 0xFFFFFFFFu;
        const auto q = Quad(x0, y0, x1, y1, u0, v0, u1, v1, diffuse);
        RasterState st;
        // Blending stays on throughout; ONE/ZERO plays the part of an opaque draw.
        st.alphaBlend = true;
        st.srcBlend = src;
        st.destBlend = dest;
        st.magFilter = st.minFilter = trial % 6 == 5 ? TFILTER_LINEAR : TFILTER_POINT;
        st.pixelCenter = trial % 8 == 3 ? 0.0f : 0.5f;
        const Surface* texture = trial % 9 == 4 ? nullptr : trial % 9 == 7 ? small.get() : tex.get();
        // Odd trials get a clip with left and top below 20, right from 40 to 79 and bottom from 30
        // to 49, so it is never empty and stays inside the target.
        const TRect clip = trial % 2 ? TRect{int(rng() % 20), int(rng() % 20), 40 + int(rng() % 40), 30 + int(rng() % 20)}
                                     : TRect{0, 0, 80, 50};
        auto fan = Surface::Create(80, 50, f, TargetCaps);
        // A random background exposes both a missed pixel and one written by mistake, which a
        // plain colour might hide.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x) Put(*fan, x, y, rng());
        auto triangles = Surface::Create(80, 50, f, TargetCaps), before = Surface::Create(80, 50, f, TargetCaps);
        std::memcpy(triangles->Pixels(), fan->Pixels(), size_t(fan->Pitch()) * 50);
        std::memcpy(before->Pixels(), fan->Pixels(), size_t(fan->Pitch()) * 50);
        ASSERT_EQ(RasterizeTriangleFan(*fan, clip, q.data(), 4, texture, st), DD_OK);
        // Three corners cannot form a rectangle, so these two draws take the general way and serve
        // as the reference.
        const TLVertex first[3] = {q[0], q[1], q[2]}, second[3] = {q[0], q[2], q[3]};
        ASSERT_EQ(RasterizeTriangleFan(*triangles, clip, first, 3, texture, st), DD_OK);
        ASSERT_EQ(RasterizeTriangleFan(*triangles, clip, second, 3, texture, st), DD_OK);
        // The whole target is compared, so writes outside the clip or the rectangle are caught as
        // well.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(Get(*fan, x, y), Get(*triangles, x, y)) << "trial " << trial << " at " << x << "," << y;

        // Where the rectangle is said to take one texel a pixel, those texels blended straight
        // over the pixels it names give the fan's pixels.
        TexelMapping mapping;
        const PixelBlend rowBlends[] = {PixelBlend::Opaque, PixelBlend::Premultiplied, PixelBlend::Mix,
                                        PixelBlend::AlphaAdd, PixelBlend::Add};
        const size_t pair = size_t(trial / 3) % 6;
        // The order matters: the null check comes first because the last condition dereferences
        // the texture. The row blends handle 16-bit targets and have nothing for pair 5, so those
        // trials end here, as do those whose mapping is declined.
        if (!texture || f.rgbBitCount != 16 || pair == 5 ||
            !OneTexelAPixelMapping(*triangles, clip, q.data(), 4, *texture, st, mapping))
            continue;
        ++mapped;
        ASSERT_FALSE(mapping.pixels.IsEmpty());
        // The reference already holds blended pixels, so the background has to be restored before
        // blending over it again.
        std::memcpy(triangles->Pixels(), before->Pixels(), size_t(before->Pitch()) * 50);
        const size_t pitch = size_t(triangles->Pitch()), texPitch = size_t(texture->Pitch());
        // The layout is chosen by comparing addresses, which works because formats points at the
        // global objects themselves; a copied format would not match. Texels are stepped at 4
        // bytes and target pixels at 2.
        RectBlendOf(rowBlends[pair], &f == &FormatRGB565)(
            texture->Pixels() + size_t(mapping.row) * texPitch + size_t(mapping.column) * 4, texPitch,
            triangles->Pixels() + size_t(mapping.pixels.top) * pitch + size_t(mapping.pixels.left) * 2, pitch,
            mapping.pixels.Width(), mapping.pixels.Height());
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(Get(*fan, x, y), Get(*triangles, x, y)) << "mapped, trial " << trial << " at " << x << "," << y;
    }
    // Without this the mapped comparison could pass by being skipped in each trial.
    EXPECT_GT(mapped, 20);
}

TEST(Rasterizer, BilinearFilteringBlendsBetweenTexelCentresAndClampsAtEdges) {
    auto tex = Surface::Create(2, 1, FormatA8R8G8B8, TextureCaps);
    Put(*tex, 0, 0, 0xFF000000u);
    Put(*tex, 1, 0, 0xFFFFFFFFu);
    auto t = Surface::Create(4, 1, FormatX8R8G8B8, TargetCaps);
    RasterState st;
    st.magFilter = TFILTER_LINEAR;
    // The four pixel centres fall at -0.25, 0.25, 0.75 and 1.25 measured from the first texel's
    // centre. The outer two clamp to pure black and white; the inner two give 0.25 * 255 = 64
    // (0x40) and 0.75 * 255 = 191 (0xBF).
    ASSERT_EQ(Draw(*t, Quad(0, 0, 4, 1), tex.get(), st), DD_OK);
    EXPECT_EQ(Get(*t, 0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(Get(*t, 1, 0) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(Get(*t, 2, 0) & 0xFFFFFF, 0xBFBFBFu);
    EXPECT_EQ(Get(*t, 3, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Point sampling of the same quad shows two texels each twice.
    st.magFilter = TFILTER_POINT;
    ASSERT_EQ(Draw(*t, Quad(0, 0, 4, 1), tex.get(), st), DD_OK);
    EXPECT_EQ(Get(*t, 1, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(Get(*t, 2, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Shrinking uses the minification filter.
    auto wide = Surface::Create(4, 1, FormatA8R8G8B8, TextureCaps);
    for (int x = 0; x < 4; ++x) Put(*wide, x, 0, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    auto small = Surface::Create(2, 1, FormatX8R8G8B8, TargetCaps);
    // Each pixel centre now falls midway between a black and a white texel, giving 0x80. The
    // magnification filter is still point sampling, which could give just 0 or 0xFF, so the result
    // proves which filter was used.
    st.minFilter = TFILTER_LINEAR;
    ASSERT_EQ(Draw(*small, Quad(0, 0, 2, 1), wide.get(), st), DD_OK);
    EXPECT_EQ(Get(*small, 0, 0) & 0xFF, 0x80u);
}

TEST(Rasterizer, A4R4G4B4TexturesWidenTheirChannels) {
    auto tex = Surface::Create(1, 1, FormatA4R4G4B4, TextureCaps);
    Put(*tex, 0, 0, 0xFF80);  // opaque, red 0xFF, green 0x88, blue 0
    auto t = Surface::Create(2, 2, FormatRGB565, TargetCaps);
    RasterState st;
    st.alphaBlend = true;
    st.srcBlend = BLEND_ONE;
    st.destBlend = BLEND_INVSRCALPHA;
    ASSERT_EQ(Draw(*t, Quad(0, 0, 2, 2), tex.get(), st), DD_OK);
    // Widening repeats the four bits: 8 becomes 0x88, which packs to green 34, whereas a bare
    // shift to 0x80 would give 32. Likewise red must reach 0xFF to fill its five bits.
    EXPECT_EQ(Get(*t, 0, 0), PackRGB565Pixel(0xFF8800));
}

TEST(Rasterizer, DrawsOnlyInsideTheClipAndSurvivesWildVertices) {
    auto t = Surface::Create(8, 8, FormatRGB565, TargetCaps);
    // The quad reaches far past the surface on each side, so the clip alone decides what is drawn.
    const auto q = Quad(-100, -100, 100, 100, 0, 0, 0, 0, 0x00FFFFFF);
    const TRect clip{2, 3, 5, 6};
    ASSERT_EQ(RasterizeTriangleFan(*t, clip, q.data(), 4, nullptr, {}), DD_OK);
    int covered = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 3 && y < 6;
            EXPECT_EQ(Get(*t, x, y) != 0, in);
            covered += in;
        }
    EXPECT_EQ(covered, 9);
    // Infinite, NaN and huge corners have no valid integer form, and converting them unchecked
    // would be undefined behaviour. Just the return value is tested; what gets drawn is left open.
    const auto wild = Quad(-1e30f, NAN, 1e30f, INFINITY, NAN, 0, INFINITY, 1, 0x00FFFFFF);
    EXPECT_EQ(Draw(*t, wild, nullptr), DD_OK);
    auto tex = Surface::Create(2, 2, FormatA8R8G8B8, TextureCaps);
    // Ordinary corners let pixels be drawn, so here the wild coordinates get as far as texture
    // sampling.
    EXPECT_EQ(Draw(*t, Quad(0, 0, 8, 8, -1e20f, NAN, 1e20f, 1), tex.get()), DD_OK);
}

TEST(Device3D, HoldsTexturesAndRecordsStatesThatChangeNoPixels) {
    DriverInfo driver = DefaultDisplayDrivers()[0];
    auto target = Surface::Create(4, 4, FormatRGB565, TargetCaps);
    Device3D device(driver.devices[0], target);
    auto tex = Surface::Create(1, 1, FormatA8R8G8B8, TextureCaps);
    Put(*tex, 0, 0, 0xFFFFFFFFu);
    // A weak pointer observes the texture without keeping it alive, so it reveals whether the
    // device holds a reference of its own.
    std::weak_ptr<Surface> watch = tex;
    ASSERT_EQ(device.SetTexture(0, tex), DD_OK);
    // Drops the test's own reference; from here on the device is what keeps the texture alive for
    // the draw below.
    tex.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(device.SetTexture(8, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device.SetRenderState(RS_DITHERENABLE, 1), DD_OK);
    EXPECT_EQ(device.SetRenderState(RS_SHADEMODE, SHADE_FLAT), DD_OK);
    EXPECT_EQ(device.BeginScene(), DD_OK);
    EXPECT_EQ(device.BeginScene(), D3DERR_SCENE_IN_SCENE);
    const auto q = Quad(0, 0, 2, 2);
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, q.data(), 4, 0), DD_OK);
    // The refused draw must leave the scene open, as the next EndScene is expected to succeed.
    EXPECT_EQ(device.DrawPrimitive(5, FVF_TLVERTEX, q.data(), 4, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(device.EndScene(), DD_OK);
    EXPECT_EQ(device.EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(Get(*target, 1, 1), 0xFFFFu);
    EXPECT_EQ(Get(*target, 2, 2), 0u);
    // Clearing the stage has to release the texture at once, not when the device is destroyed.
    device.SetTexture(0, nullptr);
    EXPECT_TRUE(watch.expired());
    // A locked target is refused.
    SurfaceDesc d;
    target->Lock(nullptr, d, LOCK_WAIT);
    // The scene has already ended here, yet the answer expected is the one about the locked
    // surface.
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, q.data(), 4, 0), DDERR_SURFACEBUSY);
    target->Unlock();
    Viewport vp{1, 1, 2, 2, 0, 1};
    EXPECT_EQ(device.SetViewport(vp), DD_OK);
    // The viewport starts at column 1, so a width of 4 would end at 5, past the 4-pixel target;
    // the earlier width of 2 ends at 3 and fits.
    vp.width = 4;
    EXPECT_EQ(device.SetViewport(vp), DDERR_INVALIDPARAMS);
}
