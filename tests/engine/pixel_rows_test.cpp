/*
 * Checks the pixel row routines: colour packing, keyed and tinted copies, byte-run and word-run
 * decoding, shadow masks and nearest scaling. Hand-written rows come first, built with Row and
 * decoded onto a Canvas whose fill value shows which pixels were left alone. Random and damaged
 * rows follow, where whole-row decoders are compared with the clipped ones and, for word runs,
 * with the RowReference reader. A decoder returns the address just past the row, or null when it
 * refuses the row.
 */
#include "engine/pixel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "row_reference.h"

using namespace Gfx;
using namespace RowReference;

namespace {

// Little helpers to write rows byte by byte as a file holds them.
struct Row {
    // Calls chain, each appending to b. word() has to come last because it counts the bytes
    // present, and pointers from begin() and end() are good only until the next append.
    std::vector<uint8_t> b;
    Row& c(int v) { b.push_back(uint8_t(int8_t(v))); return *this; }
    Row& p(uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); return *this; }
    // Word-run rows: patch the length word in front.
    Row& word() { uint16_t n = uint16_t(b.size() + 2); b.insert(b.begin(), {uint8_t(n), uint8_t(n >> 8)}); return *this; }
    const uint8_t* begin() const { return b.data(); }
    const uint8_t* end() const { return b.data() + b.size(); }
};

std::vector<uint16_t> Canvas(int n, uint16_t v = 0x1111) { return std::vector<uint16_t>(n, v); }

}  // namespace

TEST(PixelRows, ColourPackingAndConversion) {
    EXPECT_EQ(PackRGB565(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(PackRGB555(0xFFFFFF), 0x7FFF);
    EXPECT_EQ(PackRGB565(0x102030), (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
    EXPECT_EQ(UnpackRGB565(0xFFFF), 0xF8FCF8u);
    EXPECT_EQ(UnpackRGB555(0x7FFF), 0xF8F8F8u);
    EXPECT_EQ(RGB565To555(0xFFFF), 0x7FFFu);
    // Green goes from six bits to five by losing its lowest bit: 63 becomes 31.
    EXPECT_EQ(RGB565To555(0x07E0), 0x03E0u);
    EXPECT_EQ(RGB565To555(0xFFFFFF), 0xFF7FFFu);  // upper bits pass through

    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    uint32_t wide[2];
    // The last two arguments are the row pitches in bytes: 2 * 3 for the source and 2 * 4 for the
    // target. The first byte in memory ends up lowest and the top byte is zero.
    WidenRect24To32(rgb, wide, 2, 1, 6, 8);
    EXPECT_EQ(wide[0], 0x030201u);
    EXPECT_EQ(wide[1], 0x060504u);
    uint8_t back[6] = {};
    NarrowRect32To24(wide, back, 2, 1, 8, 6);
    EXPECT_EQ(0, std::memcmp(back, rgb, 6));

    uint16_t px[2] = {0xFFFF, 0x07E0};
    // Source and target are the same buffer, so the conversion has to work in place.
    ConvertRect565To555(px, px, 2, 1, 4, 4);
    EXPECT_EQ(px[0], 0x7FFF);
    EXPECT_EQ(px[1], 0x03E0);
}

TEST(PixelRows, KeyedAndTintedCopies) {
    uint16_t src[3] = {1, 0xF81F, 3};
    auto dst = Canvas(3);
    CopyRowKeyed16(src, dst.data(), 3, 0xF81F);
    EXPECT_EQ(dst, (std::vector<uint16_t>{1, 0x1111, 3}));
    dst = Canvas(3);
    // A 16-bit pixel can never equal this 32-bit value, so no pixel is skipped.
    CopyRowKeyed16(src, dst.data(), 3, 0xFFFFFFFF);  // no key: everything
    EXPECT_EQ(dst, (std::vector<uint16_t>{1, 0xF81F, 3}));

    uint32_t s32[2] = {5, 0xFF00FF}, d32[2] = {9, 9};
    CopyRowKeyed32(s32, d32, 2, 0xFF00FF);
    EXPECT_EQ(d32[0], 5u);
    EXPECT_EQ(d32[1], 9u);

    uint16_t glyph[3] = {0, 0xFFFF, 7};
    dst = Canvas(3);
    // Key 7 leaves the third pixel alone; the others get 1 added.
    TintRowKeyed16(glyph, dst.data(), 3, 7, 1);  // 0xFFFF + 1 wraps in 16 bits
    EXPECT_EQ(dst, (std::vector<uint16_t>{1, 0, 0x1111}));

    uint8_t g24[3] = {0xFF, 0xFF, 0xFF}, t24[3] = {};
    TintRowKeyed24(g24, t24, 1, 0, 1);
    EXPECT_EQ(t24[0], 0);
    EXPECT_EQ(t24[2], 0);
}

TEST(PixelRows, ByteRunRows) {
    Row row;
    // A positive control byte is followed by that many literal pixels, a negative one by a single
    // pixel to repeat, and 0 ends the row. This row is 2 + 3 = 5 pixels wide.
    row.c(2).p(0xA).p(0xB).c(-3).p(0xC).c(0);
    auto dst = Canvas(6);
    EXPECT_EQ(DecodeByteRunRow(row.begin(), row.end(), dst.data(), 5), row.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xA, 0xB, 0xC, 0xC, 0xC, 0x1111}));
    // One pixel short of the width, one pixel beyond it: malformed, never written past.
    EXPECT_EQ(DecodeByteRunRow(row.begin(), row.end(), dst.data(), 6), nullptr);
    dst = Canvas(6);
    EXPECT_EQ(DecodeByteRunRow(row.begin(), row.end(), dst.data(), 4), nullptr);
    EXPECT_EQ(dst[4], 0x1111);
    // No terminator inside the buffer.
    EXPECT_EQ(DecodeByteRunRow(row.begin(), row.end() - 1, dst.data(), 5), nullptr);
    // Skipping takes no width: it only walks the runs to the terminator.
    EXPECT_EQ(SkipByteRunRow(row.begin(), row.end()), row.end());

    // A repeat of the key is transparent; a literal key pixel is drawn.
    Row keyed;
    keyed.c(1).p(0xF81F).c(-2).p(0xF81F).c(-1).p(5).c(0);
    dst = Canvas(4);
    EXPECT_EQ(DecodeByteRunRowKeyed(keyed.begin(), keyed.end(), dst.data(), 4, 0xF81F), keyed.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xF81F, 0x1111, 0x1111, 5}));

    // Clipped decode: skip 2 pixels (splitting the repeat), write 2.
    dst = Canvas(3);
    // Skipping A and B leaves three of C, of which two are written. The return value is still the
    // end of the full row, so a caller can go on to the next one.
    EXPECT_EQ(DecodeByteRunRowPart(row.begin(), row.end(), dst.data(), 2, 2, 0xFFFFFFFF), row.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xC, 0xC, 0x1111}));

    Row conv = row;
    EXPECT_NE(ConvertByteRunRow(conv.b.data(), conv.end()), nullptr);
    Row expect;
    // Only the pixels change; control bytes stay as they are, and a repeat has just one stored
    // pixel to convert.
    expect.c(2).p(uint16_t(RGB565To555(0xA))).p(uint16_t(RGB565To555(0xB))).c(-3).p(uint16_t(RGB565To555(0xC))).c(0);
    EXPECT_EQ(conv.b, expect.b);
}

