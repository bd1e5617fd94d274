// Sprite buttons, menu buttons, menu check boxes and the sprite scroll bar: the sprite or font
// each state shows, the hover animation, sizing and the click sound.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "widgets/sprite_button.h"
#include "game_widgets_fixture.h"

using namespace Main;
using WidgetTest::PixelOf;
using WidgetTest::SolidSprite;

namespace {

class SpriteButtonTest : public ::testing::Test {
protected:
    // Draws on a fresh blank surface at each call, so a result never holds pixels of an earlier
    // state, and 0 means that nothing was painted there.
    uint16_t DrawnAt(DXWin::TDXControl& c, int x, int y) {
        auto s = WidgetTest::FilledSurface(200, 100, 0);
        c.Draw(s.get(), c.GetScreenRect());
        return PixelOf(*s, x, y);
    }
    WidgetTest::Definitions defs;
    std::unique_ptr<Gfx::TSprite> normal = SolidSprite(20, 10, {0x1000});
    // The upper digit of a colour tells the sprite and the lowest one the animation frame, so a
    // single pixel identifies both. Only the hover sprite has several frames.
    std::unique_ptr<Gfx::TSprite> hover = SolidSprite(20, 10, {0x2000, 0x2001, 0x2002, 0x2003});
    std::unique_ptr<Gfx::TSprite> pressed = SolidSprite(20, 10, {0x3000});
    std::unique_ptr<Gfx::TSprite> disabled = SolidSprite(20, 10, {0x4000});
};

TEST_F(SpriteButtonTest, SpriteByState) {
    TSpriteButton b(nullptr, nullptr);
    b.SetBounds({10, 10, 30, 20});
    b.SetSprites(normal.get(), hover.get(), pressed.get(), disabled.get());
    EXPECT_EQ(DrawnAt(b, 10, 10), 0x1000);
    b.MouseEnter();
    EXPECT_EQ(DrawnAt(b, 10, 10), 0x2000);
    // The pressed sprite needs both flags, hot and pressed. MouseLeave below takes away the first
    // and leaves the second, which brings back the normal sprite although the button is still
    // held.
    b.Flags |= DXWin::cfPressed;
    EXPECT_EQ(DrawnAt(b, 10, 10), 0x3000);
    b.MouseLeave();  // held down with the pointer off it: the normal look
    EXPECT_EQ(DrawnAt(b, 10, 10), 0x1000);
    // The pressed flag is still set here, so this also checks that the disabled sprite goes before
    // it.
    b.Disable();
    EXPECT_EQ(DrawnAt(b, 10, 10), 0x4000);
    EXPECT_EQ(DrawnAt(b, 30, 10), 0);  // clipped to the button
}

TEST_F(SpriteButtonTest, HoverAnimatesEveryTenTicksAndRestartsOnEnter) {
    TSpriteButton b(nullptr, nullptr);
    b.SetSprites(normal.get(), hover.get(), pressed.get(), disabled.get());
    b.MouseEnter();
    std::vector<int> frames;
    for (int t = 1; t <= 50; ++t) {
        b.Update();
        // The frame is sampled right after each tenth update, when it has just advanced. The
        // fourth step wraps from 3 to 0.
        if (t % 10 == 0) frames.push_back(b.HoverFrame);
    }
    EXPECT_EQ(frames, std::vector<int>({1, 2, 3, 0, 1}));
    // The frame stands at 1 when the pointer leaves, so the 0 after the next enter comes from the
    // restart and not from the count.
    b.MouseLeave();
    b.MouseEnter();
    EXPECT_EQ(b.HoverFrame, 0);
    // A hover sprite with no animation frames never advances.
    auto base = SolidSprite(20, 10, {0x5000}, 2);
    // The button is still hot, so 20 updates would advance a sprite with frames twice. The missing
    // pressed and disabled sprites are passed as null, and updating does not need them.
    b.SetSprites(normal.get(), base.get(), nullptr, nullptr);
    for (int t = 0; t < 20; ++t) b.Update();
    EXPECT_EQ(b.HoverFrame, 0);
}

TEST_F(SpriteButtonTest, ClicksPlayTheClickSound) {
    ToolkitTest::Harness h;
    auto* w = new DXWin::TDXWindow(h.system.get(), 0, 0);
    w->SetBounds({0, 0, 400, 300});
    auto* b = new TSpriteButton(w, w);
    b->SetBounds({10, 10, 30, 30});
    auto* m = new TMenuButton(w, w);
    m->SetBounds({50, 10, 80, 30});
    auto* c = new TMenuCheckBox(w, w);
    c->SetBounds({100, 10, 130, 30});
    int clicks = 0;
    // Only the first button has a handler. The other two still play their sound, so the click
    // sound does not depend on OnClick being set.
    b->OnClick = [&](DXWin::TDXControl*) { ++clicks; };
    w->Show();
    h.Tick();
    h.ClickAt(15, 15);
    h.ClickAt(60, 15);
    h.ClickAt(110, 15);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(c->Checked);
    EXPECT_EQ(defs.sounds, std::vector<int>({isClick, isClick, isClick}));
}

TEST_F(SpriteButtonTest, MenuButtonSizesAndFontByState) {
    TMenuButton b(nullptr, nullptr);
    // With neither a font nor a background to measure, the size is 100 by 30. With a font the
    // caption is measured, and a background goes before both.
    b.AutoSize();
    EXPECT_EQ(b.Width, 100);
    EXPECT_EQ(b.Height, 30);
    Gfx::TFont& f = defs.Font(4);
    b.SetFont(&f);
    b.MenuCaption = "Menu";
    b.AutoSize();
    EXPECT_EQ(b.Width, 24);
    EXPECT_EQ(b.Height, 12);
    // Odd sizes show the rounding: 101 / 2 - 24 / 2 = 38 across and 31 / 2 - 12 / 2 = 9 down, in
    // whole pixels.
    b.SetSize(101, 31);
    b.CenterCaptionHorizontally();
    b.CenterCaptionVertically();
    EXPECT_EQ(b.CaptionX, 50 - 12);
    EXPECT_EQ(b.CaptionY, 15 - 6);
    b.Background = normal.get();
    b.AutoSize();
    EXPECT_EQ(b.Width, 20);
    EXPECT_EQ(b.Height, 10);

    // Each font has its own ink, so the colour at the caption's first pixel tells which font was
    // used.
    Gfx::TFont n, hv, p, d;
    FontFixture::MakeFont(n, 4, 8, 4, 0x0100);
    FontFixture::MakeFont(hv, 4, 8, 4, 0x0200);
    FontFixture::MakeFont(p, 4, 8, 4, 0x0300);
    FontFixture::MakeFont(d, 4, 8, 4, 0x0400);
    // The background is taken away so that the pixel at the corner can only come from the caption.
    // The caption's place is reset below for the same reason: the centring left it at 38, 9,
    // almost outside the new bounds.
    b.Background = nullptr;
    b.SetFonts(&n, &hv, &p, &d);
    b.SetBounds({0, 0, 40, 10});
    b.CaptionX = b.CaptionY = 0;
    EXPECT_EQ(DrawnAt(b, 0, 0), 0x0100);
    b.MouseEnter();
    EXPECT_EQ(DrawnAt(b, 0, 0), 0x0200);
    b.Flags |= DXWin::cfPressed;
    EXPECT_EQ(DrawnAt(b, 0, 0), 0x0300);
    // Hot and pressed are both still set, and the disabled font is used all the same.
    b.Disable();
    EXPECT_EQ(DrawnAt(b, 0, 0), 0x0400);
}

TEST_F(SpriteButtonTest, IconButtonStartsDisabledAndPutsTheIconsHotSpot) {
    TIconTextButton b(nullptr, nullptr);
    EXPECT_FALSE(b.IsEnabled());
    auto icon = SolidSprite(4, 4, {0x0777});
    // The hot spot is what lands on IconX and IconY, so the 4 pixel icon covers 10 - 2 = 8 up to
    // 11. Pixels 7 and 12 are the first ones outside it. The icon is drawn although the button is
    // disabled.
    icon->HotX = 2;
    icon->HotY = 2;
    b.Icon = icon.get();
    b.SetBounds({0, 0, 40, 20});
    b.IconX = 10;
    b.IconY = 10;
    EXPECT_EQ(DrawnAt(b, 8, 8), 0x0777);
    EXPECT_EQ(DrawnAt(b, 7, 8), 0);
    EXPECT_EQ(DrawnAt(b, 12, 12), 0);
}

TEST_F(SpriteButtonTest, MenuCheckBoxShowsItsStateAndTheCaptionInTheNormalFont) {
    auto cn = SolidSprite(8, 8, {0x0A01}), ch = SolidSprite(8, 8, {0x0A02}), cp = SolidSprite(8, 8, {0x0A03});
    auto un = SolidSprite(8, 8, {0x0B01}), uh = SolidSprite(8, 8, {0x0B02}), up = SolidSprite(8, 8, {0x0B03});
    Gfx::TFont n, other;
    FontFixture::MakeFont(n, 4, 12, 4, 0x0100);
    FontFixture::MakeFont(other, 4, 12, 4, 0x0200);
    TMenuCheckBox c(nullptr, nullptr);
    c.SetSprites(cn.get(), ch.get(), cp.get(), un.get(), uh.get(), up.get());
    // The other three states get a font of a different ink, so a caption that followed the state
    // would show 0x0200 instead of 0x0100.
    c.SetFonts(&n, &other, &other, &other);
    c.MenuCaption = "On";
    c.AutoSize();
    // The width is the 8 pixel box, two letters of 4 pixels and a gap of 5, which puts the caption
    // at x = 13. The height is the taller of the two, the font's 12.
    EXPECT_EQ(c.Width, 8 + 8 + 5);
    EXPECT_EQ(c.Height, 12);
    struct Case {
        bool checked, hot, pressed, enabled;
        uint16_t sprite;
    } cases[] = {
        {false, false, false, true, 0x0B01}, {false, true, false, true, 0x0B02}, {false, true, true, true, 0x0B03},
        {true, false, false, true, 0x0A01},  {true, true, false, true, 0x0A02},  {true, true, true, true, 0x0A03},
        {true, false, true, true, 0x0A01},   {true, true, true, false, 0x0A01}, {false, true, false, false, 0x0B01},
    };
    for (const Case& k : cases) {
        c.Checked = k.checked;
        // The flags are written directly to reach combinations such as pressed but not hot. That
        // one shows the normal box, and so does a disabled one, as there is no sprite for it; the
        // checked state is kept in both.
        c.Flags = DXWin::cfVisible | (k.enabled ? DXWin::cfEnabled : 0) | (k.hot ? DXWin::cfHot : 0) |
                  (k.pressed ? DXWin::cfPressed : 0);
        auto s = WidgetTest::FilledSurface(40, 20, 0);
        c.Draw(s.get(), c.GetScreenRect());
        EXPECT_EQ(PixelOf(*s, 0, 2), k.sprite) << k.checked << k.hot << k.pressed << k.enabled;
        EXPECT_EQ(PixelOf(*s, 13, 0), 0x0100) << k.checked << k.hot << k.pressed << k.enabled;
    }
}

TEST_F(SpriteButtonTest, ScrollBarPartsAndADisabledBar) {
    std::vector<std::unique_ptr<Gfx::TSprite>> s;
    // Sprite number c has the colour c * 0x100. Four belong to the first arrow, four to the
    // second, the thumb's start at 0x0900 and the last, 0x0D00, is the track.
    for (uint16_t c = 1; c <= 13; ++c) s.push_back(SolidSprite(10, 10, {uint16_t(c * 0x100)}));
    TSpriteScrollBar bar(nullptr, true, 10, 10);
    bar.SetBounds({0, 0, 16, 100});
    bar.SetSprites(s[0].get(), s[1].get(), s[2].get(), s[3].get(), s[4].get(), s[5].get(), s[6].get(), s[7].get(),
                   s[8].get(), s[9].get(), s[10].get(), s[11].get(), s[12].get());
    bar.Minimum = 0;
    bar.Maximum = 10;
    bar.Position = 0;
    // Centred across the bar: x = (16 - 10) / 2.
    EXPECT_EQ(DrawnAt(bar, 3, 0), 0x0100);      // first arrow
    EXPECT_EQ(DrawnAt(bar, 3, 95), 0x0500);     // second arrow
    EXPECT_EQ(DrawnAt(bar, 3, 11), 0x0900);     // thumb at the track's start + 1
    EXPECT_EQ(DrawnAt(bar, 3, 10), 0x0D00);     // track, drawn once from its start
    EXPECT_EQ(DrawnAt(bar, 3, 30), 0);          // and not tiled
    EXPECT_EQ(DrawnAt(bar, 2, 0), 0);
    bar.FirstArrowState = DXWin::psHot;
    EXPECT_EQ(DrawnAt(bar, 3, 0), 0x0100);  // the bar itself is not hot
    // An arrow looks hot only when both its own state and the bar's flag say so. The arrow's state
    // was set above and had no effect until now.
    bar.Flags |= DXWin::cfHot;
    EXPECT_EQ(DrawnAt(bar, 3, 0), 0x0200);
    bar.FirstArrowState = DXWin::psHot | DXWin::psPressed;
    EXPECT_EQ(DrawnAt(bar, 3, 0), 0x0300);
    // Unlike the arrow above, the thumb is given the pressed state alone, without the hot one, and
    // that is enough for its pressed sprite.
    bar.ThumbState = DXWin::psPressed;
    EXPECT_EQ(DrawnAt(bar, 3, 11), 0x0B00);
    bar.Disable();
    EXPECT_EQ(DrawnAt(bar, 3, 0), 0x0400);
    EXPECT_EQ(DrawnAt(bar, 3, 95), 0x0800);
    EXPECT_EQ(DrawnAt(bar, 3, 11), 0x0D00);  // no thumb: the track shows
    // Called directly, without a mouse or a window, so the sound comes from this method itself.
    // None of the drawing above has played one.
    bar.PartPressed();
    EXPECT_EQ(defs.sounds, std::vector<int>({isClick}));
}

}  // namespace
