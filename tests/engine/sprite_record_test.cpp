/*
 * Checks how one stored sprite record is read, refused, converted and written back. Hand-made
 * records go through Load to show which headers and frame bytes are refused, and sprites built
 * with Layout and AddFrame go through Save and Load to show what survives. Conversion depends on a
 * display format shared by the whole program, which DisplayScope sets for one block and resets at
 * its end. The last tests cover blank sprites, copying, clearing and frames stored as surface
 * blocks.
 */
#include <gtest/gtest.h>

#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_display.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace SpriteFixtures;
using Data::EInvalidData;

namespace {

// A display chosen by the test for the length of one scope.
struct DisplayScope {
    explicit DisplayScope(int bits, bool is565) {
        SpriteDisplayFormat f{true, bits, is565};
        SetSpriteDisplayForTests(&f);
    }
    // This resets to null and not to the display set before, so scopes must follow one another and
    // not be nested.
    ~DisplayScope() { SetSpriteDisplayForTests(nullptr); }
};

// Every fourth pixel along a row is the key, one column earlier on each next row, which gives
// short runs of both kinds. Row 0 starts key, 98, 195, 292, key. At 13 x 6 the largest value is
// 1320, so no other pixel equals the key 0xF81F.
std::vector<uint16_t> Pattern16(int w, int h, uint16_t key) {
    std::vector<uint16_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[size_t(y * w + x)] = (x + y) % 4 == 0 ? key : uint16_t(x * 97 + y * 31 + 1);
    return p;
}

void ExpectSameSprite(const TSprite& a, const TSprite& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.EncodingWord, b.EncodingWord);
    EXPECT_EQ(a.FormatWord, b.FormatWord);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.HotX, b.HotX);
    EXPECT_EQ(a.HotY, b.HotY);
    EXPECT_EQ(a.ColorKey, b.ColorKey);
    EXPECT_EQ(a.ShadowKey, b.ShadowKey);
    // The assertion leaves this helper before the loop can index a frame that b lacks.
    ASSERT_EQ(a.FrameCount(), b.FrameCount());
    for (int i = 0; i < a.FrameCount(); ++i) {
        EXPECT_EQ(a.Frames[size_t(i)].PixelBytes, b.Frames[size_t(i)].PixelBytes);
        EXPECT_EQ(a.Frames[size_t(i)].PixelData, b.Frames[size_t(i)].PixelData);
        EXPECT_EQ(a.Frames[size_t(i)].ShadowData, b.Frames[size_t(i)].ShadowData);
    }
}

}  // namespace

TEST(SpriteRecord, HeaderChecks) {
    struct Case { const char* what; Record record; bool ok; };
    // The record is taken by value, so one header can serve several cases. Each empty frame adds
    // its 12-byte head and no pixels, which suits a picture with a side of 0.
    auto frames = [](Record r, int n) { for (int i = 0; i < n; ++i) r.Frame({}); return r; };
    Record reserved = Record::Header(0, 0, 16, 0, 1, 0, 0);
    // The reserved word follows the ID, the signature and the encoding and composition bytes: 4 +
    // 4 + 1 + 1 = 10.
    reserved.b[10] = 1;
    Record signature = Record::Header(0, 0, 16, 0, 1, 0, 0);
    signature.b[4] = 'X';
    // The limits are tried from both sides: 1024 frames pass and 1025 do not, though all 1025 are
    // present. Blending passes for raw 32-bit pixels and is refused for 16-bit pixels and for
    // byte-runs.
    const Case cases[] = {
        {"signature", frames(signature, 1), false},
        {"encoding 9", frames(Record::Header(9, 0, 16, 0, 1, 0, 0), 1), false},
        {"composition 4", frames(Record::Header(0, 4, 16, 0, 1, 0, 0), 1), false},
        {"reserved word", frames(reserved, 1), false},
        {"8 bits", frames(Record::Header(0, 0, 8, 0, 1, 0, 0), 1), false},
        {"no frames", Record::Header(0, 0, 16, 0, 0, 0, 0), false},
        {"1025 frames", frames(Record::Header(0, 0, 16, 0, 1025, 0, 0), 1025), false},
        {"width -1", frames(Record::Header(0, 0, 16, 0, 1, 0xFFFF, 1), 1), false},
        {"width beyond the cap", frames(Record::Header(0, 0, 16, 0, 1, 9000, 0), 1), false},
        {"blended 16-bit", frames(Record::Header(0, 0, 16, 0xFF, 1, 0, 0), 1), false},
        {"blended byte-run", frames(Record::Header(1, 0, 32, 0x80, 1, 0, 0), 1), false},
        {"1024 frames", frames(Record::Header(0, 0, 16, 0, 1024, 0, 0), 1024), true},
        {"width 0", frames(Record::Header(0, 0, 24, 0, 1, 0, 5), 1), true},
        {"blended raw", frames(Record::Header(0, 0, 32, 0xFE, 1, 0, 0), 1), true},
    };
    for (const auto& c : cases) {
        TSprite s;
        if (c.ok) {
            EXPECT_NO_THROW(Load(s, c.record.b)) << c.what;
        } else {
            EXPECT_THROW(Load(s, c.record.b), EInvalidData) << c.what;
            EXPECT_EQ(s.FrameCount(), 0) << c.what;  // left cleared
        }
    }
}