TEST(PixelRows, WordRunRows) {
    // low: 2 literals; high: repeat 3; then low: transparent 1 (0xDF); high 0: end.
    Row row;
    // Control bytes come in pairs, with the data of both behind them: A and B belong to the 2, C
    // to the -3. Then -33 means 33 - 32 = 1 transparent pixel, and the length word counts itself,
    // giving 12.
    row.c(2).c(-3).p(0xA).p(0xB).p(0xC).c(-33).c(0).word();
    auto dst = Canvas(7);
    // This variant paints transparent pixels with the last argument; the keyed one below leaves
    // the target's pixel there.
    EXPECT_EQ(DecodeWordRunRow(row.begin(), row.end(), dst.data(), 6, 0xFFFF), row.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xA, 0xB, 0xC, 0xC, 0xC, 0xFFFF, 0x1111}));
    dst = Canvas(6);
    EXPECT_EQ(DecodeWordRunRowKeyed(row.begin(), row.end(), dst.data(), 6), row.end());
    EXPECT_EQ(dst[5], 0x1111);
    dst = Canvas(3);
    EXPECT_EQ(DecodeWordRunRowPart(row.begin(), row.end(), dst.data(), 1, 3), row.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xB, 0xC, 0xC}));

    const uint8_t* next;
    EXPECT_EQ(MeasureWordRunRow(row.begin(), row.end(), &next), 6);
    // Too wide for the target: refused, nothing written past the target.
    dst = Canvas(6, 0x2222);
    EXPECT_EQ(DecodeWordRunRow(row.begin(), row.end(), dst.data(), 4, 0xFFFF), nullptr);

    struct Case { int control; int pixels; };
    // The edges of the ranges: -1 to -32 repeat 1 to 32 pixels, -33 to -127 skip 1 to 95, and -128
    // is a repeat of 128 rather than a skip of 96.
    for (Case k : {Case{-128, 128}, Case{-32, 32}, Case{-127, 95}, Case{-33, 1}}) {
        Row r;
        r.c(k.control).c(0);
        // Repeats need a pixel behind the control word, while transparent runs carry no data.
        if (k.control >= -32 || k.control == -128) r.p(0x1234);
        r.word();
        EXPECT_EQ(MeasureWordRunRow(r.begin(), r.end(), &next), k.pixels) << k.control;
    }

    Row empty;
    empty.word();  // length 2: a transparent row
    dst = Canvas(3);
    EXPECT_EQ(DecodeWordRunRow(empty.begin(), empty.end(), dst.data(), 3, 0xFFFF), empty.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF}));
    dst = Canvas(3);
    EXPECT_EQ(DecodeWordRunRowKeyed(empty.begin(), empty.end(), dst.data(), 3), empty.end());
    EXPECT_EQ(dst[0], 0x1111);

    // Malformed: length word below 2, past the buffer, or no terminating high byte.
    uint8_t shortLen[4] = {1, 0, 0, 0};
    EXPECT_EQ(MeasureWordRunRow(shortLen, shortLen + 4, &next), -1);
    uint8_t longLen[4] = {9, 0, 0, 0};
    EXPECT_EQ(MeasureWordRunRow(longLen, longLen + 4, &next), -1);
    Row open;
    // Both controls are literals, so another control word is due, but the row's length is used up
    // after pixel 2.
    open.c(1).c(1).p(1).p(2).word();
    EXPECT_EQ(MeasureWordRunRow(open.begin(), open.end(), &next), -1);
}

