#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/headless_display.h"
#include "engine/gfx_encode.h"
#include "engine/sprite.h"
#include "definitions/global_data.h"
#include "support/small_world.h"
#include "world/background.h"
#include "world/decoration.h"
#include "world/fog.h"

using namespace GameData;
using Platform::TRect;
using WorldTest::MakeSprite;
using WorldTest::SmallWorld;

namespace {

constexpr uint16_t Key = 0xF81F;
const TRect View{0, 0, 800, 600};

// A drawing that remembers the rectangles it was asked to draw into: one per redrawn part. A part
// visits only the objects that reach it, so the probe's clear picture spans every view the tests
// take.
class Probe : public TDrawing {
public:
    explicit Probe(TScenario* scenario) : TDrawing(scenario) {
        static const std::unique_ptr<Gfx::TSprite> clear = MakeSprite(1400, 1000, [](int, int) { return Key; }, Key);
        Setup(clear.get(), 0, kDefaultDrawLayer, -200, -200);
    }
    std::vector<TRect> clips;
    void DrawOnSurface(Platform::Surface* target, int32_t viewLeft, const TRect& clip, int32_t viewTop) override {
        clips.push_back(clip);
        TDrawing::DrawOnSurface(target, viewLeft, clip, viewTop);
    }
};

uint16_t Pixel(Platform::Surface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAt(x, y), 2);
    return v;
}

void Fill(Platform::Surface& s, uint16_t value) {
    Platform::BltFx fx;
    fx.fillColor = value;
    s.Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
}

// r of a against r moved by (dx, dy) of b.
bool SamePixels(Platform::Surface& a, Platform::Surface& b, const TRect& r, int dx = 0, int dy = 0) {
    for (int y = r.top; y < r.bottom; ++y)
        if (std::memcmp(a.PixelAt(r.left, y), b.PixelAt(r.left + dx, y + dy), size_t(r.Width()) * 2) != 0) {
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(a, x, y) != Pixel(b, x + dx, y + dy)) {
                    ADD_FAILURE() << "first difference at " << x << "," << y << ": " << Pixel(a, x, y) << " against "
                                  << Pixel(b, x + dx, y + dy);
                    return false;
                }
        }
    return true;
}

// A world with a textured ground and a display to draw it on.
struct MapFixture {
    explicit MapFixture(int width = 32, int height = 24) : world(width, height) {
        TBackground& ground = *world.Scenario().Background;
        ground.TilesAcross = int16_t(width / 4);
        ground.TilesDown = int16_t(height / 4);
        for (int i = 0; i < ground.TilesAcross * ground.TilesDown; ++i)
            ground.Tiles.push_back(
                MakeSprite(160, 160, [i](int x, int y) { return uint16_t(0x2000 + i * 97 + (x / 8) * 33 + (y / 8) * 257); })
                    .release());
    }
    Platform::SurfacePtr NewSurface() {
        return display.Framework().CreateOffscreenSurface(800, 600, Platform::SCAPS_3DDEVICE);
    }
    TDrawing* AddDrawing(Gfx::TSprite* sprite, int x, int y, int16_t layer = 10) {
        auto* d = new TDrawing(&world.Scenario());
        d->Setup(sprite, 0, layer, int16_t(y), int16_t(x));
        world.Scenario().Objects.Add(d);
        return d;
    }
    // Brings the kept surface up to date without force, as the map window does, and checks that
    // the window gets from it (through the one copy helper) what a picture drawn anew shows.
    ::testing::AssertionResult KeptMatchesPicture(int32_t x, int32_t y, uint32_t layers = kDrawAll,
                                                  const TRect& clip = View, const TRect& to = View) {
        TScenario& s = world.Scenario();
        if (!kept) {
            kept = NewSurface();
            window = NewSurface();
            picture = NewSurface();
        }
        s.Draw(kept.get(), x, false, layers, clip, y);
        Fill(*window, 0x1234);
        s.CopyKeptView(window.get(), to, kept.get(), clip);
        s.DrawPicture(picture.get(), x, layers, clip, y);
        if (SamePixels(*picture, *window, clip, to.left - clip.left, to.top - clip.top))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window differs from the picture at " << x << "," << y;
    }
    TestSupport::HeadlessDisplay display;
    SmallWorld world;
    Platform::SurfacePtr kept, window, picture;
};

}  // namespace

