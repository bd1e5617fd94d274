#include "engine/lzrw1kh.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Gfx;

namespace {

std::vector<uint8_t> Expand(const std::vector<uint8_t>& chunk, size_t capacity, int64_t* n) {
    std::vector<uint8_t> out(capacity, 0xEE);
    *n = DecompressLZRW1KH(chunk.data(), chunk.size(), out.data(), out.size());
    return out;
}

}  // namespace

TEST(LZRW1KH, ChunkItems) {
    int64_t n;
    EXPECT_EQ(DecompressLZRW1KH(nullptr, 0, nullptr, 0), 0);
    Expand({0x01}, 4, &n);
    EXPECT_EQ(n, 0);

    auto out = Expand({0x80, 1, 2, 3}, 3, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));

    // Literal 0x41, then a copy of offset 1 and length 6 overlapping what it writes.
    out = Expand({0x01, 0x40, 0x00, 0x41, 0x00, 0x13}, 7, &n);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(out, std::vector<uint8_t>(7, 0x41));

    out = Expand({0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x7F}, 16, &n);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0x7F));
    out = Expand({0x01, 0x80, 0x00, 0x00, 0x0F, 0xFF, 0x7F}, 4111, &n);
    EXPECT_EQ(n, 4111);
    EXPECT_EQ(out, std::vector<uint8_t>(4111, 0x7F));

    // Seventeen literals: a second control word after sixteen items.
    std::vector<uint8_t> many{0x01, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) many.push_back(uint8_t(i));
    many.insert(many.end(), {0x00, 0x00, 99});
    out = Expand(many, 17, &n);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(out[16], 99);
}

TEST(LZRW1KH, MalformedChunksStayInBounds) {
    struct Case { const char* what; std::vector<uint8_t> chunk; size_t capacity; };
    const Case cases[] = {
        {"copy before output start", {0x01, 0x40, 0x00, 0x41, 0x00, 0x23}, 64},
        {"copy past capacity", {0x01, 0x40, 0x00, 0x41, 0x00, 0x13}, 5},
        {"run past capacity", {0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x7F}, 15},
        {"stored past capacity", {0x80, 1, 2, 3}, 2},
        {"literal past capacity", {0x01, 0x00, 0x00, 1, 2}, 1},
        {"copy item cut short", {0x01, 0x40, 0x00, 0x41, 0x00}, 64},
        {"run item cut short", {0x01, 0x80, 0x00, 0x00, 0x00, 0x00}, 64},
        {"control word cut short", {0x01, 0x40}, 64},
        {"control word without items", {0x01, 0x40, 0x00}, 64},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.capacity + 8, 0xEE);
        EXPECT_EQ(DecompressLZRW1KH(c.chunk.data(), c.chunk.size(), out.data(), c.capacity), -1) << c.what;
        for (size_t i = c.capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.what;
    }
}

TEST(LZRW1KH, ChunkSequences) {
    std::vector<uint8_t> out(16, 0);
    EXPECT_EQ(DecompressChunkSequence(nullptr, 0, out.data(), out.size()), 0);

    // Two chunks; the second copies back into the first one's output.
    std::vector<uint8_t> seq{4, 0, 0x80, 7, 8, 9, 5, 0, 0x01, 0x80, 0x00, 0x00, 0x30};
    EXPECT_EQ(DecompressChunkSequence(seq.data(), seq.size(), out.data(), out.size()), 6);
    EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 6)), (std::vector<uint8_t>{7, 8, 9, 7, 8, 9}));

    // A chunk length that runs past the sequence, and a dangling length byte.
    std::vector<uint8_t> past{5, 0, 0x80, 1};
    EXPECT_EQ(DecompressChunkSequence(past.data(), past.size(), out.data(), out.size()), -1);
    std::vector<uint8_t> dangling{1, 0, 0x80, 3};
    EXPECT_EQ(DecompressChunkSequence(dangling.data(), dangling.size(), out.data(), out.size()), -1);
}
