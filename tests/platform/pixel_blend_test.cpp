#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/d3d_device.h"
#include "platform/pixel_blend.h"
#include "platform/pixel_format.h"
#include "platform/rasterizer.h"

using namespace Platform;

namespace {

struct Rule {
    PixelBlend blend;
    uint32_t srcBlend, destBlend;
};
const Rule kRules[] = {{PixelBlend::Opaque, BLEND_ONE, BLEND_ZERO},
                       {PixelBlend::Premultiplied, BLEND_ONE, BLEND_INVSRCALPHA},
                       {PixelBlend::AlphaAdd, BLEND_SRCALPHA, BLEND_ONE},
                       {PixelBlend::Add, BLEND_ONE, BLEND_ONE},
                       {PixelBlend::Mix, BLEND_SRCALPHA, BLEND_INVSRCALPHA}};

uint16_t Expected(uint32_t texel, uint16_t pixel, const Rule& rule, bool is565) {
    const uint32_t d = is565 ? UnpackRGB565Pixel(pixel) : UnpackRGB555Pixel(pixel);
    uint32_t rgb = 0;
    for (int sh = 0; sh < 24; sh += 8)
        rgb |= BlendChannel((texel >> sh) & 0xFF, (d >> sh) & 0xFF, texel >> 24, rule.srcBlend, rule.destBlend) << sh;
    return is565 ? PackRGB565Pixel(rgb) : PackRGB555Pixel(rgb);
}

void ExpectRow(const std::vector<uint32_t>& texels, const std::vector<uint16_t>& pixels, int offset, const Rule& rule,
               bool is565) {
    std::vector<uint16_t> row = pixels;
    const int count = int(texels.size()) - offset;
    // From an odd pixel on, so that the wide loads are unaligned too.
    BlendPixels16(texels.data() + offset, row.data() + offset, count, rule.blend, is565);
    for (size_t i = 0; i < row.size(); ++i) {
        const uint16_t want = int(i) < offset ? pixels[i] : Expected(texels[i], pixels[i], rule, is565);
        ASSERT_EQ(row[i], want) << int(rule.blend) << " " << is565 << " texel " << std::hex << texels[i] << " over "
                                << pixels[i] << " at " << std::dec << i;
    }
}

// The prepared form of a row of texels (a picture one row high) blended over pixels, against the rule.
void ExpectPrepared(const std::vector<uint32_t>& texels, const std::vector<uint16_t>& pixels, const Rule& rule) {
    const PreparedTexels565 prepared(texels.data(), texels.size() * 4, int(texels.size()), 1);
    std::vector<uint16_t> row = pixels;
    prepared.Blend(0, 0, row.data(), row.size() * 2, int(row.size()), 1);
    for (size_t i = 0; i < row.size(); ++i)
        ASSERT_EQ(row[i], Expected(texels[i], pixels[i], rule, true))
            << "prepared texel " << std::hex << texels[i] << " over " << pixels[i] << " at " << std::dec << i;
}

}  // namespace

// The rows follow the channel rule for every destination pixel and every alpha, with runs of clear
// and solid texels (which take short cuts) among mixed ones, and ragged ends.
TEST(PixelBlend, RowsFollowTheChannelRule) {
    std::mt19937 rng(5);
    for (const Rule& rule : kRules)
        for (bool is565 : {true, false}) {
            // Every 16-bit pixel under texels of every alpha.
            std::vector<uint32_t> texels(65536 + 5);
            std::vector<uint16_t> pixels(texels.size());
            for (size_t i = 0; i < texels.size(); ++i) {
                texels[i] = uint32_t(i * 7 % 256) << 24 | (rng() & 0xFFFFFF);
                pixels[i] = uint16_t(i);
            }
            ExpectRow(texels, pixels, 0, rule, is565);
            // Runs of eight: clear, clear and black, solid, one alpha, mixed.
            for (size_t i = 0; i < texels.size(); ++i) {
                const size_t run = i / 8 % 5;
                const uint32_t colour = rng() & 0xFFFFFF;
                texels[i] = run == 0 ? colour : run == 1 ? 0 : run == 2 ? 0xFF000000u | colour
                            : run == 3                   ? 0x80000000u | colour
                                                         : uint32_t(rng() % 3 == 0 ? 0 : rng() % 256) << 24 | colour;
                pixels[i] = uint16_t(rng());
            }
            ExpectRow(texels, pixels, 0, rule, is565);
            ExpectRow(texels, pixels, 3, rule, is565);
            // Every short length, where the row's last group overlaps the one before or the row
            // is shorter than a group.
            for (int n = 1; n <= 33; ++n) {
                std::vector<uint32_t> someTexels(texels.begin() + n * 11, texels.begin() + n * 12 + 1);
                std::vector<uint16_t> somePixels(pixels.begin() + n * 11, pixels.begin() + n * 12 + 1);
                ExpectRow(someTexels, somePixels, 1, rule, is565);
            }
        }
}