TEST(MapView, CameraClampsAndScrollsSmoothly) {
    SmallWorld world(20, 20);
    TScenario& s = world.Scenario();
    struct Case {
        int32_t x, y, expectX, expectY;
    };
    // 20 columns: up to 230 pixels past the map's right edge; 20 rows: 800 - 600 = 200.
    for (Case c : {Case{500, 500, 230, 200}, Case{-5, -5, 0, 0}, Case{100, 50, 100, 50}, Case{230, 199, 230, 199}}) {
        s.JumpTo(c.x, c.y);
        EXPECT_EQ(s.ScrollX, c.expectX) << c.x;
        EXPECT_EQ(s.ScrollY, c.expectY) << c.y;
        EXPECT_EQ(s.ScrollTargetX, c.expectX);
    }
    s.JumpTo(0, 0);
    s.ScrollTo(100, 10, 3);
    std::vector<int32_t> xs;
    for (int i = 0; i < 4; ++i) {
        s.StepScroll();
        xs.push_back(s.ScrollX);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{33, 66, 100, 100}));
    EXPECT_EQ(s.ScrollY, 10);
    EXPECT_EQ(s.ScrollStepsLeft, 0);
    s.ScrollTo(40, 40, 0);  // no steps: at once
    EXPECT_EQ(s.ScrollX, 40);
}

// A blended fog tile of premultiplied 32-bit pixels, moved to video memory as the game's are.
std::unique_ptr<Gfx::TSprite> FogTile(int seed) {
    auto sprite = std::make_unique<Gfx::TSprite>(0);
    sprite->EncodingWord = Gfx::encRaw;
    sprite->FormatWord = uint16_t(Gfx::blendPremultiplied << 8 | 32);
    sprite->Width = sprite->Height = 40;
    std::vector<uint32_t> pixels(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // As edges are: solid towards one side (nearly solid just before the soft part), soft,
            // then clear; or soft all over between clear and solid bands. The colour is
            // multiplied by alpha.
            const int side = seed % 4 == 0 ? y : seed % 4 == 1 ? 39 - y : seed % 4 == 2 ? x : -1;
            const int depth = 6 + seed % 5;
            uint32_t alpha;
            if (side >= 0)
                alpha = side < depth ? 255 : side < depth + 4 ? 200 : side > 30 ? 0 : uint32_t((x * 5 + y * 3 + seed) % 256);
            else
                alpha = (x + seed * 7) % 40 < 10 ? 0 : (y + seed) % 40 < 8 ? 255 : uint32_t((x * 5 + y * 3 + seed) % 256);
            const uint32_t grey = alpha * uint32_t(40 + seed * 20) / 255;
            pixels[size_t(y * 40 + x)] = alpha << 24 | grey << 16 | grey << 8 | grey / 2;
        }
    sprite->Frames.push_back(Gfx::EncodeFrame(*sprite, reinterpret_cast<const uint8_t*>(pixels.data())));
    sprite->MoveToSurface(false);
    return sprite;
}