TEST(PixelRows, ShadowRows) {
    Row mask;
    // Non-negative bytes step over pixels and negative ones halve them: step 1, halve 2, step 5,
    // halve 9. That describes 17 pixels, far more than the targets below hold.
    mask.c(1).c(-2).c(5).c(-9).word();
    std::vector<uint16_t> dst{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(ShadeRow16(mask.begin(), mask.end(), dst.data(), 4, ShadowMask565), mask.end());
    // Each channel is halved by itself: 31, 63, 31 become 15, 31, 15, which packs to 0x7BEF. The
    // mask keeps a channel's low bit from sliding into its neighbour.
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xFFFF, 0x7BEF, 0x7BEF, 0xFFFF}));  // halving stops at width
    std::vector<uint16_t> d555{0x7FFF};
    Row one;
    one.c(-1).word();
    ShadeRow16(one.begin(), one.end(), d555.data(), 1, ShadowMask555);
    EXPECT_EQ(d555[0], 0x3DEF);
    dst = {0xFFFF, 0xFFFF};
    // Starts at the mask's pixel 2, the second halved one; pixel 3 falls in the step of 5.
    EXPECT_EQ(ShadeRowPart16(mask.begin(), mask.end(), dst.data(), 2, 2, ShadowMask565), mask.end());
    EXPECT_EQ(dst, (std::vector<uint16_t>{0x7BEF, 0xFFFF}));

    uint8_t p24[6] = {200, 100, 50, 9, 9, 9};
    // The mask covers one pixel though two are allowed, so the second keeps its 9s.
    ShadeRow24(one.begin(), one.end(), p24, 0, 2);
    EXPECT_EQ(p24[0], 100);
    EXPECT_EQ(p24[2], 25);
    EXPECT_EQ(p24[3], 9);
    uint32_t p32[1] = {0xFFFFFFFF};
    ShadeRow32(one.begin(), one.end(), p32, 0, 1);
    // The top byte is cleared, not halved.
    EXPECT_EQ(p32[0], 0x7F7F7Fu);

    const uint8_t* next;
    // Length 2 is refused here, whereas for word runs it is a valid, fully transparent row.
    uint8_t noControl[2] = {2, 0};
    EXPECT_EQ(MeasureShadowRow(noControl, noControl + 2, &next), -1);
}

TEST(PixelRows, ScaleNearest) {
    uint32_t src[4] = {10, 11, 12, 13}, dst[2] = {};
    ScaleNearest(src, 4, 1, dst, 2, 1);
    EXPECT_EQ(dst[0], 10u);
    // The target's ends map to the source's ends, so two pixels out of four take columns 0 and 3,
    // not 0 and 2.
    EXPECT_EQ(dst[1], 13u);
    uint32_t grid[6] = {1, 2, 3, 4, 5, 6}, one[1] = {};
    ScaleNearest(grid, 3, 2, one, 1, 1);
    EXPECT_EQ(one[0], 1u);
}