TEST(SpriteRecord, FrameDataIsCheckedAgainstItsGeometry) {
    auto byteRow = [](std::vector<uint8_t> r) { return r; };
    struct Case { const char* what; Record record; };
    // In the byte-run rows 0xFE is -2, a run of two pixels of the colour 1, and the last 0 ends
    // the row. That row is too short for width 3, too long for width 1 and leaves the second row
    // missing at height 2. The raw frames need 8 bytes and have 7. The 4096 x 4096 frame would
    // expand to 64 MiB from four bytes. The last case writes its sizes by hand, and 0xFFFFFFF0
    // would wrap if a 32-bit sum added 16 to it.
    const Case cases[] = {
        {"raw frame short", Record::Header(0, 0, 16, 0, 1, 2, 2).Frame(std::vector<uint8_t>(7))},
        {"raw blended short", Record::Header(0, 0, 32, 0xFF, 1, 2, 1).Frame(std::vector<uint8_t>(7))},
        {"byte-run row too short", Record::Header(1, 0, 16, 0, 1, 3, 1).Frame(byteRow({0xFE, 1, 0, 0}))},
        {"byte-run row too long", Record::Header(1, 0, 16, 0, 1, 1, 1).Frame(byteRow({0xFE, 1, 0, 0}))},
        {"byte-run rows missing", Record::Header(1, 0, 16, 0, 1, 2, 2).Frame(byteRow({0xFE, 1, 0, 0}))},
        {"byte-run row unterminated", Record::Header(1, 0, 16, 0, 1, 2, 1).Frame(byteRow({0xFE, 1, 0}))},
        {"word-run row too wide", Record::Header(2, 0, 16, 0, 1, 2, 1).Frame(byteRow({6, 0, 0xDF - 2, 0}))},
        {"word-run length past data", Record::Header(2, 0, 16, 0, 1, 2, 1).Frame(byteRow({9, 0, 0xDF, 0}))},
        {"lzrw row expands short", Record::Header(3, 0, 16, 0, 1, 2, 1).Frame(byteRow({4, 0, 2, 0, 0x80, 1}))},
        {"lzrw row length past data", Record::Header(3, 0, 16, 0, 1, 2, 1).Frame(byteRow({9, 0, 2, 0}))},
        {"lzrw blended expands short", Record::Header(3, 0, 32, 0xFF, 1, 1, 1).Frame(byteRow({2, 0, 0x80, 1}))},
        {"lzrw blended claims a huge frame", Record::Header(3, 0, 32, 0xFF, 1, 4096, 4096).Frame(byteRow({2, 0, 0x80, 1}))},
        {"shadow row past data", Record::Header(0, 0, 16, 0, 1, 1, 1, NoColorKey, 0).Frame({1, 2}, {9, 0, 0xFF})},
        {"shadow row without control", Record::Header(0, 0, 16, 0, 1, 1, 1, NoColorKey, 0).Frame({1, 2}, {2, 0})},
        {"pixel size beyond the stream", Record::Header(0, 0, 16, 0, 1, 1, 1).u32(0xFFFFFFF0).u32(0).u32(0)},
    };
    for (const auto& c : cases) {
        TSprite s;
        EXPECT_THROW(Load(s, c.record.b), EInvalidData) << c.what;
    }
    // Short streams are the stream's read error.
    TSprite s;
    // The header promises two frames and the stream ends after the first, so the reader runs out
    // at the head of the second.
    Record cut = Record::Header(0, 0, 16, 0, 2, 1, 1).Frame({1, 2});
    EXPECT_THROW(Load(s, cut.b), Platform::EReadError);
}