// After any run of scrolls and changes, the window gets from the kept surface what a fresh
// picture of the same state shows: the ring, the exposed bands and the dirty rectangles together
// miss nothing, also when the view drifts round the ring many times across both seams, within a
// clip rectangle that is not at the surface's corner, and with the fog kept, also when it changes.
TEST(MapView, PartialRedrawsGiveTheFullPicture) {
    struct Case {
        uint32_t layers;
        TRect clip, to;
    };
    for (const Case& c : {Case{kDrawAll, View, View}, Case{kDrawAll | kDrawFog, View, View},
                          Case{kDrawAll | kDrawFog, TRect{13, 7, 733, 547}, TRect{50, 41, 770, 581}}}) {
        SCOPED_TRACE(c.layers);
        SCOPED_TRACE(c.clip.left);
        MapFixture f;
        TScenario& s = f.world.Scenario();
        std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
        for (int i = 0; i < 6; ++i)
            sprites.push_back(MakeSprite(
                24 + i * 13, 20 + i * 11,
                [i](int x, int y) { return (x + y + i) % 7 == 0 ? Key : uint16_t(0x8000 + i * 1111 + x * 3 + y * 5); }, Key,
                2));
        uint32_t seed = 7;
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % n);
        };
        std::vector<TDrawing*> drawings;
        for (int i = 0; i < 30; ++i)
            drawings.push_back(f.AddDrawing(sprites[size_t(i % 6)].get(), next(1280), next(960), int16_t(5 + 5 * (i % 2))));

        // The fog's tiles: blended ones, a solid black amid cells never seen, none amid explored ones.
        WorldTest::StandInDefinitions definitions;
        std::vector<std::unique_ptr<Gfx::TSprite>> tiles;
        for (int i = 0; i < 5; ++i) tiles.push_back(FogTile(i));
        auto black = MakeSprite(40, 40, [](int, int) { return uint16_t(0); });
        for (int position = 10; position < 10 + 1024; ++position)
            definitions.Get().InterfaceSprites[position] = tiles[size_t(position % 5)].get();
        definitions.Get().InterfaceSprites[522] = black.get();
        definitions.Get().InterfaceSprites[1033] = nullptr;
        TFog& fog = *f.world.Player(1).Fog;
        for (uint8_t& cell : fog.Cells) cell = uint8_t(next(3));
        s.ViewingPlayer = &f.world.Player(1);

        int32_t x = 100, y = 80, driftX = 23, driftY = -17;
        int seamsX = 0, seamsY = 0;
        ASSERT_TRUE(f.KeptMatchesPicture(x, y, c.layers, c.clip, c.to));
        for (int step = 0; step < 250; ++step) {
            switch (next(6)) {
                case 0:  // scroll, sometimes by a whole view or more
                    x = std::clamp(x + next(1100) - 550, -100, 900);
                    y = std::clamp(y + next(800) - 400, -100, 600);
                    break;
                case 1: {  // an object walks
                    TDrawing* d = drawings[size_t(next(30))];
                    d->X = int16_t(d->X + next(81) - 40);
                    d->Y = int16_t(d->Y + next(81) - 40);
                    break;
                }
                case 2:  // an object animates
                    drawings[size_t(next(30))]->Frame ^= 1;
                    break;
                case 3: {  // sight moves: a few cells change
                    const int col = next(32), r = next(24);
                    for (int k = 0; k < 1 + next(6); ++k)
                        fog.Cells[size_t(std::min(23, r + k / 3) * 32 + std::min(31, col + k % 3))] = uint8_t(next(3));
                    break;
                }
                case 4:  // a small scroll and a change at once
                    x += next(41) - 20;
                    y += next(21) - 10;
                    drawings[size_t(next(30))]->Sprite = sprites[size_t(next(6))].get();
                    if (next(2)) fog.Cells[size_t(next(32 * 24))] = uint8_t(next(3));
                    break;
                default:  // the view drifts on, turning back at the map's ends
                    if (x + driftX < -100 || x + driftX > 900) driftX = -driftX;
                    if (y + driftY < -100 || y + driftY > 600) driftY = -driftY;
                    x += driftX;
                    y += driftY;
                    break;
            }
            const int32_t originX = s.KeptOriginX + x - s.LastScrollX, originY = s.KeptOriginY + y - s.LastScrollY;
            ASSERT_TRUE(f.KeptMatchesPicture(x, y, c.layers, c.clip, c.to)) << "step " << step;
            // A partial draw that carried the corner past an edge of the ring.
            if (s.KeptOriginX != 0 && (originX < 0 || originX >= c.clip.Width())) ++seamsX;
            if (s.KeptOriginY != 0 && (originY < 0 || originY >= c.clip.Height())) ++seamsY;
        }
        EXPECT_GE(seamsX, 3);
        EXPECT_GE(seamsY, 3);
    }
}