// The premultiplied rule works in integers, on texels and on their prepared form; both must give
// the pixels of the single-precision rule for every alpha, every source value and every
// destination value of each channel.
TEST(PixelBlend, PremultipliedRowsEqualTheFloatRuleInEveryCase) {
    const Rule& rule = kRules[1];
    ASSERT_EQ(rule.blend, PixelBlend::Premultiplied);
    for (bool is565 : {true, false}) {
        // 64 pixels hold every value of every channel, with the top bit of 555 set in half of them.
        std::vector<uint16_t> pixels(64);
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t r = i * 7 % 32, b = 31 - i % 32;
            pixels[i] = uint16_t(is565 ? r << 11 | i << 5 | b : (i / 32) << 15 | r << 10 | (i % 32) << 5 | b);
        }
        std::vector<uint32_t> texels(64);
        for (uint32_t alpha = 0; alpha < 256; ++alpha)
            for (uint32_t s = 0; s < 256; ++s) {
                // A different value in each channel, so that mixing them up shows. Every other
                // texel has alpha + 128, so that every pixel meets every alpha and no group of
                // eight is wholly solid (which would take a short cut).
                for (uint32_t i = 0; i < 64; ++i)
                    texels[i] = ((alpha + 128 * (i % 2)) & 255) << 24 | s << 16 | (s ^ 0x55) << 8 | (255 - s);
                ExpectRow(texels, pixels, 0, rule, is565);
                if (is565) ExpectPrepared(texels, pixels, rule);
                if (HasFailure()) return;
            }
        if (!is565) continue;
        // Colours within their alpha, as premultiplied pictures hold them, take the prepared
        // form's path without the limit to 255.
        for (uint32_t alpha = 0; alpha < 256; ++alpha)
            for (uint32_t s = 0; s <= alpha; ++s) {
                for (uint32_t i = 0; i < 64; ++i) texels[i] = alpha << 24 | s << 16 | (alpha - s) << 8 | s / 2;
                ExpectPrepared(texels, pixels, rule);
                if (HasFailure()) return;
            }
    }
}

namespace {

// A premultiplied picture (or one with channels above their alpha) in runs of run clear, solid
// and mixed texels.
std::vector<uint32_t> RunsOfTexels(std::mt19937& rng, int count, int run, bool withinAlpha) {
    std::vector<uint32_t> texels(static_cast<size_t>(count));
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t kind = uint32_t(i / size_t(run) % 4), colour = rng() & 0xFFFFFF;
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
        uint32_t t = alpha << 24 | colour;
        if (withinAlpha) {
            auto within = [&](int sh) { return ((colour >> sh) & 0xFF) * alpha / 255 << sh; };
            t = alpha << 24 | within(16) | within(8) | within(0);
        }
        texels[i] = t;
    }
    return texels;
}

}  // namespace

// The prepared form of a picture blends as its texels do, from any texel on, over rows of any
// width, also where its short cuts (solid and clear groups) meet mixed texels and where whole
// groups are clear or solid.
TEST(PixelBlend, PreparedTexelsBlendAsTheTexelsThemselves) {
    std::mt19937 rng(17);
    const int w = 45, h = 6;
    const std::pair<int, bool> cases[] = {{5, true}, {5, false}, {9, true}, {9, false}};  // runs, within alpha
    for (auto [run, withinAlpha] : cases) {
        const std::vector<uint32_t> texels = RunsOfTexels(rng, w * h, run, withinAlpha);
        const PreparedTexels565 prepared(texels.data(), size_t(w) * 4, w, h);
        for (int width = 1; width <= w; ++width)
            for (int column : {0, 3, w - width}) {
                if (column + width > w) continue;
                std::vector<uint16_t> pixels(size_t(w) * h + 1);  // rows from the second pixel on
                for (uint16_t& p : pixels) p = uint16_t(rng());
                std::vector<uint16_t> want = pixels, got = pixels;
                const int row = width % 3, rows = h - row;
                RectBlendOf(PixelBlend::Premultiplied, true)(texels.data() + size_t(row) * w + column, size_t(w) * 4,
                                                             want.data() + 1, size_t(w) * 2, width, rows);
                prepared.Blend(column, row, got.data() + 1, size_t(w) * 2, width, rows);
                ASSERT_EQ(got, want) << withinAlpha << " runs of " << run << " width " << width << " from " << column
                                     << "," << row;
            }
    }
}

// Two prepared pictures blended in one pass give what blending one and then the other gives, from
// any texels on in each, over rows of any width, where either is clear, solid or mixed for a whole
// group of eight or in part (the runs of the two pictures fall apart), within alpha or not.
TEST(PixelBlend, LayeredPreparedTexelsBlendAsOneAfterTheOther) {
    std::mt19937 rng(29);
    const int w = 45, h = 6;
    for (bool underWithin : {true, false})
        for (bool overWithin : {true, false}) {
            const std::vector<uint32_t> under = RunsOfTexels(rng, w * h, 11, underWithin);
            const std::vector<uint32_t> over = RunsOfTexels(rng, w * h, 9, overWithin);
            const PreparedTexels565 lower(under.data(), size_t(w) * 4, w, h), upper(over.data(), size_t(w) * 4, w, h);
            for (int width = 1; width <= w; ++width)
                for (int column : {0, 2, w - width}) {
                    if (column + width > w) continue;
                    const int overColumn = (column + width * 7) % (w - width + 1);
                    std::vector<uint16_t> pixels(size_t(w) * h + 1);  // rows from the second pixel on
                    for (uint16_t& p : pixels) p = uint16_t(rng());
                    std::vector<uint16_t> want = pixels, got = pixels;
                    const int row = width % 3, overRow = width % 2, rows = h - std::max(row, overRow);
                    lower.Blend(column, row, want.data() + 1, size_t(w) * 2, width, rows);
                    upper.Blend(overColumn, overRow, want.data() + 1, size_t(w) * 2, width, rows);
                    PreparedTexels565::BlendLayered(lower, column, row, upper, overColumn, overRow, got.data() + 1,
                                                    size_t(w) * 2, width, rows);
                    ASSERT_EQ(got, want) << underWithin << overWithin << " width " << width << " from " << column
                                         << "," << row << " and " << overColumn << "," << overRow;
                }
        }
}
