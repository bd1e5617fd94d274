// The fonts the data tool builds for the game: every Slovak letter present, advances the layout
// can rely on, and a sample line measured as the glyphs say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/font.h"
#include "engine/rect_draw.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "platform/surface.h"

namespace {

// An unset or empty variable both fall back to the tool in the build tree.
std::string Tool() {
    const char* env = std::getenv("THORNVALE_MKDATA");
    return env && *env ? env : THORNVALE_BINARY_DIR "/tools/mkdata/mkdata";
}

// Runs the tool to write one font into the temp folder and returns its path, or an empty string
// when the command fails. The process id in the name keeps parallel test runs from overwriting
// each other's file. Removing the file is left to the caller.
std::string BuildFont(int id) {
    std::string tool = Tool();
    auto path = (std::filesystem::temp_directory_path() / ("thornvale_font_" + std::to_string(id) + "_" +
                                                           std::to_string(::getpid()) + ".fnt"))
                    .string();
    std::string command = tool + " font-build " + std::to_string(id) + " " + path + " >/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return path;
}

// A failed ASSERT in a helper returns from the helper and not from the test, so callers must check
// HasFatalFailure() before they use the font.
void LoadBuilt(int id, Gfx::TFont& font) {
    std::string path = BuildFont(id);
    ASSERT_FALSE(path.empty()) << "font " << id;
    Platform::FileStream in(path, Platform::FileMode::OpenRead);
    font.LoadFromStream(in);
    std::filesystem::remove(path);
}

// Looks at the columns within the advance and not at the whole cell, so a glyph with advance 0
// counts as having no ink.
bool HasInk(const Gfx::TFont& font, uint8_t ch) {
    for (int y = 0; y < font.CellHeight; ++y)
        for (int x = 0; x < font.Widths[ch]; ++x)
            if (font.GlyphPixel(ch, x, y) != font.KeyColor) return true;
    return false;
}

const char* const SlovakLetters = "ÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽáäčďéíĺľňóôŕšťúýž";

}  // namespace

TEST(SampleFonts, HoldEverySlovakLetterWithSaneAdvances) {
    const std::string letters = Platform::Utf8ToCp1250(SlovakLetters);
    // 17 capitals and 17 small letters, which take one byte each once converted; in UTF-8 each
    // takes two.
    ASSERT_EQ(letters.size(), 34u);
    std::vector<int> ids;
    // Ids 1 to 12 and 21 to 30 make 22 fonts; 13 to 20 are not asked for.
    for (int id = 1; id <= 12; ++id) ids.push_back(id);
    for (int id = 21; id <= 30; ++id) ids.push_back(id);
    for (int id : ids) {
        Gfx::TFont font;
        LoadBuilt(id, font);
        if (HasFatalFailure()) return;
        EXPECT_EQ(font.ID, id);
        EXPECT_EQ(font.BitsPerPixel, 16) << id;  // the display is 16-bit
        for (int b = 0; b < 32; ++b) EXPECT_EQ(font.Widths[b], 0) << id << " byte " << b;
        EXPECT_GT(font.Widths[uint8_t(' ')], 0) << id;
        EXPECT_FALSE(HasInk(font, ' ')) << id;
        for (char c : letters) {
            // The cast is needed because char may be signed, and a letter above 0x7F would then
            // give a negative index.
            EXPECT_GT(font.Widths[uint8_t(c)], 0) << id << " byte " << int(uint8_t(c));
            EXPECT_TRUE(HasInk(font, uint8_t(c))) << id << " byte " << int(uint8_t(c));
        }
        for (char c : std::string("AZaz09!?.,")) EXPECT_TRUE(HasInk(font, uint8_t(c))) << id << " " << c;
    }
}