// Only the objects near the view are asked how they look; one that changed away from it must
// still come out right wherever it shows again, and one that left must be wiped.
TEST(MapView, ObjectsAwayFromTheViewComeBackRight) {
    auto small = MakeSprite(30, 30, [](int x, int y) { return uint16_t(0x4000 + x * 7 + y * 131); }, Gfx::NoColorKey, 2);
    // Its hot spot far in: grown, it reaches out towards the view from where it stands.
    auto large = MakeSprite(300, 260, [](int x, int y) { return uint16_t(0xC000 + x * 3 + y * 61); }, Gfx::NoColorKey, 2);
    large->HotX = 250;
    large->HotY = 100;
    struct Step {
        int32_t viewX, viewY;
        std::function<void(TDrawing&)> change;  // before the draw; may be empty
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    auto moveTo = [](int16_t px, int16_t py) { return [px, py](TDrawing& d) { d.X = px, d.Y = py; }; };
    // Placed before any draw: taking its place is the only write of the step.
    TDrawing offMap(nullptr);
    offMap.X = 420;
    offMap.Y = 250;
    const std::vector<Case> cases = {
        // Grows from just beyond the view into it, then the view creeps up on it.
        {"grows into the view, then scrolls in",
         {{0, 0, [&](TDrawing& d) { d.Sprite = large.get(); }},
          {40, 0, {}}, {120, 0, {}}, {200, 0, {}}, {260, 0, {}}, {300, 10, {}}}},
        // Jumps from far away into the middle of a still view, and back out again.
        {"jumps in and out", {{0, 0, moveTo(400, 300)}, {0, 0, {}}, {0, 0, moveTo(1200, 300)}, {0, 0, {}}}},
        // Walks out of view while the view scrolls: what it leaves behind is wiped.
        {"walks out", {{0, 0, moveTo(790, 300)}, {8, 0, moveTo(830, 300)}, {16, 0, moveTo(860, 300)}}},
        // Drawn in view, the view leaves it, it moves away and comes back to the very place and
        // look it was last drawn with, now within the kept part of the view.
        {"returns to its last drawn state",
         {{0, 0, moveTo(400, 300)}, {500, 0, {}}, {500, 0, moveTo(1500, 300)}, {300, 0, {}},
          {300, 0, moveTo(400, 300)}, {300, 0, {}}}},
        // Animates off view: the band draws the frame it has now.
        {"animates off view", {{0, 0, [](TDrawing& d) { d.Frame = 1; }}, {200, 0, {}}, {260, 0, {}}}},
        // Far beyond anything that could reach the view, so not asked while the view creeps on;
        // then it jumps in, or walks in.
        {"jumps in from far away", {{0, 0, moveTo(6000, 300)}, {4, 0, {}}, {8, 0, moveTo(400, 300)}, {12, 0, {}}}},
        {"walks in from far away",
         {{0, 0, moveTo(3000, 300)}, {4, 0, moveTo(2200, 300)}, {8, 0, moveTo(1500, 300)},
          {12, 0, moveTo(1100, 300)}, {16, 0, moveTo(790, 300)}, {20, 0, moveTo(700, 300)}}},
        // Takes, from far away, the place of an object not on the map (a copy of coordinates).
        {"takes another's place from far away",
         {{0, 0, moveTo(6000, 300)}, {4, 0, {}}, {8, 0, [&](TDrawing& d) {
              d.X = offMap.X;
              d.Y = offMap.Y;
          }},
          {12, 0, {}}}},
        // Grows while far away, then comes near enough to reach in.
        {"grows far away, then comes near",
         {{0, 0, moveTo(6000, 300)}, {4, 0, [&](TDrawing& d) { d.Sprite = large.get(); }},
          {8, 0, moveTo(1000, 300)}, {12, 0, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFixture f;
        TDrawing* mover = f.AddDrawing(small.get(), 1000, 300);
        f.AddDrawing(small.get(), 380, 290);  // something for it to pass over
        ASSERT_TRUE(f.KeptMatchesPicture(0, 0));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i].change) c.steps[i].change(*mover);
            ASSERT_TRUE(f.KeptMatchesPicture(c.steps[i].viewX, c.steps[i].viewY)) << "step " << i;
        }
    }
}

// An object whose sprite reaches far from where it stands widens what counts as near: added far
// off while the view scrolls, it still reaches in, also after it left and came back.
TEST(MapView, AFarReachingObjectAddedAwayFromTheViewStillShows) {
    auto small = MakeSprite(30, 30, [](int x, int y) { return uint16_t(0x4000 + x * 7 + y * 131); }, Gfx::NoColorKey);
    auto wide = MakeSprite(1500, 40, [](int x, int y) { return uint16_t(0x9000 + x * 5 + y * 77); }, Gfx::NoColorKey);
    wide->HotX = 1450;  // stands at its right end: reaches 1450 pixels to the left
    MapFixture f;
    f.AddDrawing(small.get(), 300, 200);
    ASSERT_TRUE(f.KeptMatchesPicture(0, 0));
    ASSERT_TRUE(f.KeptMatchesPicture(4, 0));
    TDrawing* reaching = f.AddDrawing(wide.get(), 2100, 400);
    const int32_t views[] = {8, 12, 16};
    for (int32_t x : views) ASSERT_TRUE(f.KeptMatchesPicture(x, 0)) << x;
    EXPECT_NE(reaching->DrawnSerial, 0u);
    reaching->X = 9000;
    ASSERT_TRUE(f.KeptMatchesPicture(20, 0));
    reaching->X = 2100;
    for (int32_t x : {24, 28}) ASSERT_TRUE(f.KeptMatchesPicture(x, 0)) << x;
    // One goes as another comes: the count stays, but the list has changed.
    TScenario& s = f.world.Scenario();
    s.DeleteObject(reaching, false);
    ASSERT_TRUE(f.KeptMatchesPicture(32, 0));
    ASSERT_TRUE(f.KeptMatchesPicture(36, 0));
    // It reaches farther than anything seen before: asked only because the list changed.
    auto wider = MakeSprite(3200, 40, [](int x, int y) { return uint16_t(0x6000 + x * 3 + y * 77); }, Gfx::NoColorKey);
    wider->HotX = 3150;
    const int count = s.Objects.Count();
    s.DeleteObject(s.Objects[0], false);
    f.AddDrawing(wider.get(), 3700, 420);
    ASSERT_EQ(s.Objects.Count(), count);
    for (int32_t x : {40, 44}) ASSERT_TRUE(f.KeptMatchesPicture(x, 0)) << x;
}

// Groups draw their overlays in draw order, whatever came, went or moved in the list since the
// last time; other objects draw none.
TEST(MapView, SelectionOverlaysFollowTheListOfObjects) {
    struct OverlayProbe : TGroup {
        OverlayProbe(TScenario* s, std::vector<OverlayProbe*>* log) : TGroup(s), log(log) {}
        void DrawOverlayOnSurface(Platform::Surface*, int32_t, const TRect&, int32_t) override { log->push_back(this); }
        std::vector<OverlayProbe*>* log;
    };
    MapFixture f;
    TScenario& s = f.world.Scenario();
    auto surface = f.NewSurface();
    std::vector<OverlayProbe*> drawn;
    auto add = [&](int x, int y) {
        auto* group = new OverlayProbe(&s, &drawn);
        group->X = int16_t(x);
        group->Y = int16_t(y);
        s.AddObject(group);
        return group;
    };
    auto overlays = [&] {
        drawn.clear();
        s.DrawSelectionOverlays(surface.get(), 0, View, 0);
        return drawn;
    };
    auto small = MakeSprite(30, 30, [](int, int) { return uint16_t(0x4000); });
    f.AddDrawing(small.get(), 100, 100);
    OverlayProbe* a = add(300, 300);
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{a}));
    OverlayProbe* b = add(200, 100);  // above a: drawn before it
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{b, a}));
    s.MoveObject(s.Objects.IndexOf(b), 200, 500);  // now below a
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{a, b}));
    s.DeleteObject(a, false);
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{b}));
    // Taken out and put back at the end: the count is as it was.
    s.Objects.Extract(s.Objects.IndexOf(b));
    OverlayProbe* c = add(100, 50);
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{c}));
    s.Objects.Add(b);
    EXPECT_EQ(overlays(), (std::vector<OverlayProbe*>{c, b}));
}

