// Layout on a fixture font: cell height 10, every advance 6, no spacing, unless a test says so.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "engine/text_layout.h"
#include "font_fixture.h"

using Gfx::TFont;

namespace {

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override { FontFixture::MakeFont(font); }
    TFont font;
};

std::vector<std::string> Texts(const std::vector<Gfx::TTextLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

}  // namespace

TEST_F(TextLayout, Measures) {
    font.Widths[uint8_t('\n')] = 0;
    font.Widths[uint8_t('i')] = 2;
    font.Widths[0xE8] = 5;  // č: a byte above 127 is a glyph index, never negative
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_EQ(font.GetTextWidth("abc"), 18);
    EXPECT_EQ(font.GetTextWidth("ai\xE8"), 13);
    EXPECT_EQ(font.GetTextWidth("ab\ncd"), 24);  // the break is measured like any glyph
    EXPECT_EQ(font.GetMaxLineWidth("ab\nabcd\rc"), 24);
    EXPECT_EQ(font.GetMaxLineWidth(""), 0);

    font.GlyphSpacing = -3;
    EXPECT_EQ(font.GetTextWidth("abc"), 9);
    font.GlyphSpacing = 0;

    font.LineSpacing = 4;
    EXPECT_EQ(font.GetTextHeight(""), 10);
    EXPECT_EQ(font.GetTextHeight("a\nb\rc"), 10 + 2 * 14);
}

TEST_F(TextLayout, WrapText) {
    struct Case {
        int width;
        const char* text;
        const char* wrapped;
    };
    const Case cases[] = {
        {40, "aaaa bbbb", "aaaa\rbbbb"},        // the space at the break is dropped
        {54, "aaaa bbbb", "aaaa bbbb"},         // exactly the width still fits
        {40, "aa bb cc dd", "aa bb\rcc dd"},
        {40, "ab\ncd", "ab\ncd"},               // the text's own breaks are kept
        {40, "ab\n", "ab\n"},
        {40, "  ab", "ab"},                     // a line drops its leading blanks
        {40, "ab\n  cd", "ab\ncd"},
        {24, "abcdefghij", "abc\rdef\rghij"},   // pieces stay below the width, the rest fits
        {40, "x abcdefghijklm y", "x\rabcdef\rghijkl\rm y"},
        {6, "abc", "a\rb\rc"},                  // at least one character per line
        {3, "abc", "a\rb\rc"},                  // the last glyph alone is too wide: no break after it
        {3, "ab cd", "a\rb\rc\rd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font.WrapText(c.width, c.text), c.wrapped) << c.width << " '" << c.text << "'";
    }
}

TEST_F(TextLayout, LongWordIsSplitWithoutLosingCharacters) {
    const std::string word = "abcdefghijklmnopqrst";  // 20 characters in a width of 5
    std::string joined;
    for (char c : font.WrapText(30, word))
        if (c != '\r') joined += c;
    EXPECT_EQ(joined, word);
    for (auto split : {Gfx::TWordSplit::EndLine, Gfx::TWordSplit::Continue}) {
        auto lines = Gfx::BreakTextLines(font, word, 30, split);
        std::string all;
        for (const auto& l : lines) {
            EXPECT_FALSE(l.text.empty());
            EXPECT_LE(l.width, 30);
            all += l.text;
        }
        EXPECT_EQ(all, word);
    }
}

TEST_F(TextLayout, SplitWordThenNextWords) {
    for (auto split : {Gfx::TWordSplit::EndLine, Gfx::TWordSplit::Continue})
        EXPECT_EQ(Texts(Gfx::BreakTextLines(font, "ab abcdefgh cd", 30, split)),
                  (std::vector<std::string>{"ab", "abcd", "efgh", "cd"}));
    EXPECT_EQ(font.GetWrappedHeight("abcde", 30), 10);
    EXPECT_EQ(font.GetWrappedHeight("abcdefgh", 30), 20);
}

TEST_F(TextLayout, WrappedHeight) {
    EXPECT_EQ(font.GetWrappedHeight("", 100), 0);
    EXPECT_EQ(font.GetWrappedHeight("ab\n", 100), 10);
    EXPECT_EQ(font.GetWrappedHeight("\n\nab", 100), 30);
    EXPECT_EQ(font.GetWrappedHeight("aaaa bbbb cccc", 60), 20);
    font.LineSpacing = 5;  // wrapping advances by the cell height alone
    EXPECT_EQ(font.GetWrappedHeight("aaaa bbbb cccc", 60), 20);
}

TEST_F(TextLayout, WrapTextFromContinuesALine) {
    struct Case {
        int inX;
        const char* text;
        const char* wrapped;
        int outX, lines;
    };
    const Case cases[] = {
        {12, " world", " world", 48, 0},       // stays on the line, the blank kept
        {42, "aaaa bb", "\raaaa bb", 42, 1},   // the first piece does not fit after 42 pixels
        {30, "aaaa bb", "aaaa\rbb", 12, 1},
        {0, "aaaa bbbb", "aaaa bbbb", 54, 0},
        {6, "ab\n", "ab\n", 0, 1},             // a break at the end: one more, empty line
        {18, "", "", 18, 0},
    };
    for (const auto& c : cases) {
        int x = c.inX, y = 100;
        EXPECT_EQ(font.WrapTextFrom(60, c.text, x, y), c.wrapped) << c.text;
        EXPECT_EQ(x, c.outX) << c.text;
        EXPECT_EQ(y, 100 + 10 * c.lines) << c.text;
    }
    // A last glyph wider than the line ends the text on that line, not one line lower.
    font.Widths[uint8_t('W')] = 70;
    int x = 0, y = 100;
    EXPECT_EQ(font.WrapTextFrom(60, "aW", x, y), "a\rW");
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 110);
}

TEST_F(TextLayout, ShortenToWidth) {
    struct Case {
        const char* text;
        int width, position;
        const char* shortened;
    };
    const Case cases[] = {
        {"abcd", 24, -1, "abcd"},           // fits: unchanged
        {"abcdefgh", 36, -1, "abc..."},     // the longest prefix that fits before the dots
        {"abcdefgh", 36, 2, "...cdefgh"},   // only what stands before the dots is cut
        {"abcdefgh", 42, 6, "ab...gh"},
        {"ab\nabcdefgh", 36, -1, "ab\nabc..."},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        font.ShortenToWidth(t, c.width, c.position);
        EXPECT_EQ(t, c.shortened) << c.text << " " << c.position;
    }
}

TEST_F(TextLayout, ShortenToSize) {
    struct Case {
        const char* text;
        int width, position, height;
        const char* shortened;
    };
    const Case cases[] = {
        {"abcdefghijkl", 24, -1, 10, "abcdefghijkl"},    // one line fits in height: unchanged
        {"aa\rbb\rcc", 60, -1, 20, "aa\rbb..."},         // lines cut, the dots join the last kept one
        {"aa\rbb cc dd\ree", 36, -1, 20, "aa\rbb..."},   // then whole words
        {"aa\rbbbbbb\rcc", 36, -1, 20, "aa\rbbb..."},    // characters where no space is left
        {"aaaa\rbb", 60, 2, 10, ""},                     // no break before the position: empty
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        font.ShortenToSize(t, c.width, c.position, c.height);
        EXPECT_EQ(t, c.shortened) << c.text;
    }
}
