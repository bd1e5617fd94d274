/*
 * These tests build font records byte by byte with the fixture, load them through a memory stream,
 * and compare the resulting font with what was written. They cover a full load and save, damaged
 * header fields, data that ends too early, and copying one font to another. A refused header and a
 * short read are expected to raise different exceptions.
 */
#include <gtest/gtest.h>

#include "engine/font.h"
#include "font_fixture.h"

using FontFixture::Record;
using Gfx::TFont;

namespace {

void Load(TFont& font, const std::vector<uint8_t>& bytes) {
    Platform::MemoryStream s(bytes);
    font.LoadFromStream(s);
}

}  // namespace

TEST(FontRecord, LoadsHeaderAndPixelsAndSavesThemBack) {
    Record r;
    r.widths[65] = 4;
    // Advance 0 is a valid value, while the damaged cases below show that -1 is refused.
    r.widths[200] = 0;
    auto bytes = r.Bytes();
    // The header takes 4 + 4 + 2 + 512 + 2 + 2 + 4 = 530 bytes, and 6144 bytes of pixels follow.
    ASSERT_EQ(bytes.size(), 530u + 4 * 256 * 3 * 2);

    TFont font;
    font.GlyphSpacing = 5;
    Load(font, bytes);
    EXPECT_EQ(font.ID, 7);
    EXPECT_EQ(font.BitsPerPixel, 16);
    EXPECT_EQ(font.CellWidth, 4);
    EXPECT_EQ(font.CellHeight, 3);
    EXPECT_EQ(font.KeyColor, 0xF81Fu);
    EXPECT_EQ(font.Widths[65], 4);
    EXPECT_EQ(font.Widths[200], 0);
    EXPECT_EQ(font.GlyphSpacing, 0);  // a load starts from a cleared font
    // Pixel bytes are written as i * 7, so column 1 of glyph 0 holds bytes 2 and 3, which are 14
    // and 21, low byte first.
    EXPECT_EQ(font.GlyphPixel(0, 1, 0), uint32_t(14 | 21 << 8));

    Platform::MemoryStream out;
    font.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), bytes);
}

TEST(FontRecord, RefusesDamagedHeaders) {
    struct Case {
        const char* what;
        void (*damage)(Record&);
    };
    const Case cases[] = {
        {"signature", [](Record& r) { r.signature = 0x584E4F46; }},  // "FONX"
        {"8 bits per pixel", [](Record& r) { r.bpp = 8; }},
        {"0 bits per pixel", [](Record& r) { r.bpp = 0; }},
        {"cell width 0", [](Record& r) { r.cellWidth = 0; }},
        {"negative cell width", [](Record& r) { r.cellWidth = -4; }},
        {"huge cell width", [](Record& r) { r.cellWidth = 1000; }},
        {"cell height 0", [](Record& r) { r.cellHeight = 0; }},
        {"negative cell height", [](Record& r) { r.cellHeight = -3; }},
        {"advance wider than the cell", [](Record& r) { r.widths[255] = 5; }},
        {"negative advance", [](Record& r) { r.widths[10] = -1; }},
    };
    for (const auto& c : cases) {
        Record r;
        c.damage(r);
        // Keep enough pixel bytes that only the header check can refuse the record.
        r.pixelBytes = 4 * 256 * 3 * 4;
        TFont font;
        try {
            Load(font, r.Bytes());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const Data::EInvalidData& e) {
            EXPECT_STREQ(e.what(), "Invalid data.") << c.what;
        }
    }
}

TEST(FontRecord, ShortPixelDataIsAReadError) {
    Record r;
    // The default 4 by 3 cell needs 6144 pixel bytes, so 100 pass the header check and then run
    // out.
    r.pixelBytes = 100;
    TFont font;
    EXPECT_THROW(Load(font, r.Bytes()), Platform::EReadError);
    auto header = Record().Bytes();
    // Byte 300 lies inside the advance table: 10 bytes come before it and 145 two-byte advances
    // fit, so the header itself is cut.
    header.resize(300);
    EXPECT_THROW(Load(font, header), Platform::EReadError);
}

TEST(FontRecord, AssignCopiesGlyphsButNotKeyOrSpacing) {
    TFont a;
    Load(a, Record().Bytes());
    a.GlyphSpacing = -3;
    a.LineSpacing = 2;
    TFont b;
    // Set beforehand to show that the copy resets the target's key to 0 and does not keep it or
    // take the source's 0xF81F.
    b.KeyColor = 0x1234;
    b.CopyFrom(a);
    EXPECT_EQ(b.Pixels, a.Pixels);
    EXPECT_EQ(b.CellWidth, 4);
    EXPECT_EQ(b.CellHeight, 3);
    EXPECT_EQ(b.Widths[100], 3);
    EXPECT_EQ(b.KeyColor, 0u);
    EXPECT_EQ(b.GlyphSpacing, 0);
    EXPECT_EQ(b.LineSpacing, 0);
}