// The decoders take a quick path for well-formed rows. Whatever a row holds, they must write what
// the careful clipped decoders write over the full width (word runs: what the format says, whole
// and cut to a random part), and accept or refuse it as before. Rows are made of random runs, then
// damaged at random.
TEST(PixelRows, WholeRowDecodersAgreeWithTheClippedDecoders) {
    uint32_t seed = 12345;
    // Returns a number below n, which must not be 0. The fixed seed makes each round repeatable.
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const uint16_t key = 0xF81F;
    for (int round = 0; round < 4000; ++round) {
        const int width = 1 + int(next(60));
        const bool wordRuns = round % 2 == 1;
        Row row;
        row.b = RandomRunRow(next, width, key, wordRuns);
        Damage(next, row.b);

        // Four pixels beyond the width catch writes past the end.
        auto whole = Canvas(width + 4, 0x2222), part = Canvas(width + 4, 0x2222);
        const uint8_t *a, *b;
        if (!wordRuns) {
            a = DecodeByteRunRowKeyed(row.begin(), row.end(), whole.data(), width, key);
            b = DecodeByteRunRowPart(row.begin(), row.end(), part.data(), 0, width, key);
            ASSERT_EQ(whole, part) << "byte runs, round " << round;
            // The whole-row decoder is the stricter one: it also refuses a row of the wrong width,
            // which the clipped decoder may accept. Pixels must match even then.
            ASSERT_TRUE(a == nullptr || a == b) << round;
            const uint8_t* end;
            const int described = MeasureByteRunRow(row.begin(), row.end(), &end);
            // Byte runs have to describe exactly width pixels and reach their terminator.
            ASSERT_EQ(a != nullptr, described == width && end != nullptr) << round;
            auto plain = Canvas(width + 4, 0x2222), plainPart = Canvas(width + 4, 0x2222);
            const uint8_t* c = DecodeByteRunRow(row.begin(), row.end(), plain.data(), width);
            DecodeByteRunRowPart(row.begin(), row.end(), plainPart.data(), 0, width, 0xFFFFFFFF);
            ASSERT_EQ(plain, plainPart) << round;
            // The key changes which pixels are written, never whether the row is accepted.
            ASSERT_EQ(c, a) << round;
        } else {
            const ReferenceRow reference = ReadWordRuns(row.b);
            // Copied before decoding, so that Painted starts from the untouched canvas.
            const std::vector<uint16_t> blank = whole;
            a = DecodeWordRunRowKeyed(row.begin(), row.end(), whole.data(), width);
            b = DecodeWordRunRowPart(row.begin(), row.end(), part.data(), 0, width);
            ASSERT_EQ(whole, part) << "word runs, round " << round;
            ASSERT_EQ(whole, Painted(reference, blank, 0, width)) << round;
            ASSERT_TRUE(a == nullptr || a == b) << round;
            // The clipped decoder judges only the format; the row's width plays no part.
            ASSERT_EQ(b != nullptr, reference.wellFormed) << round;
            const uint8_t* end;
            const int described = MeasureWordRunRow(row.begin(), row.end(), &end);
            // Unlike byte runs, a word-run row may be narrower than the target; only a wider one
            // is refused.
            ASSERT_EQ(a != nullptr, described >= 0 && described <= width) << round;
            ASSERT_EQ(described, reference.wellFormed ? int(reference.pixels.size()) : -1) << round;
            if (described >= 0) {
                // The next row is found through the length word, not through the place where the
                // terminator was met.
                ASSERT_EQ(end, row.begin() + (row.b[0] | row.b[1] << 8)) << round;
            }
            // A part from anywhere in the row to anywhere, also past its end.
            const int skip = int(next(uint32_t(width + 8))), count = int(next(uint32_t(width + 4)));
            auto cut = Canvas(count + 4, 0x2222);
            const uint8_t* c = DecodeWordRunRowPart(row.begin(), row.end(), cut.data(), skip, count);
            ASSERT_EQ(cut, Painted(reference, Canvas(count + 4, 0x2222), skip, count)) << round;
            // Clipping must not change the answer: any part of a row gives the same end, or the
            // same refusal.
            ASSERT_EQ(c, b) << round;
        }
    }
}

TEST(PixelRows, KeyedCopiesOfEveryLengthAndAlignment) {
    std::vector<uint8_t> source(2 * 80 + 1), target(2 * 80 + 1), expected;
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 % 5 == 0 ? 0x1F : i * 13);
    // One of source and target starts at an odd byte of its buffer and the other at an even one,
    // then they swap.
    for (int offset = 0; offset < 2; ++offset)
        for (int count = 0; count <= 40; ++count) {
            for (size_t i = 0; i < target.size(); ++i) target[i] = uint8_t(0xA0 + i);
            // Copies the full target, so the comparison also covers the bytes before and after the
            // row.
            expected = target;
            for (int i = 0; i < count; ++i) {
                uint16_t v;
                // memcpy is needed because the address may be odd; reading through a uint16_t
                // pointer there would be undefined.
                std::memcpy(&v, &source[size_t(offset + 2 * i)], 2);
                if (v != 0x1F1F) std::memcpy(&expected[size_t(1 - offset + 2 * i)], &v, 2);
            }
            CopyRowKeyed16(&source[size_t(offset)], &target[size_t(1 - offset)], count, 0x1F1F);
            ASSERT_EQ(target, expected) << offset << " " << count;
        }
}
