// The parchment windows' unroll and roll-up, step by step in game time, their sounds, the band
// that children clip to, and the rollers' frames.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "widgets/parchment.h"
#include "game_widgets_fixture.h"

using namespace Main;
using WidgetTest::PixelOf;

namespace {

// The band moves between twice the roller and the full length at two milliseconds a pixel.
// Unrolling 100 pixels with a roller of 20 gives 40 + 60 * 100 / 200 = 70 after 100 ms, and
// rolling up gives 40 + 60 * 150 / 200 = 85 after 50 ms. The time must be exceeded, not just
// reached: at 200 ms the band has its final size but the step is not finished, at 201 ms it is.
TEST(RollStep, BandGrowsAndShrinksLinearlyBetweenTheRollersAndTheLength) {
    struct Case {
        int32_t state, elapsed, length, roller;
        int32_t unrolled;
        bool finished;
    } cases[] = {
        {asUnrolling, 0, 100, 20, 40, false},   {asUnrolling, 100, 100, 20, 70, false},
        {asUnrolling, 200, 100, 20, 100, false}, {asUnrolling, 201, 100, 20, 100, true},
        {asRollingUp, 0, 100, 20, 100, false},   {asRollingUp, 50, 100, 20, 85, false},
        {asRollingUp, 200, 100, 20, 40, false},  {asRollingUp, 201, 100, 20, 40, true},
        {asUnrolling, 400, 400, 20, 220, false}, {asUnrolling, 801, 400, 20, 400, true},
        // A parchment of no length is done at once instead of dividing by zero.
        {asUnrolling, 0, 0, 0, 0, true},         {asRollingUp, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        TRollStep step = RollStep(c.state, c.elapsed, c.length, c.roller);
        EXPECT_EQ(step.unrolled, c.unrolled) << c.state << " at " << c.elapsed << " of " << c.length;
        EXPECT_EQ(step.finished, c.finished) << c.state << " at " << c.elapsed << " of " << c.length;
    }
}

class ParchmentTest : public ::testing::Test {
protected:
    // Declared ahead of the harness, so it is constructed first and destroyed last, and the
    // definitions are there for as long as the harness is.
    WidgetTest::Definitions defs;  // no parchment sprites: the default sizes
    ToolkitTest::Harness h;
};

TEST_F(ParchmentTest, DownwardWindowUnrollsTickByTickAndRollsUpBeforeItHides) {
    auto* w = new TVertScrollWindow(h.system.get(), 0);
    EXPECT_EQ(w->Width, 100);
    EXPECT_EQ(w->Height, 400);
    // A height of 100 instead of the default 400 cuts the animation to 200 ms, which the 22 ticks
    // below cover.
    w->SetSize(100, 100);
    w->SetPosition(50, 60);
    w->Show();
    EXPECT_EQ(defs.sounds, std::vector<int>({isScrollOpen}));
    std::vector<int> bands;
    // The first tick already shows 10 ms of movement: 40 + 60 * 10 / 200 = 43. Tick 20 reaches 100
    // at exactly 200 ms, and tick 21 passes it, which is what turns the window idle.
    for (int t = 0; t < 22; ++t) {
        h.Tick();
        bands.push_back(w->UnrolledLength);
    }
    // 10 ms a tick: 100 pixels open in 200 ms from a band of twice the roller.
    EXPECT_EQ(bands, std::vector<int>({43, 46, 49, 52, 55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 91, 94, 97,
                                        100, 100, 100}));
    EXPECT_EQ(w->AnimationState, asIdle);

    TRect band;
    w->GetVisibleRect(band);
    EXPECT_EQ(band, (TRect{50, 60, 150, 160}));

    w->Hide();
    EXPECT_EQ(defs.sounds, std::vector<int>({isScrollOpen, isScrollClose}));
    // Neither of these two calls may restart the clock or play a sound. The length of 70 after ten
    // ticks holds only if the time still counts from the first Hide.
    w->Hide();  // already rolling up
    w->Show();  // still visible: nothing
    EXPECT_EQ(defs.sounds.size(), 2u);
    // After 100 ms the band is 40 + 60 * 100 / 200 = 70 pixels, centred in the window: 60 + (100 -
    // 70) / 2 = 75 down to 145.
    for (int t = 0; t < 10; ++t) h.Tick();
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(w->UnrolledLength, 70);
    w->GetVisibleRect(band);
    EXPECT_EQ(band, (TRect{50, 75, 150, 145}));
    // That makes 21 ticks since Hide, or 210 ms, past the 200 the roll-up takes. The window hides
    // on this last tick and its band stays at two rollers.
    for (int t = 0; t < 11; ++t) h.Tick();
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->UnrolledLength, 40);
    EXPECT_EQ(h.system->Windows.IndexOf(w), 0);  // kept: not freed when rolled up
}

TEST_F(ParchmentTest, HidingWhileUnrollingJumpsToTheFullBandAndShrinks) {
    auto* w = new THorizScrollWindow(h.system.get(), 0);
    w->SetSize(200, 100);
    w->Show();
    for (int t = 0; t < 5; ++t) h.Tick();
    EXPECT_LT(w->UnrolledLength, 200);
    // After five ticks the band is only 40 + 160 * 50 / 400 = 60 wide. Hide drops that progress
    // and rolls up from the full 200, so one tick later the band is 196, wider than before the
    // call.
    w->Hide();
    h.Tick();
    EXPECT_EQ(w->UnrolledLength, (400 - 10) * 160 / 400 + 40);
    TRect band;
    w->GetVisibleRect(band);
    EXPECT_EQ(band.Width(), w->UnrolledLength);
    EXPECT_EQ(band.left, w->X + (200 - w->UnrolledLength) / 2);
}

TEST_F(ParchmentTest, SizeStaysBetweenTheRollersAndTheParchment) {
    auto* w = new THorizScrollWindow(h.system.get(), 0);
    w->Show();
    // The length is held between two rollers of 20 and the 400 of the default parchment, and the
    // other side stays at the parchment's 100 whatever is asked for. Each size is read after a
    // tick.
    w->SetSize(10, 30);
    h.Tick();
    EXPECT_EQ(w->Width, 40);
    EXPECT_EQ(w->Height, 100);
    w->SetSize(900, 100);
    h.Tick();
    EXPECT_EQ(w->Width, 400);
}

TEST_F(ParchmentTest, FreedWhenRolledUpLeavesTheWindowSystem) {
    for (bool vertical : {true, false}) {
        TScrollWindow* w = vertical ? static_cast<TScrollWindow*>(new TVertScrollWindow(h.system.get(), 0))
                                    : new THorizScrollWindow(h.system.get(), 0);
        w->FreeWhenRolledUp = true;
        w->Show();
        // At the default length of 400 the animation takes 800 ms and ends on tick 81, so a
        // hundred ticks complete it in either direction.
        h.Tick(100);
        w->Hide();
        h.Tick(100);
        // From here only the system is asked: w may no longer exist. The active window must be
        // reset too, or it would still point to the window that left.
        EXPECT_EQ(h.system->Windows.Count(), 0) << vertical;
        EXPECT_EQ(h.system->ActiveWindow, nullptr) << vertical;
    }
}

TEST_F(ParchmentTest, RollersTurnOneFramePerSevenPixelsInOppositeDirections) {
    const std::vector<uint16_t> colors = {0x1111, 0x2222, 0x3333, 0x4444};
    // The sprites are set before the window is built, since its length of 200 comes from the
    // parchment sprite and not from the default of 400.
    defs.SetInterfaceSprite(kVertParchmentSprite, WidgetTest::SolidSprite(100, 200, {0x7777}));
    defs.SetInterfaceSprite(kVertRollerSprite, WidgetTest::SolidSprite(120, 20, colors));
    TVertScrollWindow w(nullptr, 0);
    w.SetPosition(100, 50);
    struct Case {
        int unrolled;
        int top, bottom;  // frames of the two rollers
    } cases[] = {{200, 0, 3}, {186, 1, 2}, {172, 2, 1}, {144, 0, 3}, {130, 1, 2}};
    for (const Case& c : cases) {
        w.UnrolledLength = c.unrolled;
        const int a = (200 - c.unrolled) / 2;
        auto s = WidgetTest::FilledSurface(400, 400, 0);
        w.Draw(s.get(), w.GetScreenRect());
        // Rollers reach 10 pixels past the parchment on each side, centred on the band's edges.
        EXPECT_EQ(PixelOf(*s, 90, 50 + a - 10), colors[size_t(c.top)]) << c.unrolled;
        EXPECT_EQ(PixelOf(*s, 90, 50 + a + c.unrolled + 9), colors[size_t(c.bottom)]) << c.unrolled;
        // The parchment only inside the band.
        EXPECT_EQ(PixelOf(*s, 150, 50 + a + c.unrolled / 2), 0x7777) << c.unrolled;
        // With a at 7 or less this pixel lies above the parchment's own top and would be blank
        // anyway. At a = 14 it is row 53, inside the parchment, so only the clipping to the band
        // can leave it empty.
        if (a > 10) {
            EXPECT_EQ(PixelOf(*s, 150, 50 + a - 11), 0) << c.unrolled;
        }
    }

    // Sideways the left roller turns backwards and the right one forwards.
    defs.SetInterfaceSprite(kHorizParchmentSprite, WidgetTest::SolidSprite(200, 100, {0x7777}));
    defs.SetInterfaceSprite(kHorizRollerSprite, WidgetTest::SolidSprite(20, 120, colors));
    THorizScrollWindow side(nullptr, 0);
    side.SetPosition(100, 50);
    for (const Case& c : cases) {
        side.UnrolledLength = c.unrolled;
        const int a = (200 - c.unrolled) / 2;
        auto s = WidgetTest::FilledSurface(400, 400, 0);
        side.Draw(s.get(), side.GetScreenRect());
        // The expected frames swap sides compared with the upright window: the left roller takes
        // the bottom column and the right one the top column. Row 45 is above the window's top of
        // 50, where only the 120 pixel high roller reaches.
        EXPECT_EQ(PixelOf(*s, 100 + a - 10, 45), colors[size_t(c.bottom)]) << c.unrolled;
        EXPECT_EQ(PixelOf(*s, 100 + a + c.unrolled + 9, 45), colors[size_t(c.top)]) << c.unrolled;
    }
}

TEST_F(ParchmentTest, RollerWithoutAnimationFramesDrawsNothingAndTheParchmentStillShows) {
    // One frame that is only the base: nothing to turn through, and nothing to divide by.
    defs.SetInterfaceSprite(kVertParchmentSprite, WidgetTest::SolidSprite(100, 400, {0x7777}));
    defs.SetInterfaceSprite(kVertRollerSprite, WidgetTest::SolidSprite(120, 20, {0x5555}, 2));
    defs.SetInterfaceSprite(kHorizParchmentSprite, WidgetTest::SolidSprite(400, 100, {0x7777}));
    defs.SetInterfaceSprite(kHorizRollerSprite, WidgetTest::SolidSprite(20, 120, {0x5555}, 2));
    TVertScrollWindow vertical(nullptr, 0);
    THorizScrollWindow sideways(nullptr, 0);
    for (TScrollWindow* w : {static_cast<TScrollWindow*>(&vertical), static_cast<TScrollWindow*>(&sideways)}) {
        w->SetPosition(100, 100);
        w->UnrolledLength = 100;
        auto s = WidgetTest::FilledSurface(800, 600, 0);
        w->Draw(s.get(), w->GetScreenRect());
        TRect band;
        w->GetVisibleRect(band);
        // The two counts work together. The first finds the whole band covered by the parchment,
        // and the second finds no more painted pixels than the band has, so no roller was drawn
        // inside or outside it.
        EXPECT_EQ(WidgetTest::CountNot(*s, band, 0x7777), 0) << w->Width;
        EXPECT_EQ(WidgetTest::CountNot(*s, {0, 0, 800, 600}, 0), band.Width() * band.Height()) << w->Width;
    }
}

}  // namespace