TEST(SampleFonts, SlovakLineIsMeasuredAndDrawnGlyphByGlyph) {
    Gfx::TFont font;
    LoadBuilt(3, font);
    if (HasFatalFailure()) return;
    const std::string line = Platform::Utf8ToCp1250("Nedostatok akčných bodov!");
    // 10 + 1 + 7 + 1 + 6 characters; a count of 27 would mean the two accented letters were still
    // UTF-8 pairs.
    ASSERT_EQ(line.size(), 25u);
    int width = 0, ink = 0;
    for (char c : line) {
        width += font.Widths[uint8_t(c)];
        // Counts the inked pixels straight from the glyphs, as the reference for the drawn count
        // at the end.
        for (int y = 0; y < font.CellHeight; ++y)
            for (int x = 0; x < font.Widths[uint8_t(c)]; ++x) ink += font.GlyphPixel(uint8_t(c), x, y) != font.KeyColor;
    }
    // A plain sum of advances is right because a load leaves GlyphSpacing at 0.
    EXPECT_EQ(font.GetTextWidth(line), width);
    EXPECT_GT(width, 100);
    EXPECT_LT(width, 200);
    EXPECT_EQ(font.GetTextHeight(line), font.CellHeight);
    // The wrap limit is inclusive: a line exactly as wide as the limit stays on one row.
    EXPECT_EQ(font.GetWrappedHeight(line, width), font.CellHeight);
    // With one pixel less the last word moves down, and the carriage return takes the place of the
    // space before it.
    EXPECT_EQ(font.WrapText(width - 1, line), Platform::Utf8ToCp1250("Nedostatok akčných\rbodov!"));

    const int left = 3;
    // Leaves 3 free columns on the left, 7 on the right and 2 rows above and below, so stray
    // pixels land on the surface and are caught.
    auto surface = Platform::Surface::Create(width + 10, font.CellHeight + 4, Platform::FormatRGB565);
    // White marks untouched pixels; it differs from the text colour 0x001F, so whatever is not
    // white was drawn.
    Gfx::FillSurfaceRect(surface.get(), 0, 0, surface->Width(), surface->Height(), 0xFFFF, nullptr);
    font.DrawText(surface.get(), left, nullptr, 0x001F, line, 2);
    int drawn = 0;
    for (int y = 0; y < surface->Height(); ++y)
        for (int x = 0; x < surface->Width(); ++x) {
            const uint8_t* p = surface->PixelAt(x, y);
            uint16_t v = uint16_t(p[0] | p[1] << 8);
            if (v == 0xFFFF) continue;
            ++drawn;
            EXPECT_EQ(v, 0x001F);  // ink 0 gives exactly the colour
            EXPECT_TRUE(x >= left && x < left + width && y >= 2 && y < 2 + font.CellHeight) << x << "," << y;
        }
    // Equal counts show that no inked pixel was clipped or covered by a neighbour and that no key
    // pixel was painted.
    EXPECT_EQ(drawn, ink);
}

TEST(SampleFonts, TestScreenOfEveryFontRenders) {
    auto path = (std::filesystem::temp_directory_path() / ("thornvale_fonts_" + std::to_string(::getpid()) + ".png"));
    std::string command = Tool() + " font-render all " + path.string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Platform::MemoryStream png;
    png.LoadFromFile(path.string());
    std::filesystem::remove(path);
    // Width and height occupy bytes 16 to 23, after the 8-byte signature and the chunk's length
    // and type, so a shorter file could not be read below.
    ASSERT_GT(png.GetSize(), 24);
    const auto& b = png.Bytes();
    EXPECT_EQ(b[1], 'P');
    // Width and height from the header: one line per font, wide enough for the sample text.
    uint32_t w = uint32_t(b[16]) << 24 | b[17] << 16 | b[18] << 8 | b[19];
    uint32_t h = uint32_t(b[20]) << 24 | b[21] << 16 | b[22] << 8 | b[23];
    EXPECT_GT(w, 400u);
    // 22 fonts at more than 12 rows each, so the picture must be higher than 264 pixels.
    EXPECT_GT(h, 22u * 12);
}
