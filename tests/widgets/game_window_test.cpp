// The game's layer over the toolkit: tooltip placement, labels and answer lines clipped by
// their owner's rectangle, and the answer line's colours.
#include <gtest/gtest.h>

#include <string>

#include "widgets/game_choice.h"
#include "widgets/game_label.h"
#include "widgets/game_tooltip.h"
#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"
#include "game_widgets_fixture.h"

using namespace Main;
using WidgetTest::CountNot;
using WidgetTest::PixelOf;

namespace {

constexpr uint16_t kPaper = 0x1234;

TEST(GameTooltip, PlacedBelowThePointerAndKeptOnTheScreen) {
    WidgetTest::Definitions defs;  // font 3: 5 pixels a character, 16-pixel lines
    struct Case {
        int mouseX, mouseY;
        int chars;
        int tipX, tipY;
    } cases[] = {
        {100, 100, 10, 100, 140},  // 40 below the pointer
        {700, 100, 40, 597, 140},  // 200 wide: pulled left to 800 - 200 - 3
        {100, 580, 10, 100, 561},  // no room below: above the pointer, 580 - 16 - 3
        {0, 0, 4, 3, 40},          // its background (3 pixels left of the text) stays on the screen
        {790, 590, 40, 597, 571},
    };
    for (const Case& c : cases) {
        TGameTooltip tip;
        tip.SetText(std::string(size_t(c.chars), 'x'));
        tip.SetPosition(c.mouseX, c.mouseY);
        tip.SetVisible(true);
        EXPECT_EQ(tip.TipX, c.tipX) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(tip.TipY, c.tipY) << c.mouseX << "," << c.mouseY;
    }
}

TEST(GameTooltip, HiddenTipDoesNotFollowAndDrawsNothing) {
    WidgetTest::Definitions defs;
    TGameTooltip tip;
    tip.SetText("hint");
    tip.SetPosition(300, 300);
    EXPECT_EQ(tip.TipX, 0);
    EXPECT_FALSE(tip.IsVisible());
    auto s = WidgetTest::FilledSurface(800, 600, kPaper);
    tip.Draw(s.get());
    EXPECT_EQ(CountNot(*s, {0, 0, 800, 600}, kPaper), 0);
    tip.SetVisible(true);
    EXPECT_EQ(tip.TipY, 340);
    tip.Draw(s.get());
    // White text (font ink 0 plus 0xFFFF).
    EXPECT_GT(CountNot(*s, {300, 340, 320, 356}, kPaper), 0);
}

TEST(GameLabel, WithoutAFontOnlyItsHooksRun) {
    WidgetTest::Definitions defs;
    TGameLabel label(nullptr, nullptr);
    int clips = 0, draws = 0;
    label.SetClipHandler([&](TRect&) { ++clips; });
    label.OnDraw = [&](Platform::Surface*, const TRect&) { ++draws; };
    label.SetText("text");
    auto s = WidgetTest::FilledSurface(100, 50, kPaper);
    label.Draw(s.get(), label.GetScreenRect());
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(CountNot(*s, {0, 0, 100, 50}, kPaper), 0);
}

TEST(GameLabel, DrawsOnlyInsideTheProvidedRectangle) {
    WidgetTest::Definitions defs;  // font 4: 6 pixels a character, 12-pixel lines
    TGameLabel label(nullptr, nullptr);
    label.SetBounds({10, 10, 70, 50});
    label.SetFont(&defs.Font(4));
    label.SetText("aaaa aaaa aaaa");
    label.SetClipHandler([](TRect& clip) { clip = {10, 10, 40, 50}; });
    auto s = WidgetTest::FilledSurface(100, 50, kPaper);
    label.Draw(s.get(), label.GetScreenRect());
    EXPECT_EQ(CountNot(*s, {10, 10, 40, 22}, kPaper), 30 * 12);  // ink fills the cells: black
    EXPECT_EQ(PixelOf(*s, 10, 10), 0);
    EXPECT_EQ(CountNot(*s, {40, 0, 100, 50}, kPaper), 0);
    EXPECT_EQ(CountNot(*s, {0, 22, 100, 50}, kPaper), 0);  // one line: no wrapping

    // Wrapped to its 60 pixels: the second word goes to the second line.
    label.WordWrap = true;
    label.SetClipHandler([](TRect& clip) { clip = {0, 0, 100, 50}; });
    auto w = WidgetTest::FilledSurface(100, 50, kPaper);
    label.Draw(w.get(), label.GetScreenRect());
    EXPECT_GT(CountNot(*w, {10, 22, 70, 34}, kPaper), 0);
    EXPECT_EQ(CountNot(*w, {70, 0, 100, 50}, kPaper), 0);
}

class GameChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        choice.SetBounds({0, 0, 60, 12});
        choice.SetFont(&defs.Font(4));
        choice.SetText("ab");
    }
    void TearDown() override {
        SetCurrentPlayerColorSource(nullptr);
        Gfx::DisplayIs565 = true;
    }
    uint16_t Drawn() {
        auto s = WidgetTest::FilledSurface(60, 12, kPaper);
        choice.Draw(s.get(), choice.GetScreenRect());
        return PixelOf(*s, 0, 0);
    }
    WidgetTest::Definitions defs;
    TGameChoice choice{nullptr, nullptr};
};

TEST_F(GameChoiceTest, WithoutAGameNothingIsDrawn) {
    int clips = 0;
    choice.SetClipHandler([&](TRect&) { ++clips; });
    EXPECT_EQ(Drawn(), kPaper);
    SetCurrentPlayerColorSource([] { return std::optional<uint32_t>(); });  // a session, no scenario
    EXPECT_EQ(Drawn(), kPaper);
    EXPECT_EQ(clips, 2);
}

TEST_F(GameChoiceTest, DarkBlueAndThePlayersColourWhenHot) {
    SetCurrentPlayerColorSource([] { return std::optional<uint32_t>(0xD45C5C); });
    EXPECT_EQ(Drawn(), Gfx::PackRGB565(0x0000A0));
    choice.MouseEnter();
    EXPECT_EQ(Drawn(), Gfx::PackRGB565(0xD45C5C));
    choice.MouseLeave();
    EXPECT_EQ(Drawn(), Gfx::PackRGB565(0x0000A0));
    EXPECT_EQ(choice.ModalResult, 0);  // a click does not close the dialog by itself
}

TEST_F(GameChoiceTest, OnA555DisplayTheColourIsConvertedOnce) {
    // The font converts RGB565 for a 555 display itself; a colour converted before would come
    // out with its green halved.
    SetCurrentPlayerColorSource([] { return std::optional<uint32_t>(0x8CD27E); });
    Gfx::DisplayIs565 = false;
    choice.MouseEnter();
    EXPECT_EQ(Drawn(), Gfx::PackRGB555(0x8CD27E));
}

}  // namespace
