// Every widget of the game drawn headless on the sample data set, as the game would show it,
// and written as PNG pictures beside the build for looking at. The checks read the frames where
// each widget must have painted.
#include "common/sample_data.h"
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/headless_display.h"
#include "common/temp_folder.h"
#include "widgets/book_window.h"
#include "widgets/briefing.h"
#include "engine/font.h"
#include "widgets/game_choice.h"
#include "widgets/game_label.h"
#include "engine/pixel_rows.h"
#include "widgets/game_tooltip.h"
#include "engine/graphics_state.h"
#include "widgets/message_dialog.h"
#include "widgets/parchment.h"
#include "engine/sprite.h"
#include "widgets/sprite_button.h"
#include "engine/sprite_list.h"
#include "widgets/text_button.h"
#include "foundation/archive.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "platform/codepage.h"

using namespace Main;

namespace {

constexpr uint16_t kTable = 0x2965;  // dark green-grey under the widgets

// Gives the tests one place to ask for the sample data. The folder itself comes from
// SampleDataFolder.
struct SampleSet {
    static SampleSet& Get() {
        static SampleSet set;
        return set;
    }
    const std::string& Path() const { return TestSupport::SampleDataFolder(); }
};

// The literals here are UTF-8, while the game's text and fonts work with the single bytes of code
// page 1250.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Sets up a headless display and the game's global data for each test, then draws widgets straight
// to the back buffer. The windows are made without a window system, so nothing moves or repaints
// unless a test calls for it.
class GameScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<TestSupport::HeadlessDisplay>();
        // The archives are looked up under this path, so it has to be set before they are opened.
        Data::DataPath = SampleSet::Get().Path();
        Data2::OpenArchives();
        Data2::CreateMainData();
        Data2::CreateGlobalData();
        // A fixed player colour, so that the pictures do not depend on a running game.
        SetCurrentPlayerColorSource([] { return std::optional<uint32_t>(0x0083E9); });
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp; the data goes before the archives it came
        // from, and the display goes last.
        SetCurrentPlayerColorSource(nullptr);
        Data2::FreeGlobalData();
        Data2::FreeMainData();
        Data2::CloseArchives();
        display_.reset();
    }

    Platform::Surface& Back() { return *display_->Framework().GetBackBuffer(); }
    void Clear() {
        // Without rectangles the fill covers the whole back buffer, so each picture starts from a
        // single known colour.
        Platform::BltFx fx;
        fx.fillColor = kTable;
        Back().Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
    }
    // Draws inside one 3D scene, as the render hook does.
    void Scene(const std::function<void()>& draw) {
        display_->Framework().GetDevice()->BeginScene();
        draw();
        display_->Framework().GetDevice()->EndScene();
    }
    // Paints the window at its own place on the screen. Whether it is shown, active or covered
    // plays no part here.
    void DrawWindow(DXWin::TDXWindow& w) { w.Draw(&Back(), w.GetScreenRect()); }
    uint16_t At(int x, int y) {
        uint16_t v;
        // The pixel is copied out of raw surface bytes, which avoids reading them through a
        // pointer of another type.
        std::memcpy(&v, Back().PixelAt(x, y), 2);
        return v;
    }
    // Counts the pixels that differ from the table colour, right and bottom excluded. A widget
    // pixel of exactly that colour counts as unpainted. The rectangle is not clipped, so it has to
    // lie on the screen.
    int Painted(const TRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) != kTable;
        return n;
    }
    void Save(const std::string& name) {
        MkData::Image image(800, 600);
        // The 16-bit pixels are widened and made opaque, since the back buffer has no alpha to
        // save.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) image.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(At(x, y));
        MkData::SaveImage(image, std::string(THORNVALE_BINARY_DIR "/") + name);
    }

    std::unique_ptr<TestSupport::HeadlessDisplay> display_;
};