TEST(SpriteRecord, EveryEncodingAndCompositionRoundTrips) {
    const uint16_t key = 0xF81F;
    for (int enc = 0; enc <= 3; ++enc)
        for (int comp = 0; comp <= 3; ++comp)
            for (uint32_t k : {uint32_t(key), NoColorKey}) {
                TSprite s;
                // Width 13 is no multiple of 3 or 4, so the shadow marks and the key pixels shift
                // from row to row.
                Layout(s, enc, comp, 16, 0, 13, 6, k, 0x0000);
                s.ID = 1000 + enc * 10 + comp;
                s.HotX = -3;
                s.HotY = 4;
                std::vector<uint8_t> dark(13 * 6);
                for (size_t i = 0; i < dark.size(); i += 3) dark[i] = 1;
                // Three frames give the compositions with a base frame, first or last, other
                // frames to lay over it.
                for (int f = 0; f < 3; ++f) AddFrame(s, Pattern16(13, 6, key), &dark);
                auto bytes = Save(s);
                // A sprite made without flags does convert when a display is set, as the next test
                // shows; no DisplayScope is open here, and the data must come back unchanged.
                TSprite back;
                Load(back, bytes);
                ExpectSameSprite(s, back);
                // Saving again must give the same bytes, which also covers fields that
                // ExpectSameSprite leaves out.
                EXPECT_EQ(Save(back), bytes);
            }
    // Blended sprites, raw and compressed.
    for (int enc : {0, 3}) {
        TSprite s;
        Layout(s, enc, 0, 32, 0xFF, 9, 5);
        std::vector<uint32_t> argb(45);
        // The bytes of pixel i are i, 2i, 3i and 4i from the top: pixel 10 is 0x0A141E28. Up to i
        // = 44 no byte carries into the next.
        for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(i * 0x01020304u);
        AddFrame(s, argb);
        TSprite back;
        Load(back, Save(s));
        ExpectSameSprite(s, back);
    }
}