TEST(MapView, WhatIsRedrawnAndHow) {
    MapFixture f;
    TScenario& s = f.world.Scenario();
    auto block = MakeSprite(40, 40, [](int, int) { return uint16_t(0x7BEF); }, Gfx::NoColorKey, 2);
    auto* probe = new Probe(&s);
    s.Objects.Add(probe);
    TDrawing* a = f.AddDrawing(block.get(), 100, 100);
    TDrawing* b = f.AddDrawing(block.get(), 120, 100);  // half over a
    TDrawing* c = f.AddDrawing(block.get(), 600, 400);  // far away
    auto surface = f.NewSurface();
    s.Draw(surface.get(), 0, true, kDrawAll, View, 0);
    EXPECT_EQ(probe->clips, (std::vector<TRect>{View}));

    // Two changes overlapping by half are drawn as one rectangle; a third far away on its own.
    probe->clips.clear();
    a->Frame = 1;
    b->Frame = 1;
    s.Draw(surface.get(), 0, false, kDrawAll, View, 0);
    EXPECT_EQ(probe->clips, (std::vector<TRect>{{100, 100, 160, 140}}));
    probe->clips.clear();
    a->Frame = 0;
    c->Frame = 1;
    s.Draw(surface.get(), 0, false, kDrawAll, View, 0);
    EXPECT_EQ(probe->clips, (std::vector<TRect>{{100, 100, 140, 140}, {600, 400, 640, 440}}));

    // Nothing changed: nothing drawn. A small scroll: the two bands only.
    probe->clips.clear();
    s.Draw(surface.get(), 0, false, kDrawAll, View, 0);
    EXPECT_TRUE(probe->clips.empty());
    s.Draw(surface.get(), 30, false, kDrawAll, View, -20);
    // The kept surface is a ring: the view's corner moved to (30, 580) on it, the new rows (the
    // view's top 20) lie at its bottom in two pieces, the new columns (the view's right 30) at its
    // left.
    EXPECT_EQ(probe->clips, (std::vector<TRect>{{30, 580, 800, 600}, {0, 580, 30, 600}, {0, 0, 30, 580}}));

    // A scroll by the view's width, a forced draw, other layers or another clip: all anew.
    for (int k = 0; k < 4; ++k) {
        probe->clips.clear();
        const TRect clip = k == 3 ? TRect{0, 0, 570, 600} : View;
        s.Draw(surface.get(), k == 0 ? 830 : 30, k == 1, k == 2 ? kDrawObjects : kDrawAll, clip, -20);
        EXPECT_EQ(probe->clips, (std::vector<TRect>{clip})) << k;
    }
    // A day or a removal asks for a full drawing through the last draw flags.
    probe->clips.clear();
    s.LastDrawFlags = 0;
    s.Draw(surface.get(), 30, false, kDrawAll, TRect{0, 0, 570, 600}, -20);
    EXPECT_EQ(probe->clips, (std::vector<TRect>{{0, 0, 570, 600}}));
}