TEST_F(GameScreenshots, SampleDataHoldsWhatTheWidgetsFetchAtTheirSizes) {
    Data2::TGlobalData& g = *Data2::GlobalData;
    for (int id : {3, 4, 6, 7, 8}) EXPECT_NE(GlobalFont(id), nullptr) << "font " << id;
    for (int sound : {isScrollOpen, isScrollClose, isClick}) EXPECT_NE(g.Sounds[sound], nullptr) << sound;
    EXPECT_NE(Data2::MainData->CursorSprites[Data2::msTooltipBackground], nullptr);
    // Least sizes and frame counts, not exact ones, so the sample art may be larger or have more
    // frames.
    struct Case {
        int position;
        int minWidth, minHeight, minFrames;
    } cases[] = {
        // The sideways parchment takes the widest question; rollers turn through frames.
        {kHorizParchmentSprite, kYesNoMaxWidth, 1, 1},
        {kHorizRollerSprite, 1, 1, 2},
        {kVertParchmentSprite, 1, 1, 1},
        {kVertRollerSprite, 1, 1, 2},
        {kBookSprite, 568, 456, 4},
    };
    for (const Case& c : cases) {
        const Gfx::TSprite* sprite = InterfaceSprite(c.position);
        // Stops the test here, because the lines below read through the pointer.
        ASSERT_NE(sprite, nullptr) << c.position;
        EXPECT_GE(sprite->Width, c.minWidth) << c.position;
        EXPECT_GE(sprite->Height, c.minHeight) << c.position;
        EXPECT_GE(AnimationFrameCount(sprite), c.minFrames) << c.position;
    }
    // Rollers reach across their parchments.
    EXPECT_GE(InterfaceSprite(kHorizRollerSprite)->Height, InterfaceSprite(kHorizParchmentSprite)->Height);
    EXPECT_GE(InterfaceSprite(kVertRollerSprite)->Width, InterfaceSprite(kVertParchmentSprite)->Width);
    Gfx::TSpriteList& pictures = g.WindowPictureList();
    // TryGet counts a reference, so each picture fetched in this test is released again below.
    Gfx::TSprite* background = pictures.TryGet(uint32_t(g.WindowPictureIDs[kBriefingBackgroundPicture]));
    ASSERT_NE(background, nullptr);
    // The briefing has nothing else to cover the screen with, so its background has to fill all
    // 800 x 600 pixels.
    EXPECT_EQ(background->Width, 800);
    EXPECT_EQ(background->Height, 600);
    pictures.Release(background);
    for (int position : {kBriefingBottomOrnamentPicture, kBriefingTopOrnamentPicture}) {
        Gfx::TSprite* ornament = pictures.TryGet(uint32_t(g.WindowPictureIDs[position]));
        ASSERT_NE(ornament, nullptr) << position;
        // Wide enough to cover the text rectangle from 140 pixels in.
        EXPECT_GE(140 + ornament->Width, kBriefingTextRect.right) << position;
        pictures.Release(ornament);
    }
}