TEST(SpriteRecord, ConversionToTheDisplay) {
    const uint16_t key = 0xF81F;
    // Returns a saved 4 x 2 sprite in 565 colours, with 0xFFFF as both a pixel and the shadow key,
    // so pixels and keys can be compared after conversion.
    auto make = [&](int enc) {
        auto s = std::make_unique<TSprite>(sfConvertToDisplay);
        Layout(*s, enc, 0, 16, 0, 4, 2, key, 0xFFFF);
        std::vector<uint16_t> px{0xFFFF, 0x07E0, key, 0x0001, 0xFFFF, 0xFFFF, 0xFFFF, key};
        AddFrame(*s, px);
        return Save(*s);
    };
    {
        DisplayScope d555(16, false);
        for (int enc : {0, 1, 2}) {
            TSprite s;
            Load(s, make(enc));
            // The keys must change along with the pixels, or transparent pixels would no longer
            // match: 0xF81F becomes 0x7C1F.
            EXPECT_EQ(s.ColorKey, RGB565To555(key));
            EXPECT_EQ(s.ShadowKey, 0x7FFFu);
            std::vector<uint16_t> out(8, 0);
            const uint8_t* p = s.Frames[0].PixelData.data();
            const uint8_t* end = p + s.Frames[0].PixelBytes;
            if (enc == 0) std::memcpy(out.data(), p, 16);
            // The encoding test in the loop condition serves as an if. Each decoder returns the
            // start of the next row, so p must be carried on from row to row.
            for (int r = 0; r < 2 && enc == 1; ++r) p = DecodeByteRunRow(p, end, out.data() + 4 * r, 4);
            for (int r = 0; r < 2 && enc == 2; ++r) p = DecodeWordRunRow(p, end, out.data() + 4 * r, 4, 0);
            EXPECT_EQ(out[0], 0x7FFF) << enc;
            // Green loses its lowest bit: 63 in 0x07E0 becomes 31 in 0x03E0.
            EXPECT_EQ(out[1], 0x03E0) << enc;
        }
        // Without the convert flag the bytes stay.
        TSprite plain(0);
        Load(plain, make(0));
        EXPECT_EQ(plain.ColorKey, key);
    }
    {
        DisplayScope d565(16, true);
        auto bytes = make(0);
        TSprite s;
        Load(s, bytes);
        // The stored colours are 565 already, so loading leaves every byte as it was.
        EXPECT_EQ(Save(s), bytes);
    }
    {
        DisplayScope d32(32, true);
        TSprite s;
        // 16-bit sprites are not widened to 32 bits; loading one for such a display throws.
        EXPECT_THROW(Load(s, make(0)), Platform::Exception);
        TSprite wide;
        Layout(wide, 0, 0, 24, 0, 2, 1);
        AddFrame(wide, std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
        // Save runs before Load replaces the sprite's contents. Each 3-byte pixel gains a fourth
        // byte of 0, so the frame grows from 6 to 8 bytes.
        Load(wide, Save(wide));
        EXPECT_EQ(wide.FormatWord, 32);
        EXPECT_EQ(wide.Frames[0].PixelData, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
        // Encoded rows cannot be widened as raw rows.
        TSprite encoded;
        Layout(encoded, 3, 0, 24, 0, 2, 1);
        AddFrame(encoded, std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
        EXPECT_THROW(Load(encoded, Save(encoded)), Platform::Exception);
    }
    {
        // A blended sprite keeps its 32-bit pixels even on a 16-bit display.
        DisplayScope d555(16, false);
        TSprite blended;
        Layout(blended, 0, 0, 32, 0x80, 1, 1);
        AddFrame(blended, std::vector<uint32_t>{0xFFFFFFFF});
        auto bytes = Save(blended);
        Load(blended, bytes);
        EXPECT_EQ(Save(blended), bytes);
    }
}

TEST(SpriteRecord, BlankAssignAndClear) {
    TSprite s(5);
    s.CreateBlank(3, 2, 16);
    ASSERT_EQ(s.FrameCount(), 1);
    // 3 x 2 pixels of two bytes each.
    EXPECT_EQ(s.Frames[0].PixelBytes, 12u);
    EXPECT_EQ(s.Frames[0].PixelData, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(s.ColorKey, NoColorKey);
    s.Frames[0].PixelData[0] = 9;
    s.ScaleX = 0.5f;

    TSprite copy(1);
    copy.CopyFrom(s);
    EXPECT_EQ(copy.Frames[0].PixelData[0], 9);
    // CopyFrom brings the picture over but leaves the target's own flags and scale.
    EXPECT_EQ(copy.Flags, 1);
    EXPECT_EQ(copy.ScaleX, 1.0f);
    s.Frames[0].PixelData[0] = 1;
    EXPECT_EQ(copy.Frames[0].PixelData[0], 9);  // deep copy

    s.Clear();
    EXPECT_EQ(s.FrameCount(), 0);
    EXPECT_EQ(s.Width, 0);
    // Clear empties the picture and keeps the flags and the scale.
    EXPECT_EQ(s.Flags, 5);
    EXPECT_EQ(s.ScaleX, 0.5f);
}

TEST(SpriteRecord, SurfaceBlocksAreRefusedUnlessSound) {
    // Builds a 124-byte description and the pixel bytes after it. The height is stored before the
    // width, and the zeros up to byte 72 put the pixel format words at their place.
    auto block = [](uint32_t w, uint32_t h, uint32_t linear, uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
        Record desc;
        desc.u32(124).u32(0x1007).u32(h).u32(w).u32(linear);
        while (desc.b.size() < 72) desc.u32(0);
        desc.u32(32).u32(0x40).u32(0).u32(bits).u32(r).u32(g).u32(b).u32(0);
        while (desc.b.size() < 124) desc.u32(0);
        // A size above 4096 is only claimed: no pixel bytes follow it.
        desc.bytes(std::vector<uint8_t>(linear > 4096 ? 0 : linear));
        return desc.b;
    };
    struct Case { const char* what; std::vector<uint8_t> frame; };
    // Each block breaks one rule or more. A 2 x 2 surface of 16 bits takes 8 bytes, while 4 is the
    // length of one row. 100000 x 100000 pixels need 20,000,000,000 bytes, more than 32 bits can
    // hold. 64 x 64 pixels do need 8192 bytes, but none are there.
    const Case cases[] = {
        {"wrong format", block(2, 2, 16, 32, 0xFF0000, 0xFF00, 0xFF)},
        {"pitch stored as the size", block(2, 2, 4, 16, 0xF800, 0x07E0, 0x1F)},
        {"huge surface", block(100000, 100000, 0x10000, 16, 0xF800, 0x07E0, 0x1F)},
        {"linear size beyond the stream", block(64, 64, 8192, 16, 0xF800, 0x07E0, 0x1F)},
    };
    for (const auto& c : cases) {
        TSprite s;
        Record r = Record::Header(4, 0, 16, 0, 1, 2, 2);
        // A surface block follows the header directly, without the 12-byte frame head that Frame
        // would write.
        r.bytes(c.frame);
        EXPECT_THROW(Load(s, r.b), EInvalidData) << c.what;
    }
    // A sound block still needs the display to make its surface.
    TSprite s;
    Record r = Record::Header(5, 0, 16, 0, 1, 2, 2);
    r.bytes(block(2, 2, 8, 16, 0xF800, 0x07E0, 0x1F));
    EXPECT_THROW(Load(s, r.b), Platform::Exception);
}
