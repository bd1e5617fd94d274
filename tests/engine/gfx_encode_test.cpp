/*
 * Each encoder's output is fed to the matching decoder, and the result is compared with the input.
 * The chunk compressor is tried on byte buffers, the byte-run and word-run encoders on one 16-bit
 * row with and without a colour key, and the shadow encoder on a row of dark flags. The measuring
 * functions must report the same row width as the encoder was given.
 */
#include "engine/gfx_encode.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/lzrw1kh.h"
#include "engine/pixel_rows.h"

using namespace Gfx;

namespace {

// The caller must know the expanded size, since it sets the output buffer; a different count from
// the decompressor is recorded as a failure.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& seq, size_t size) {
    std::vector<uint8_t> out(size);
    EXPECT_EQ(DecompressChunkSequence(seq.data(), seq.size(), out.data(), out.size()), int64_t(size));
    return out;
}

}  // namespace

TEST(GfxEncode, CompressorRoundTripsAndShrinksPictures) {
    // The fixed seed makes the noise the same on each run.
    std::mt19937 rng(5);
    struct Case { const char* what; std::vector<uint8_t> data; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {42}});
    std::vector<uint8_t> noise(70000);
    for (auto& b : noise) b = uint8_t(rng());
    cases.push_back({"noise over several chunks", noise});
    std::vector<uint8_t> picture;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 300; ++x) picture.push_back(uint8_t((x / 7 + y / 5) & 3));  // stripes and runs
    picture.insert(picture.end(), 5000, 0x7F);  // a long run
    cases.push_back({"picture", picture});
    for (const auto& c : cases) {
        auto seq = CompressLZRW1KH(c.data.data(), c.data.size());
        EXPECT_EQ(Expand(seq, c.data.size()), c.data) << c.what;
    }
    auto seq = CompressLZRW1KH(picture.data(), picture.size());
    // The picture has 64 * 300 + 5000 = 24200 bytes, so it must pack into fewer than 12100. Noise
    // is held to the round trip alone, as it cannot be expected to shrink.
    EXPECT_LT(seq.size(), picture.size() / 2);
}

TEST(GfxEncode, RunEncodedRowsDecodeToTheirPixels) {
    const uint16_t K = 0xF81F;
    // Transparent spans, repeats longer than one control allows, literals with neighbours equal.
    std::vector<uint16_t> row;
    row.insert(row.end(), 100, K);
    row.insert(row.end(), 140, 0x1234);
    // Steps of 3 give no two equal neighbours, so there is no run to find here.
    for (int i = 0; i < 200; ++i) row.push_back(uint16_t(i * 3));
    row.insert(row.end(), {5, 5, K, 6, K, K, 7});
    const int w = int(row.size());
    // With NoColorKey, K is an ordinary colour and has to be stored like the others.
    for (uint32_t key : {uint32_t(K), NoColorKey}) {
        auto br = EncodeByteRunRows(row.data(), w, 1, key);
        const uint8_t* next;
        EXPECT_EQ(MeasureByteRunRow(br.data(), br.data() + br.size(), &next), w);
        std::vector<uint16_t> out(size_t(w), 0);
        ASSERT_NE(DecodeByteRunRow(br.data(), br.data() + br.size(), out.data(), w), nullptr);
        // The plain decoder restores key pixels too, so the result is the same for both keys.
        EXPECT_EQ(out, row);

        auto wr = EncodeWordRunRows(row.data(), w, 1, key);
        EXPECT_EQ(MeasureWordRunRow(wr.data(), wr.data() + wr.size(), &next), w);
        EXPECT_EQ(next, wr.data() + wr.size());
        // 0x0001 does not occur in the row, so where it survives the decoder wrote nothing.
        std::vector<uint16_t> canvas(size_t(w), 0x0001);
        ASSERT_NE(DecodeWordRunRowKeyed(wr.data(), wr.data() + wr.size(), canvas.data(), w), nullptr);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(canvas[size_t(i)], key == K && row[size_t(i)] == K ? 0x0001 : row[size_t(i)]) << i;
    }
    // A keyed byte-run encoding leaves key pixels undrawn.
    auto br = EncodeByteRunRows(row.data(), w, 1, K);
    std::vector<uint16_t> canvas(size_t(w), 0x0001);
    DecodeByteRunRowKeyed(br.data(), br.data() + br.size(), canvas.data(), w, K);
    EXPECT_EQ(canvas[0], 0x0001);
    EXPECT_EQ(canvas[100], 0x1234);

    std::vector<uint16_t> clear(50, K);
    auto empty = EncodeWordRunRows(clear.data(), 50, 1, K);
    // A wholly transparent row still takes two bytes and does not vanish from the data.
    EXPECT_EQ(empty, (std::vector<uint8_t>{2, 0}));
}

TEST(GfxEncode, ShadowRowsCoverTheRow) {
    std::vector<uint8_t> dark(300, 0);
    for (int i = 10; i < 200; ++i) dark[size_t(i)] = 1;
    auto rows = EncodeShadowRows(dark.data(), 300, 1);
    const uint8_t* next;
    EXPECT_EQ(MeasureShadowRow(rows.data(), rows.data() + rows.size(), &next), 300);
    std::vector<uint16_t> px(300, 0xFFFF);
    ShadeRow16(rows.data(), rows.data() + rows.size(), px.data(), 300, ShadowMask565);
    EXPECT_EQ(px[9], 0xFFFF);
    // Shading halves each channel: 0xFFFF >> 1 is 0x7FFF, and the mask clears the bits that slid
    // into the next channel, leaving 0x7BEF. Pixels 9, 10, 199 and 200 check both ends of the dark
    // span.
    EXPECT_EQ(px[10], 0x7BEF);
    EXPECT_EQ(px[199], 0x7BEF);
    EXPECT_EQ(px[200], 0xFFFF);
}