TEST_F(GameScreenshots, DialogsButtonsAndTooltip) {
    THorizYesNoDialog question(nullptr);
    question.SetText(Cp("Ukončiť kolo?"));
    question.YesButton->SetColors(0x0083E9, 0x0083E9, 0x0083E9, 0x0083E9);
    question.SetPosition(30, 10);
    // Unrolled by hand, as no time passes in this test. It is set once more after Update, so the
    // dialog is drawn at full width whatever the update did to it.
    question.UnrolledLength = question.Width;
    question.Update();
    question.UnrolledLength = question.Width;

    THorizInfoDialog info(nullptr);
    info.SetText(Cp("Toto spojenie nie je nainštalované. Pred použitím ho musíte nainštalovať."));
    info.SetPosition(30, 170);
    info.Update();
    info.UnrolledLength = info.Width;

    // A sideways parchment caught while it unrolls: the rollers stand apart by the band.
    THorizScrollWindow unrolling(nullptr, 0);
    unrolling.SetPosition(30, 330);
    // No Update follows, so the parchment stays at this length until it is drawn.
    unrolling.UnrolledLength = 260;

    Data2::TGlobalData& g = *Data2::GlobalData;
    TSpriteButton spriteButton(nullptr, nullptr);
    spriteButton.SetBounds({30, 500, 130, 600});
    spriteButton.SetSprites(g.InterfaceSprites[1086], g.InterfaceSprites[1086], nullptr, nullptr);
    // Each of these is a counted reference, held until the picture has been drawn and given back
    // below.
    Gfx::TFont* menu[4] = {g.AcquireFont(12), g.AcquireFont(11), g.AcquireFont(10), g.AcquireFont(9)};
    TMenuButton menuButton(nullptr, nullptr);
    menuButton.SetFonts(menu[0], menu[1], menu[2], menu[3]);
    menuButton.MenuCaption = Cp("Nová hra");
    menuButton.AutoSize();
    menuButton.SetPosition(150, 510);
    TMenuButton hotButton(nullptr, nullptr);
    hotButton.SetFonts(menu[0], menu[1], menu[2], menu[3]);
    hotButton.MenuCaption = Cp("Načítať");
    hotButton.AutoSize();
    hotButton.SetPosition(150, 545);
    // Called directly, as there is no mouse here; this button shows the highlighted look beside
    // the plain one above.
    hotButton.MouseEnter();
    TTextButton textButton(nullptr, nullptr);
    textButton.Caption = Cp("Späť");
    textButton.SetFont(GlobalFont(4));
    textButton.SetColors(0xF0E0B0, 0xFFFF80, 0xFFFFFF, 0x808080);
    // Has to come after the caption and the font, from which the size is measured.
    textButton.AutoSize();
    textButton.SetPosition(330, 515);
    TMenuCheckBox check(nullptr, nullptr);
    Gfx::TSprite* box = g.InterfaceSprites[1087];
    // One picture stands for all six states, since only the drawing is of interest here.
    check.SetSprites(box, box, box, box, box, box);
    check.SetFonts(GlobalFont(3), nullptr, nullptr, nullptr);
    check.MenuCaption = Cp("Potvrdiť koniec kola");
    check.AutoSize();
    check.SetPosition(330, 560);
    Data2::TMainData& m = *Data2::MainData;
    // Up at the top, down at the bottom (the scrolling cursors), a ring for the thumb.
    Gfx::TSprite* up = m.CursorSprites[17];
    Gfx::TSprite* down = m.CursorSprites[13];
    Gfx::TSprite* ring = m.CursorSprites[2];
    TSpriteScrollBar bar(nullptr, true, 32, 32);
    bar.SetBounds({560, 330, 592, 590});
    bar.SetSprites(up, up, up, up, down, down, down, down, ring, ring, ring, nullptr, nullptr);
    bar.Maximum = 10;
    // Away from both ends, so the thumb stands clear of the arrows.
    bar.Position = 4;
    TIconTextButton iconButton(nullptr, nullptr);
    iconButton.SetFont(GlobalFont(4));
    iconButton.MenuCaption = Cp("Kúzla");
    iconButton.SetBounds({630, 340, 780, 380});
    iconButton.Icon = ring;
    // Measured from the button's corner at (630, 340): the icon's centre comes to (650, 360), and
    // the caption starts at x 674. The checks at the end use these places.
    iconButton.IconX = 20;
    iconButton.IconY = 20;
    iconButton.CaptionX = 44;
    // Needs the caption, font and bounds that are set above.
    iconButton.CenterCaptionVertically();
    iconButton.Enable();
    TTextLabel textLabel(nullptr, nullptr);
    textLabel.Font = GlobalFont(3);
    textLabel.Color = 0xF0E0B0;
    textLabel.Caption = Cp("Zlato: 1200");
    textLabel.SetBounds({630, 400, 780, 420});

    TGameTooltip tip;
    tip.SetText(Cp("Ukončí kolo"));
    tip.SetPosition(640, 520);
    tip.SetVisible(true);

    Clear();
    // The windows are drawn first, then the single controls, and the tooltip last, so that it
    // would lie on top.
    Scene([&] {
        DrawWindow(question);
        DrawWindow(info);
        DrawWindow(unrolling);
        // The element type is spelled out because pointers to different classes would not deduce a
        // common one.
        for (DXWin::TDXControl* c : std::initializer_list<DXWin::TDXControl*>{
                 &spriteButton, &menuButton, &hotButton, &textButton, &check, &bar, &iconButton, &textLabel})
            c->Draw(&Back(), c->GetScreenRect());
        tip.Draw(&Back());
    });
    Save("widgets_dialogs.png");
    // Only now, since the two menu buttons use these fonts while they are drawn.
    for (Gfx::TFont*& f : menu) g.ReleaseFont(f);

    // Nine tenths and not all, which leaves room for pixels the dialog's art does not cover.
    EXPECT_GT(Painted(question.GetScreenRect()), question.Width * question.Height * 9 / 10);
    TRect yes = question.YesButton->GetScreenRect();
    EXPECT_GT(Painted(yes), 0);
    // A spot left of the widgets, which start at x 30: it shows that nothing is painted astray and
    // that the clearing worked.
    EXPECT_EQ(Painted({0, 325, 15, 340}), 0);
    // The half-unrolled parchment shows nothing outside its band and rollers.
    TRect band;
    unrolling.GetVisibleRect(band);
    // The 20 pixels left of the band are not looked at, as the roller stands there.
    EXPECT_EQ(Painted({unrolling.X, 340, band.left - 20, 400}), 0);
    EXPECT_GT(Painted(band), 0);
    EXPECT_GT(Painted({tip.TipX - 3, tip.TipY, tip.TipX + 40, tip.TipY + 10}), 0);
    EXPECT_GT(Painted(bar.ThumbRect()), 0);
    EXPECT_GT(Painted({634, 344, 666, 376}), 0);  // the icon, its centre on (650, 360)
    EXPECT_GT(Painted({674, 340, 780, 380}), 0);  // and the caption beside it
    EXPECT_GT(Painted(textLabel.GetScreenRect()), 0);
}

