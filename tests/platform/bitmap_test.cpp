#include "platform/bitmap.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Bitmap, SixteenBitBmpIsBottomUpWithMasks) {
    Bitmap bmp(3, 2, BitmapFormat::Bits16);
    EXPECT_EQ(bmp.Pitch(), 6);
    bmp.SetPixel(0, 0, 0xF800);  // top-left red
    bmp.SetPixel(2, 1, 0x001F);  // bottom-right blue
    MemoryStream out;
    bmp.SaveToStream(out);
    const auto& b = out.Bytes();
    auto u32 = [&](size_t o) { return uint32_t(b[o]) | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24; };
    ASSERT_EQ(b.size(), 14u + 40 + 12 + 2 * 8);  // rows padded to 8 bytes
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 66u);
    EXPECT_EQ(u32(30), 3u);  // bit fields
    EXPECT_EQ(u32(54), 0xF800u);
    EXPECT_EQ(u32(58), 0x07E0u);
    // First stored row is the bottom one: its last pixel is blue.
    EXPECT_EQ(b[66 + 4], 0x1F);
    EXPECT_EQ(b[66 + 8 + 1], 0xF8);
}

TEST(Bitmap, ThirtyTwoBitPixelsAndResize) {
    Bitmap bmp(2, 2, BitmapFormat::Bits32);
    bmp.SetPixel(1, 1, 0x80112233);
    EXPECT_EQ(bmp.GetPixel(1, 1), 0x80112233u);
    EXPECT_EQ(bmp.ScanLine(1)[4], 0x33);
    bmp.SetSize(-5, 4);
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_EQ(bmp.Height(), 4);
}