TEST(MapView, PastAThousandRectanglesTheViewIsDrawnWhole) {
    MapFixture f;
    TScenario& s = f.world.Scenario();
    auto dot = MakeSprite(2, 2, [](int, int) { return uint16_t(0xFFFF); }, Gfx::NoColorKey, 2);
    auto* probe = new Probe(&s);
    s.Objects.Add(probe);
    std::vector<TDrawing*> dots;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40; ++c) dots.push_back(f.AddDrawing(dot.get(), c * 20, r * 20));
    auto surface = f.NewSurface();
    s.Draw(surface.get(), 0, true, kDrawAll, View, 0);
    probe->clips.clear();
    for (TDrawing* d : dots) d->Frame = 1;
    s.Draw(surface.get(), 0, false, kDrawAll, View, 0);
    EXPECT_EQ(probe->clips, (std::vector<TRect>{View}));
    EXPECT_EQ(Pixel(*surface, 780, 580), uint16_t(0xFFFF + 0x0841));  // the second frame
}

TEST(MapView, WeatherTilesAndTheOverlayPicture) {
    MapFixture f;
    TScenario& s = f.world.Scenario();
    WorldTest::StandInDefinitions definitions;
    auto mist = MakeSprite(16, 16, [](int, int) { return uint16_t(0x39E7); });
    mist->MoveToSurface(false);
    definitions.Get().InterfaceSprites[1141] = mist.get();
    auto target = f.NewSurface();

    // No weather surface (released): nothing at all.
    s.ReleaseSurfaces();
    s.WeatherKind = kWeatherOverlay;
    Fill(*target, 0x1111);
    s.DrawWeather(target.get(), 0, TRect{100, 100, 300, 200}, 0);
    EXPECT_EQ(Pixel(*target, 150, 150), 0x1111);

    s.CreateSurfaces();
    ASSERT_TRUE(s.WeatherSurface);
    // Overlay without particles: the picture over the clip rectangle, and no tile copied.
    Fill(*s.WeatherSurface, 0x4444);
    s.DrawWeather(target.get(), 0, TRect{100, 100, 300, 200}, 0);
    EXPECT_EQ(Pixel(*target, 150, 150), 0x39E7);
    EXPECT_EQ(Pixel(*target, 299, 199), 0x39E7);
    EXPECT_EQ(Pixel(*target, 300, 150), 0x1111);
    EXPECT_EQ(Pixel(*target, 50, 50), 0x1111);

    // One falling drop: its six pixels repeat every 256 pixels, fixed to the map.
    s.WeatherKind = kWeatherRain;
    TRainDrop& drop = *s.RainDrops[0];
    drop.State = kParticleFalling;
    drop.DrawX = 10;
    drop.DrawY = 50;
    drop.Color = 0xFFFF;
    s.RainActive = 1;
    Fill(*target, 0x1111);
    s.DrawWeather(target.get(), 300, View, 0);  // 300 mod 256 = 44: the tile starts at -44
    for (int x : {222, 478, 734}) {
        EXPECT_EQ(Pixel(*target, x, 50), 0xFFFF) << x;
        EXPECT_EQ(Pixel(*target, x, 306), 0xFFFF) << x;
        EXPECT_EQ(Pixel(*target, x + 1, 50 - 3), 0xFFFF) << x;
    }
    EXPECT_EQ(Pixel(*target, 223, 50), 0x1111);  // black is the clear part of the tile
    s.ReleaseSurfaces();
    EXPECT_FALSE(s.WeatherSurface);
}

