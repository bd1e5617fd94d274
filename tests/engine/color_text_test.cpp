/*
 * Checks how coloured text is split, placed and parsed. Add takes runs of text with a font, colour
 * and position, and Layout replaces them with one node per word, spreading lines that end in a
 * carriage return to the full width. ParseColorText fills the same container from markup, leaving
 * whole runs that Layout can split afterwards. The fonts have fixed advances, so positions can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/color_text.h"
#include "font_fixture.h"

using Gfx::TColorText;

namespace {

class ColorText : public ::testing::Test {
protected:
    void SetUp() override {
        FontFixture::MakeFont(normal);             // advance 6, cell height 10
        FontFixture::MakeFont(bold, 8, 12, 8);     // advance 8, cell height 12
        FontFixture::MakeFont(italic, 7, 10, 7);
    }
    struct Expect {
        std::string text;
        // After Layout the expected kind is 4 for a word followed by a gap, 2 for the last word
        // before a carriage return, 1 for the last before a line feed, and 0 for one that ends the
        // text or has the next run joined to it. Runs fresh from the parser have 0.
        int x, y, kind;
    };
    void Check(const TColorText& ct, const std::vector<Expect>& expected) {
        // A failed assertion leaves only this helper, not the test, but it keeps the loop from
        // indexing expected past its end.
        ASSERT_EQ(ct.Count(), int(expected.size()));
        for (int i = 0; i < ct.Count(); ++i) {
            EXPECT_EQ(ct[i]->Text, expected[i].text) << i;
            EXPECT_EQ(ct[i]->X, expected[i].x) << i << " " << expected[i].text;
            EXPECT_EQ(ct[i]->Y, expected[i].y) << i << " " << expected[i].text;
            EXPECT_EQ(ct[i]->Kind, expected[i].kind) << i << " " << expected[i].text;
        }
    }
    Gfx::TFont normal, bold, italic;
};

}  // namespace

TEST_F(ColorText, JustifiesLinesEndedByCarriageReturn) {
    TColorText ct;
    // The three words take 18 of 100 pixels and each gap gets 41: the second word starts at 6 + 41
    // = 47 and the third at 47 + 6 + 41 = 94.
    ct.Add(&normal, 0, 0, 0, "a b c\r", 0);
    ct.Layout(100);
    // 82 spare pixels over two gaps; the third word ends exactly at 100.
    Check(ct, {{"a", 0, 0, 4}, {"b", 47, 0, 4}, {"c", 94, 0, 2}});

    TColorText plain;
    // Without the carriage return the gaps stay one space of 6 pixels wide.
    plain.Add(&normal, 0, 0, 0, "a b c", 0);
    plain.Layout(100);
    Check(plain, {{"a", 0, 0, 4}, {"b", 12, 0, 4}, {"c", 24, 0, 0}});
}

TEST_F(ColorText, SplitsRunsIntoWordsAcrossFontsAndLines) {
    TColorText ct;
    ct.Add(&normal, 1, 0, 0, "Hello  ", 0);
    ct.Add(&bold, 2, 0, 0, "brave", 0);
    ct.Add(&normal, 3, 0, 0, "st\n\nnext one\rlast", 0);
    ct.Layout(200);
    Check(ct, {{"Hello", 0, 0, 4},
               {"brave", 36, 0, 0},  // "Hello" and one space
               {"st", 76, 0, 1},     // continues the word of the bold run without a gap
               {"next", 0, 20, 4},   // the empty line moved the cursor on
               {"one", 200 - 18, 20, 2},
               {"last", 0, 30, 0}});
    EXPECT_EQ(ct[1]->Color, 2u);
    EXPECT_EQ(ct[1]->Font, &bold);
    // The last line starts at 30 and is 10 high. Each break moved down by the 10 of the run
    // holding it, not by the 12 of the bold word on the first line.
    EXPECT_EQ(ct.GetHeight(), 40);
}

TEST_F(ColorText, BreakWithoutPendingWordMarksThePreviousNode) {
    TColorText ct;
    ct.Add(&normal, 0, 0, 0, "ab ", 0);
    // The break opens its run with no word before it there, so the word from the previous run is
    // marked as ending the line.
    ct.Add(&normal, 0, 0, 0, "\rcd", 0);
    ct.Layout(50);
    Check(ct, {{"ab", 0, 0, 2}, {"cd", 0, 10, 0}});
}

TEST_F(ColorText, ASpaceOpeningARunPartsItFromTheWordBefore) {
    TColorText ct;
    ct.Add(&normal, 0, 0, 0, "Hello ", 0);
    ct.Add(&bold, 0, 0, 0, "brave", 0);
    ct.Add(&normal, 0, 0, 0, "  world ok\r", 0);
    ct.Layout(200);
    // "brave" gets one bold space after it, and the gap counts when the line is spread.
    int s = 5 * 6 + 5 * 8 + 5 * 6 + 2 * 6;
    int g = (200 - s) / 3;
    Check(ct, {{"Hello", 0, 0, 4}, {"brave", g + 30, 0, 4}, {"world", 2 * g + 70, 0, 4}, {"ok", 200 - 12, 0, 2}});

    TColorText glued;
    glued.Add(&bold, 0, 0, 0, "bra", 0);
    glued.Add(&normal, 0, 0, 0, "ve", 0);
    glued.Layout(200);
    Check(glued, {{"bra", 0, 0, 0}, {"ve", 24, 0, 0}});
}

TEST_F(ColorText, HeightClearAndMove) {
    TColorText a, b;
    EXPECT_EQ(a.GetHeight(), 0);
    a.Add(&normal, 0, 0, 5, "x\ny", 0);
    // The height is the lowest bottom edge, and line feeds count even before Layout: 5 plus two
    // lines of 10.
    EXPECT_EQ(a.GetHeight(), 25);
    b.Add(&bold, 0, 0, 0, "z", 0);
    b.Add(&bold, 0, 0, 30, "w", 0);
    a.MoveFrom(b);
    EXPECT_EQ(b.Count(), 0);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a[2]->Text, "w");
    // The moved nodes are appended and keep their positions, so the last one reaches 30 + 12.
    EXPECT_EQ(a.GetHeight(), 42);
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
}

TEST_F(ColorText, ParsesMarkup) {
    TColorText ct;
    Gfx::ParseColorText("Hello <B>brave<N> world", ct, 330, &normal, &bold, &italic);
    Check(ct, {{"Hello ", 0, 0, 0}, {"brave", 36, 0, 0}, {" world", 76, 0, 0}});
    EXPECT_EQ(ct[1]->Font, &bold);
    EXPECT_EQ(ct[2]->Font, &normal);

    TColorText colours;
    // The unknown tag X changes neither colour nor font but still starts a new node. Full red in
    // 5-6-5 bits is 31 shifted left by 11, 0xF800.
    Gfx::ParseColorText("<RGB(255,0,0)>Red<X>abc<I>i", colours, 330, &normal, &bold, &italic);
    // An empty run before each tag still makes a node.
    Check(colours, {{"", 0, 0, 0}, {"Red", 0, 0, 0}, {"abc", 18, 0, 0}, {"i", 36, 0, 0}});
    EXPECT_EQ(colours[1]->Color, 0xF800u);
    EXPECT_EQ(colours[2]->Color, 0xF800u);
    EXPECT_EQ(colours[2]->Font, &normal);
    EXPECT_EQ(colours[3]->Font, &italic);
}

TEST_F(ColorText, ParseWrapsRunsWhereThePreviousEnded) {
    TColorText ct;
    // The first run ends at 30 and the bold word is 4 * 8 = 32 wide, which makes 62 against a
    // width of 60.
    Gfx::ParseColorText("aaaa <B>bbbb cc", ct, 60, &normal, &bold, &italic);
    // The bold word does not fit after the first run: its run starts with the inserted break.
    Check(ct, {{"aaaa ", 0, 0, 0}, {"\rbbbb cc", 30, 0, 0}});
    ct.Layout(60);
    // The break belongs to the bold run, so the second line starts 12 down. There 32 + 8 + 16 = 56
    // fits, and the line is not spread because no carriage return ends it.
    Check(ct, {{"aaaa", 0, 0, 2}, {"bbbb", 0, 12, 4}, {"cc", 40, 12, 0}});
}

TEST_F(ColorText, MarkupErrors) {
    struct Case {
        const char* text;
        const char* message;
        // The run before the faulty tag has already been added, even when it is empty, and stays
        // after the exception.
        int nodesBefore;
    };
    const Case cases[] = {
        {"ab<RGB(255,0)>x", "ColorText error: too few parameters in RGB(,,)!", 1},
        {"<RGB(1,2,3", "ColorText error: '>' not found!", 1},
        {"<RGB(255)>x", "ColorText error: too few parameters in RGB(,,)!", 1},
        {"<RGB(1,x,3)>", "'x' is not a valid integer value", 1},
    };
    for (const auto& c : cases) {
        TColorText ct;
        try {
            Gfx::ParseColorText(c.text, ct, 100, &normal, &bold, &italic);
            // Reached only when nothing was thrown, which would otherwise go unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
        EXPECT_EQ(ct.Count(), c.nodesBefore) << c.text;
    }
    TColorText ct;
    // An empty parameter counts as a bad number, not as a missing one.
    EXPECT_THROW(Gfx::ParseColorText("<RGB(1,,3)>", ct, 100, &normal, &bold, &italic), Platform::EConvertError);
}
