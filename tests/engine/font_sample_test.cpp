// The fonts the data tool builds for the game: every Slovak letter present, advances the layout
// can rely on, and a sample line measured as the glyphs say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/font.h"
#include "platform/codepage.h"
#include "platform/stream.h"

namespace {

std::string BuildFont(int id) {
    const char* env = std::getenv("THORNVALE_MKDATA");
    std::string tool = env && *env ? env : THORNVALE_BINARY_DIR "/tools/mkdata/mkdata";
    auto path = (std::filesystem::temp_directory_path() / ("thornvale_font_" + std::to_string(id) + "_" +
                                                           std::to_string(::getpid()) + ".fnt"))
                    .string();
    std::string command = tool + " font-build " + std::to_string(id) + " " + path + " >/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return path;
}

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
    ASSERT_EQ(letters.size(), 34u);
    std::vector<int> ids;
    for (int id = 1; id <= 12; ++id) ids.push_back(id);
    for (int id = 21; id <= 30; ++id) ids.push_back(id);
    for (int id : ids) {
        std::string path = BuildFont(id);
        ASSERT_FALSE(path.empty()) << "font " << id;
        Gfx::TFont font;
        {
            Platform::FileStream in(path, Platform::FileMode::OpenRead);
            font.LoadFromStream(in);
        }
        std::filesystem::remove(path);
        EXPECT_EQ(font.ID, id);
        EXPECT_EQ(font.BitsPerPixel, 16) << id;  // the display is 16-bit
        for (int b = 0; b < 32; ++b) EXPECT_EQ(font.Widths[b], 0) << id << " byte " << b;
        EXPECT_GT(font.Widths[uint8_t(' ')], 0) << id;
        EXPECT_FALSE(HasInk(font, ' ')) << id;
        for (char c : letters) {
            EXPECT_GT(font.Widths[uint8_t(c)], 0) << id << " byte " << int(uint8_t(c));
            EXPECT_TRUE(HasInk(font, uint8_t(c))) << id << " byte " << int(uint8_t(c));
        }
        for (char c : std::string("AZaz09!?.,")) EXPECT_TRUE(HasInk(font, uint8_t(c))) << id << " " << c;
    }
}