// The fog leaves out what would not show (clear parts of its tiles, the shade under solid black)
// and fills runs of solid black at once: the view gets exactly the pixels of every cell's shade
// and black drawn whole, one after the other.
TEST(MapView, TheFogDrawsWhatItsTilesWouldDraw) {
    MapFixture f;
    TScenario& s = f.world.Scenario();
    WorldTest::StandInDefinitions definitions;
    std::vector<std::unique_ptr<Gfx::TSprite>> tiles;
    for (int i = 0; i < 7; ++i) tiles.push_back(FogTile(i));
    auto black = MakeSprite(40, 40, [](int, int) { return uint16_t(0); });
    auto dark = MakeSprite(40, 40, [](int, int) { return uint16_t(0x0841); });
    auto half = MakeSprite(40, 40, [](int x, int) { return x < 20 ? uint16_t(0x2104) : Key; }, Key);
    for (int position = 10; position < 10 + 1024; ++position) {
        Gfx::TSprite* const choices[] = {tiles[size_t(position % 7)].get(), dark.get(), half.get(), nullptr};
        definitions.Get().InterfaceSprites[position] = position % 11 < 8 ? choices[0] : choices[position % 4];
    }
    // Solid black amid cells never seen, solid dark where one corner was seen: runs of two colours.
    definitions.Get().InterfaceSprites[522] = black.get();
    for (int corner : {0x001, 0x004, 0x040, 0x100}) definitions.Get().InterfaceSprites[522 + corner] = dark.get();
    definitions.Get().InterfaceSprites[1033] = nullptr;
    s.ViewingPlayer = &f.world.Player(1);
    TFog& fog = *f.world.Player(1).Fog;
    uint32_t seed = 3;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % n);
    };
    Platform::SurfacePtr window = f.display.Framework().GetBackBuffer();
    auto shortcut = f.NewSurface();
    for (int trial = 0; trial < 12; ++trial) {
        // Patches of each state, so that solid runs, edges and open ground all occur, and a few
        // cells seen alone amid the unseen.
        const int w = 3 + trial % 4, h = 3 + trial % 3;
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 32; ++c) fog.Cells[size_t(r * 32 + c)] = uint8_t((c / w + r / h) % 3);
        for (int k = 0; k < 12; ++k) fog.Cells[size_t(next(32 * 24))] = uint8_t(next(3));
        const int32_t x = next(500) - 20, y = next(400) - 20;
        const TRect clip = trial % 3 ? View : TRect{next(50), next(50), 700 + next(100), 500 + next(100)};
        auto background = [&] {
            for (int py = 0; py < 600; ++py)
                for (int px = 0; px < 800; ++px) {
                    const uint16_t v = uint16_t(px * 37 + py * 91 + trial);
                    std::memcpy(window->PixelAt(px, py), &v, 2);
                }
        };
        background();
        s.DrawFog(window.get(), x, clip, y);
        shortcut->Blt(nullptr, window.get(), nullptr, Platform::BLT_WAIT, nullptr);
        background();
        for (int32_t r = std::max(0, y / 40); r <= std::min(23, (y + clip.Height() - 1) / 40); ++r)
            for (int32_t c = std::max(0, x / 40); c <= std::min(31, (x + clip.Width() - 1) / 40); ++c) {
                Gfx::TSprite *shade = nullptr, *cover = nullptr;
                fog.EdgeTiles(c, r, shade, cover);
                const int32_t left = c * 40 - x + clip.left, top = r * 40 - y + clip.top;
                if (shade) shade->Draw(window.get(), 0, left, top, &clip);
                if (cover) cover->Draw(window.get(), 0, left, top, &clip);
            }
        ASSERT_TRUE(SamePixels(*shortcut, *window, View)) << "trial " << trial;
    }
}

