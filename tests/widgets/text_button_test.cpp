// Text labels and text buttons: colour and place by state, clipping and sizing.
#include <gtest/gtest.h>

#include "engine/pixel_rows.h"
#include "widgets/text_button.h"
#include "game_widgets_fixture.h"

using namespace Main;
using WidgetTest::PixelOf;

namespace {

// The button sits at 10, 10 with glyphs 4 pixels wide and 8 high, so the caption "ab" is 8 pixels
// wide and its first inked pixel is at the button's corner.
class TextButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        FontFixture::MakeFont(font, 4, 8, 4);
        button.SetBounds({10, 10, 30, 20});
        button.Caption = "ab";
        button.SetFont(&font);
        button.SetColors(0x100000, 0x200000, 0x300000, 0x400000);
    }
    Platform::SurfacePtr Drawn() {
        // The background is 0x0001 and not 0, a value that none of the captions' colours packs to,
        // so untouched pixels can be told from ink.
        auto s = WidgetTest::FilledSurface(60, 40, 0x0001);
        button.Draw(s.get(), button.GetScreenRect());
        return s;
    }
    Gfx::TFont font;
    TTextButton button{nullptr, nullptr};
};

TEST_F(TextButtonTest, ColourAndPlaceByState) {
    struct Case {
        bool hot, pressed, enabled;
        uint32_t color;
        int shift;
    } cases[] = {
        {false, false, true, 0x100000, 0}, {true, false, true, 0x200000, 0}, {true, true, true, 0x300000, 1},
        // Held down with the pointer moved off: the normal colour at the normal place.
        {false, true, true, 0x100000, 0},  {true, false, false, 0x400000, 0},
    };
    for (const Case& c : cases) {
        button.Flags = DXWin::cfVisible | (c.enabled ? DXWin::cfEnabled : 0) | (c.hot ? DXWin::cfHot : 0) |
                       (c.pressed ? DXWin::cfPressed : 0);
        auto s = Drawn();
        const uint16_t ink = Gfx::PackRGB565(c.color);
        EXPECT_EQ(PixelOf(*s, 10 + c.shift, 10 + c.shift), ink) << c.hot << c.pressed << c.enabled;
        // The pressed caption moves one pixel right and down, and the corner it leaves must show
        // the background again.
        if (c.shift) {
            EXPECT_EQ(PixelOf(*s, 10, 10), 0x0001);
        }
    }
}

TEST_F(TextButtonTest, ClipsToItsRectangleOrTheGivenOne) {
    // The button now ends at x = 16 while its caption would run to 18, so the blank pixel at 16 is
    // cut off and not just past the text.
    button.SetSize(6, 10);
    auto s = Drawn();
    EXPECT_EQ(PixelOf(*s, 15, 10), Gfx::PackRGB565(0x100000));
    EXPECT_EQ(PixelOf(*s, 16, 10), 0x0001);
    // The rectangle is in surface coordinates: its right edge of 12 cuts the caption at pixel 12,
    // two pixels into a button that starts at 10.
    button.ClipRect = {0, 0, 12, 40};
    button.UseClipRect = true;
    s = Drawn();
    EXPECT_EQ(PixelOf(*s, 11, 10), Gfx::PackRGB565(0x100000));
    EXPECT_EQ(PixelOf(*s, 12, 10), 0x0001);
}

TEST_F(TextButtonTest, AutoSizeFitsTheCaption) {
    button.Caption = "abc\nde";
    button.AutoSize();
    // Three letters of 4 pixels and two lines of 8 give 12 by 16. The extra pixel each way leaves
    // room for the pressed caption's shift.
    EXPECT_EQ(button.Width, 13);
    EXPECT_EQ(button.Height, 17);
    TTextButton bare(nullptr, nullptr);
    bare.SetSize(5, 5);
    bare.AutoSize();  // no font: unchanged
    EXPECT_EQ(bare.Width, 5);
}

TEST(TextLabel, CaptionInItsColourInsideItsRectangle) {
    Gfx::TFont font;
    FontFixture::MakeFont(font, 4, 8, 4);
    TTextLabel label(nullptr, nullptr);
    label.SetBounds({0, 0, 6, 8});
    // Three letters need 12 pixels, so the text goes on past the label's right edge at 6 and has
    // to be cut there.
    label.Caption = "xyz";
    label.Font = &font;
    label.Color = 0x00FF00;
    auto s = WidgetTest::FilledSurface(20, 10, 0x0001);
    label.Draw(s.get(), label.GetScreenRect());
    EXPECT_EQ(PixelOf(*s, 5, 0), 0x07E0);
    EXPECT_EQ(PixelOf(*s, 6, 0), 0x0001);
}

}  // namespace