// A tip beside the pointer lies whole on the screen, its frame unbroken on all four sides, however
// short or long its text and at whichever edge the pointer stands.
TEST_F(GameScreenshots, TooltipsStayWholeWithTheirFrameAtEveryEdge) {
    // Packed to the back buffer's 16 bits, because the comparison below is exact.
    const uint16_t frame = Gfx::PackRGB565(kTooltipFrameColor);
    // From two characters to a whole sentence, so that both a tiny box and a wide one are pushed
    // back from the edges.
    const std::string texts[] = {"ab", Cp("Hráč: 1"), Cp("Ukázať zoznam autorov"),
                                 Cp("Kúzelná kniha [Q] - zoznam kúziel, ktoré jednotka pozná a môže zosielať")};
    // The left edge, the middle, the right edge and both lower corners, where a tip placed simply
    // beside the pointer could run off the screen.
    const DXWin::TPoint pointers[] = {{0, 100}, {400, 300}, {799, 100}, {799, 599}, {0, 599}};
    for (const std::string& text : texts)
        for (DXWin::TPoint at : pointers) {
            // Adds the text and the pointer to a failure message, since the checks inside both
            // loops look alike.
            SCOPED_TRACE(text + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
            TGameTooltip tip;
            tip.SetText(text);
            tip.SetPosition(at.x, at.y);
            tip.SetVisible(true);
            // Clears away the tip of the round before, whose pixels would be counted with this
            // one.
            Clear();
            Scene([&] { tip.Draw(&Back()); });
            // Measured with font 3, so the box below is worked out from the text and not taken
            // from what was painted.
            const int w = GlobalFont(3)->GetMaxLineWidth(text), h = GlobalFont(3)->GetTextHeight(text);
            // The frame's outer edge, with right and bottom excluded. With a text 50 wide and 12
            // high it ends at TipX + 52 and TipY + 13, so the last frame column is at TipX + 51.
            const TRect box{tip.TipX - kTooltipMargin, tip.TipY, tip.TipX + w + 2, tip.TipY + h + 1};
            // These four stop the test when they fail, because the pixel reads below would
            // otherwise go outside the back buffer.
            ASSERT_GE(box.left, 0);
            ASSERT_GE(box.top, 0);
            ASSERT_LE(box.right, 800);
            ASSERT_LE(box.bottom, 600);
            // Sampled at the middle of each side, away from the corners.
            const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
            EXPECT_EQ(At(box.left, midY), frame);
            EXPECT_EQ(At(box.right - 1, midY), frame);
            EXPECT_EQ(At(midX, box.top), frame);
            EXPECT_EQ(At(midX, box.bottom - 1), frame);
            // Nothing of it outside the box.
            EXPECT_EQ(Painted({0, 0, 800, 600}), Painted(box));
        }
}

TEST_F(GameScreenshots, TalkPageOnTheDownwardParchment) {
    TVertScrollWindow page(nullptr, DXWin::wfCentered);
    page.Show();
    // Set by hand, so that the page is drawn partly unrolled without any time passing.
    page.UnrolledLength = 300;
    // Asks the page for its band each time, so the text follows the parchment. It holds a
    // reference to the page, which has to outlive the controls; they are declared after it and so
    // destroyed first.
    auto clip = [&page](TRect& r) { page.GetVisibleRect(r); };
    TGameLabel text(&page, &page);
    text.SetFont(GlobalFont(4));
    text.SetBounds({40, 60, 360, 200});
    // Set before the text, so that the long sentence is broken within the label's width.
    text.WordWrap = true;
    text.SetText(Cp("Vitaj, pocestný. Cesta na sever je dnes nebezpečná: vlci sa vrátili do lesa a "
                    "mostík cez rieku je strhnutý. Čo ťa sem privádza?"));
    text.SetClipHandler(clip);
    TGameChoice first(&page, &page), second(&page, &page);
    first.SetBounds({60, 230, 360, 250});
    first.SetText(Cp("1. Hľadám prácu."));
    second.SetBounds({60, 255, 360, 275});
    second.SetText(Cp("2. Nič, zbohom."));
    for (TGameChoice* c : {&first, &second}) {
        c->SetFont(GlobalFont(4));
        c->SetClipHandler(clip);
    }
    first.Answer = kFirstAnswer + 1;
    second.Answer = kFirstAnswer + 2;
    // One choice is highlighted, so the picture shows both looks together.
    second.MouseEnter();

    Clear();
    Scene([&] { DrawWindow(page); });
    Save("widgets_talk.png");

    TRect band;
    page.GetVisibleRect(band);
    // The band is exactly as high as the unrolled length; the rollers lie outside it.
    EXPECT_EQ(band.Height(), 300);
    EXPECT_GT(Painted(band), band.Width() * band.Height() * 9 / 10);
    // Above the upper roller nothing shows yet.
    EXPECT_EQ(Painted({page.X, page.Y, page.X + page.Width, band.top - 15}), 0);
}

TEST_F(GameScreenshots, BookInItsFourFrames) {
    TBookWindow book(nullptr, DXWin::wfCentered);
    book.Show();
    int painted[4] = {};
    for (int frame = 0; frame < 4; ++frame) {
        // The frame is set directly and no tick follows, so the opening animation cannot change it
        // before it is drawn.
        book.Frame = frame;
        Clear();
        Scene([&] { DrawWindow(book); });
        Save("widgets_book_" + std::to_string(frame) + ".png");
        painted[frame] = Painted(book.GetScreenRect());
    }
    // The cover lies on the right half; each frame opens the book further.
    EXPECT_LT(painted[0], painted[1]);
    EXPECT_LT(painted[1], painted[2]);
    // Not strictly less, since the half-open picture may already cover as many pixels as the open
    // one.
    EXPECT_LE(painted[2], painted[3]);
}

TEST_F(GameScreenshots, BriefingRisesBetweenItsOrnamentsAndGivesItsPicturesBack) {
    Gfx::TSpriteList& pictures = Data2::GlobalData->WindowPictureList();
    // Tells a picture that was never loaded, -1, from one that is loaded but no longer held, 0.
    // The checks at the end ask for 0: the entry stays in the list and its references are gone.
    auto references = [&pictures](int position) {
        int i = pictures.IndexOfID(uint32_t(Data2::GlobalData->WindowPictureIDs[position]));
        return i < 0 ? -1 : pictures.Directory[size_t(i)].References;
    };
    {
        TScenarioBookWindow briefing(nullptr, DXWin::wfModal);
        // Pointers are checked before use, and a briefing without its pictures would make the rest
        // meaningless.
        ASSERT_NE(briefing.Background, nullptr);
        ASSERT_NE(briefing.TopOrnament, nullptr);
        ASSERT_NE(briefing.BottomOrnament, nullptr);
        EXPECT_TRUE(briefing.TopOrnament->OnVideoMemory());
        // Exactly one, so the window takes a single reference, and a single release on its
        // destruction is enough.
        EXPECT_EQ(references(kBriefingTopOrnamentPicture), 1);
        briefing.SetText(Cp("1. Hranica na severe"),
                         Cp("Kráľ <B>Ostromír<N> ťa posiela na sever, kde sa pri brodoch zhromažďujú "
                            "<RGB(160,0,0)>nepriateľské vojská<RGB(0,0,0)>. Obsaď mesto <I>Vranov<N> a udrž ho, "
                            "kým nepríde posila.\n\nVeľa šťastia, veliteľ.\n\n<I>Cieľ: obsadiť Vranov.<N>"));
        // Far enough for the text to show between the ornaments: at one pixel in ten updates it
        // has risen by 200, well short of leaving the rectangle.
        for (int t = 0; t < 2000; ++t) briefing.Update();
        EXPECT_FALSE(briefing.CloseFlag);
        Clear();
        Scene([&] { DrawWindow(briefing); });
        Save("widgets_briefing.png");
        // Not one pixel may keep the table colour, so the background has to reach every edge.
        EXPECT_EQ(Painted({0, 0, 800, 600}), 800 * 600);
        // The top ornament's middle (a texture) is drawn over the text rectangle's top edge.
        EXPECT_NE(At(140 + 175, 44 + 20), At(140 + 175, 300));
    }
    // The briefing was destroyed at the end of the block above, which is what gives its references
    // back.
    EXPECT_EQ(references(kBriefingBackgroundPicture), 0);
    EXPECT_EQ(references(kBriefingBottomOrnamentPicture), 0);
    EXPECT_EQ(references(kBriefingTopOrnamentPicture), 0);
}

}  // namespace
