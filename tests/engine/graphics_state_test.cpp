/*
 * Pins down the colour conversion, word measuring and texture format choice of the Gfx code with
 * literal expected values. The colour functions follow the global DisplayIs565, so the test that
 * changes it must put the shared state back before another test runs. The other tests pass in what
 * they need as arguments.
 */
#include <gtest/gtest.h>

#include "engine/graphics_state.h"

using namespace Gfx;
using Platform::PixelFormat;

namespace {

struct StateGuard {
    // Runs when the test's scope ends, also after a failed check, so the 555 layout set in one
    // test can't leak into the next.
    ~StateGuard() { ResetGraphicsState(); }
};

}  // namespace

TEST(GraphicsState, ColoursFollowTheDisplayLayout) {
    StateGuard guard;
    EXPECT_TRUE(DisplayIs565);
    EXPECT_EQ(RGBToDisplayColor(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(RGBToDisplayColor(0x00FF0000), 0xF800);
    EXPECT_EQ(RGBToDisplayColor(0x0000FF00), 0x07E0);
    // Unpacking fills the low bits with zeros, so white comes back as F8 FC F8 and not as FF FF
    // FF.
    EXPECT_EQ(DisplayColorToRGB(0xFFFF), 0x00F8FCF8u);
    EXPECT_EQ(DisplayColorToRGB(0x07E0), 0x0000FC00u);
    DisplayIs565 = false;
    EXPECT_EQ(RGBToDisplayColor(0x00FFFFFF), 0x7FFF);
    EXPECT_EQ(RGBToDisplayColor(0x0000FF00), 0x03E0);
    EXPECT_EQ(DisplayColorToRGB(0x7FFF), 0x00F8F8F8u);
    EXPECT_EQ(DisplayColorToRGB(0x03E0), 0x0000F800u);
}

TEST(GraphicsState, SwapRedBlueDropsTheTopByte) {
    EXPECT_EQ(SwapRedBlue(0xAA112233), 0x00332211u);
    EXPECT_EQ(SwapRedBlue(0x000000FF), 0x00FF0000u);
}

TEST(GraphicsState, WordLengthStopsAtBlanksAndLineBreaks) {
    EXPECT_EQ(WordLength("abc def"), 3);
    EXPECT_EQ(WordLength(" abc"), 0);
    EXPECT_EQ(WordLength("abc"), 3);
    EXPECT_EQ(WordLength("ab\ncd"), 2);
    EXPECT_EQ(WordLength("ab\rcd"), 2);
    EXPECT_EQ(WordLength(""), 0);
}

TEST(GraphicsState, TextureChooserRulesInOrder) {
    using namespace Platform;
    const PixelFormat dxt3 = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '3'));
    const PixelFormat dxt5 = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '5'));
    const PixelFormat dxt1 = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '1'));
    const PixelFormat a1 = FormatA1R5G5B5;
    struct Case {
        std::vector<PixelFormat> list;
        bool compressed;
        bool found;
        PixelFormat expected;
    };
    // DXT5 beats DXT3, and A8R8G8B8 beats A4R4G4B4, even when listed later. The compressed pair
    // goes ahead of both but counts only with the flag set. A list of DXT1, RGB565, A1R5G5B5 and
    // X8R8G8B8 yields nothing.
    const Case cases[] = {
        {{FormatRGB565, FormatA8R8G8B8, dxt3}, true, true, dxt3},
        {{FormatRGB565, FormatA8R8G8B8, dxt3}, false, true, FormatA8R8G8B8},
        {{dxt3, dxt5}, true, true, dxt5},
        {{dxt3, dxt5}, false, false, {}},
        {{a1, FormatA4R4G4B4, FormatX8R8G8B8}, true, true, FormatA4R4G4B4},
        {{FormatA4R4G4B4, FormatA8R8G8B8}, true, true, FormatA8R8G8B8},
        {{dxt1, FormatRGB565, a1, FormatX8R8G8B8}, true, false, {}},
        {{}, true, false, {}},
    };
    for (const Case& c : cases) {
        PixelFormat out;
        EXPECT_EQ(ChooseTextureFormatFrom(c.list, c.compressed, out), c.found);
        if (c.found) {
            EXPECT_TRUE(out == c.expected);
        }
    }
}