TEST(MapView, FogEdgesOfTheViewingPlayer) {
    MapFixture f(8, 8);
    TScenario& s = f.world.Scenario();
    WorldTest::StandInDefinitions definitions;
    // Each tile a flat colour naming its position.
    std::vector<std::unique_ptr<Gfx::TSprite>> tiles;
    for (int position : {10, 10 + 0x1B0, 522, 10 + 0x3B0})
        definitions.Get().InterfaceSprites[position] =
            tiles.emplace_back(MakeSprite(40, 40, [position](int x, int) { return uint16_t(x < 20 ? position : Key); }, Key))
                .get();
    TFog& fog = *f.world.Player(1).Fog;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) fog.Cells[size_t(r * 8 + c)] = r < 4 && c < 4 ? kFogVisible : kFogUnexplored;
    auto target = f.NewSurface();
    Fill(*target, 0x1111);
    s.DrawFog(target.get(), 40, TRect{0, 0, 200, 200}, 40);  // nothing without a viewing player
    EXPECT_EQ(Pixel(*target, 5, 5), 0x1111);
    s.ViewingPlayer = &f.world.Player(1);
    s.DrawFog(target.get(), 40, TRect{0, 0, 200, 200}, 40);
    // Cell (1, 1) sits at (0, 0); it and its neighbours are clear: no tile there.
    EXPECT_EQ(Pixel(*target, 5, 5), 0x1111);
    // Cell (5, 5), deep in the unexplored part: the shade of nothing seen and the black.
    EXPECT_EQ(Pixel(*target, 4 * 40 + 5, 4 * 40 + 5), 522);
    EXPECT_EQ(Pixel(*target, 4 * 40 + 25, 4 * 40 + 5), 0x1111);  // the tiles' clear halves
    EXPECT_EQ(Pixel(*target, 199, 199), 0x1111);
    EXPECT_EQ(Pixel(*target, 200, 5), 0x1111);  // clipped
}
