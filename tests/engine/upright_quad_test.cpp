/*
 * Checks that TUprightMappings gives the same texel mapping and filter through Find, which may
 * reuse an earlier answer, as through Work, which computes it. Two objects are reset with the same
 * target, viewport and centre; one is asked only through Find and the other only through Work, so
 * their answers stay independent. The frames come from Glow and must be in video memory before
 * either call, which takes their surface. TexelOffset is shared state, set before each pair of
 * calls and put back after the last.
 */
#include <gtest/gtest.h>

#include "common/headless_display.h"
#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "engine/sprite.h"
#include "engine/upright_quad.h"
#include "platform/display.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace SpriteFixtures;
using namespace Platform;

namespace {

// Alpha steps by 53 modulo 256, so neighbouring pixels differ; red is half of it and blue a third.
// Pixel 5 has alpha 265 % 256 = 9, which gives 0x09040003.
std::vector<uint32_t> Glow(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i) {
        const uint32_t a = uint32_t((i * 53) % 256);
        p[size_t(i)] = a << 24 | (a / 2) << 16 | (a / 3);
    }
    return p;
}

}  // namespace

// The remembered answer at every place is the one worked out there: frames of several sizes,
// scaled and not, at places all over and around the view, cut by clips and by viewports, at pixel
// centres and texel offsets that take one texel a pixel and some that do not, with the texel
// offset changed between one draw and the next.
TEST(UprightMappingsTest, RememberedAnswersAreTheWorkedOutOnes) {
    const float savedOffset = TexelOffset;
    for (int maxTexture : {0, 16}) {
        auto drivers = DefaultDisplayDrivers();
        // At a limit of 16 the 40 by 40 frame no longer fits one texture while the other two still
        // do; 0 keeps the drivers' own limits.
        if (maxTexture) drivers[0].devices[0].desc.maxTextureWidth = drivers[0].devices[0].desc.maxTextureHeight = maxTexture;
        TestSupport::HeadlessDisplay display(drivers);
        Surface& target = *display.Framework().GetBackBuffer();
        std::vector<std::unique_ptr<TSprite>> sprites;
        for (auto [w, h] : {std::pair{40, 40}, std::pair{13, 9}, std::pair{1, 1}}) {
            auto& s = *sprites.emplace_back(std::make_unique<TSprite>());
            Layout(s, 0, 0, 32, 0xFF, w, h, NoColorKey);
            AddFrame(s, Glow(w, h));
            s.MoveToSurface(false);
            ASSERT_TRUE(s.OnVideoMemory());
        }
        const TRect viewports[] = {{0, 0, 800, 600}, {13, 7, 611, 433}, {-20, -20, 900, 700}};
        const TRect clips[] = {{0, 0, 800, 600}, {5, 3, 37, 29}, {0, 0, 21, 600}, {607, 430, 800, 600}};
        // At -39 a 40 pixel frame keeps one column in view, at -41 none, and 799 leaves a single
        // column at the right.
        const int places[] = {-41, -39, -3, 0, 1, 6, 12, 33, 399, 590, 598, 606, 611, 795, 799};
        int mapped = 0, unmapped = 0;
        for (float centre : {0.5f, 0.0f, 0.25f, 0.1f, 1.5f}) {
            for (const TRect& viewport : viewports) {
                TUprightMappings remembered;
                remembered.Reset(target, viewport, centre);
                TUprightMappings fresh;
                fresh.Reset(target, viewport, centre);
                int turn = 0;
                for (const TRect& clip : clips)
                    for (int y : places)
                        for (int x : places)
                            for (auto& sprite : sprites) {
                                // The offset changes every seven turns while each place takes
                                // three, so the change also falls between frames at one place:
                                // turns 0 to 6 use 0.01, 7 to 13 use -0.51, and turn 28 starts
                                // again.
                                TexelOffset = std::array{0.01f, -0.51f, 0.5f, -0.01f}[size_t(turn++ / 7 % 4)];
                                const TSprite& s = *sprite;
                                const TRect visible = IntersectRect(clip, TRect{x, y, x + s.Width, y + s.Height});
                                if (visible.IsEmpty()) continue;
                                TexelMapping got{}, want{};
                                uint32_t gotFilter = 0, wantFilter = 0;
                                const bool found = remembered.Find(s, *s.Surfaces[0], x, y, visible, got, gotFilter);
                                const bool worked = fresh.Work(s, *s.Surfaces[0], x, y, visible, want, wantFilter);
                                const std::string where = "at " + std::to_string(x) + "," + std::to_string(y) +
                                                          " centre " + std::to_string(centre) + " offset " +
                                                          std::to_string(TexelOffset) + " frame " + std::to_string(s.Width);
                                ASSERT_EQ(found, worked) << where;
                                // The filter must agree even where there is no mapping; the
                                // mapping itself is compared only where one was found.
                                EXPECT_EQ(gotFilter, wantFilter) << where;
                                if (!worked) {
                                    ++unmapped;
                                    continue;
                                }
                                ++mapped;
                                ASSERT_EQ(got.pixels, want.pixels) << where;
                                ASSERT_EQ(got.column, want.column) << where;
                                ASSERT_EQ(got.row, want.row) << where;
                            }
            }
        }
        // Both answers come up, or the table shows nothing.
        EXPECT_GT(mapped, 0);
        EXPECT_GT(unmapped, 0);
    }
    TexelOffset = savedOffset;
}
