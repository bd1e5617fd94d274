/*
 * Checks the LZRW1KH decompressor first on small hand-made chunks, then against a plain
 * byte-by-byte decoder kept here as the yardstick. RandomSequence builds valid chunk sequences and
 * reports their expanded size; the last test decodes them at several capacities, then again cut
 * short or altered. Decoding, measuring and the yardstick must return the same number, the bytes
 * written or -1. Buffers are prefilled with 0xEE and made longer than the stated capacity where a
 * write past the end has to show.
 */
#include "engine/lzrw1kh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Gfx;

namespace {

// Returns the whole buffer, not just the n bytes written, so comparing it with an exact vector
// works only when capacity equals the expected output size.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& chunk, size_t capacity, int64_t* n) {
    std::vector<uint8_t> out(capacity, 0xEE);
    *n = DecompressLZRW1KH(chunk.data(), chunk.size(), out.data(), out.size());
    return out;
}

}  // namespace

TEST(LZRW1KH, ChunkItems) {
    int64_t n;
    EXPECT_EQ(DecompressLZRW1KH(nullptr, 0, nullptr, 0), 0);
    // A chunk holding nothing but its flag byte is valid and expands to nothing.
    Expand({0x01}, 4, &n);
    EXPECT_EQ(n, 0);

    auto out = Expand({0x80, 1, 2, 3}, 3, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));

    // Literal 0x41, then a copy of offset 1 and length 6 overlapping what it writes.
    out = Expand({0x01, 0x40, 0x00, 0x41, 0x00, 0x13}, 7, &n);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(out, std::vector<uint8_t>(7, 0x41));

    // An item with offset 0 is a run: the 12-bit count is 0, 16 is added, and the last byte is the
    // value repeated.
    out = Expand({0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x7F}, 16, &n);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0x7F));
    // The longest run: 0x0F * 256 + 0xFF + 16 = 4111. A larger high byte would make the offset
    // nonzero and turn the item into a copy.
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
        // The decoder is told c.capacity, so the eight extra bytes must keep their 0xEE. Bytes
        // below the capacity may have been written before the refusal and are not checked.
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
    // Each chunk follows a little-endian 16-bit length. The second one's item 0x00 0x30 means
    // offset 3 and length 0 + 3, which reaches back over the chunk border to 7, 8, 9.
    EXPECT_EQ(DecompressChunkSequence(seq.data(), seq.size(), out.data(), out.size()), 6);
    EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 6)), (std::vector<uint8_t>{7, 8, 9, 7, 8, 9}));

    // A chunk length that runs past the sequence, and a dangling length byte.
    std::vector<uint8_t> past{5, 0, 0x80, 1};
    EXPECT_EQ(DecompressChunkSequence(past.data(), past.size(), out.data(), out.size()), -1);
    std::vector<uint8_t> dangling{1, 0, 0x80, 3};
    // The first chunk is a lone stored flag and expands to nothing; the single byte 3 left after
    // it can't form a length word.
    EXPECT_EQ(DecompressChunkSequence(dangling.data(), dangling.size(), out.data(), out.size()), -1);
}

namespace {

// The decompressor written out as the format describes it, one byte at a time, with the same
// bounds; the fast one must agree with it on every input, valid or not.
int64_t ReferenceExpand(const uint8_t* chunk, size_t length, uint8_t* base, size_t pos, size_t capacity) {
    // base is the start of the whole output and pos is where this chunk begins, so copies can
    // reach earlier chunks. The result counts this chunk's bytes only.
    if (length <= 1) return 0;
    const size_t start = pos;
    if (chunk[0] == LZRW1KHStoredFlag) {
        // pos never exceeds capacity, so the subtraction can't wrap; comparing the room left also
        // avoids an overflowing sum.
        if (length - 1 > capacity - pos) return -1;
        for (size_t i = 1; i < length; ++i) base[pos++] = chunk[i];
        return int64_t(length - 1);
    }
    size_t at = 1, bits = 0;
    unsigned control = 0;
    while (at < length) {
        if (bits == 0) {
            // A control word needs at least one item byte behind it, hence three. A chunk that
            // ends right after its sixteenth item is fine, because the loop stops before asking
            // for another word.
            if (length - at < 3) return -1;
            // The control word is big-endian, unlike the chunk length, and its bits are used from
            // the top down.
            control = unsigned(chunk[at]) << 8 | chunk[at + 1];
            at += 2;
            bits = 16;
        }
        const bool item = control & 0x8000;
        control <<= 1;
        --bits;
        if (!item) {
            if (pos >= capacity) return -1;
            base[pos++] = chunk[at++];
        } else if (length - at < 2) {
            return -1;
        } else if (size_t offset = size_t(chunk[at]) * 16 + (chunk[at + 1] >> 4); offset != 0) {
            // The low four bits give lengths of 3 to 18; the other twelve bits hold the offset, 1
            // to 4095.
            const size_t count = (chunk[at + 1] & 15u) + 3;
            at += 2;
            if (offset > pos || count > capacity - pos) return -1;
            // Must go forward one byte at a time: when the offset is smaller than the count, later
            // bytes read what this loop has just written.
            for (size_t i = 0; i < count; ++i, ++pos) base[pos] = base[pos - offset];
        } else {
            if (length - at < 4) return -1;
            const size_t count = size_t(chunk[at + 1]) * 256 + chunk[at + 2] + 16;
            if (count > capacity - pos) return -1;
            for (size_t i = 0; i < count; ++i) base[pos++] = chunk[at + 3];
            at += 4;
        }
    }
    return int64_t(pos - start);
}

int64_t ReferenceSequence(const std::vector<uint8_t>& seq, uint8_t* out, size_t capacity) {
    size_t read = 0, written = 0;
    while (read < seq.size()) {
        if (seq.size() - read < 2) return -1;
        const size_t length = seq[read] | size_t(seq[read + 1]) << 8;
        read += 2;
        if (length > seq.size() - read) return -1;
        // written goes in as the chunk's starting position while base stays put, which keeps
        // offsets relative to the entire output.
        const int64_t n = ReferenceExpand(seq.data() + read, length, out, written, capacity);
        if (n < 0) return -1;
        written += size_t(n);
        read += length;
    }
    return int64_t(written);
}

// Compressed chunks of every item: literals, copies of every length at short offsets (which
// overlap what they write) and long ones (reaching into earlier chunks), runs, and stored chunks.
std::vector<uint8_t> RandomSequence(uint32_t seed, size_t chunks, size_t* expanded) {
    // Advances the captured seed and drops its low eight bits, which repeat after short periods in
    // a generator with a power-of-two modulus. The same seed gives the same sequence.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    std::vector<uint8_t> seq;
    size_t produced = 0;
    for (size_t c = 0; c < chunks; ++c) {
        std::vector<uint8_t> chunk;
        if (next() % 5 == 0) {
            chunk.push_back(LZRW1KHStoredFlag);
            for (uint32_t i = 0, n = next() % 300; i < n; ++i) chunk.push_back(uint8_t(next()));
            produced += chunk.size() - 1;
        } else {
            chunk.push_back(0x01);
            const uint32_t items = 1 + next() % 120;
            size_t control = 0;
            for (uint32_t i = 0; i < items; ++i) {
                // Reserves a zeroed control word before each group of sixteen items and keeps its
                // index, since a pointer would dangle once the vector grows.
                if (i % 16 == 0) {
                    control = chunk.size();
                    chunk.insert(chunk.end(), {0, 0});
                }
                const uint32_t kind = next() % 8;
                const unsigned bit = 0x8000u >> (i % 16);
                // With no output yet there is nothing to copy from, so the item has to be a
                // literal. Its control bit is already zero.
                if (kind < 3 || produced == 0) {
                    chunk.push_back(uint8_t(next()));
                    produced += 1;
                    continue;
                }
                // Sets this item's bit in the reserved word, then stores the word back with the
                // high byte first.
                const uint16_t word = uint16_t(chunk[control] << 8 | chunk[control + 1] | bit);
                chunk[control] = uint8_t(word >> 8);
                chunk[control + 1] = uint8_t(word);
                if (kind == 7) {
                    const uint32_t count = next() % 300;
                    chunk.insert(chunk.end(), {0, uint8_t(count >> 8), uint8_t(count), uint8_t(next())});
                    produced += count + 16;
                } else {
                    // Offsets can't point before the output or exceed twelve bits. Kinds 3 to 5
                    // stay within 20 bytes, which often overlaps; kind 6 uses the full reach.
                    // Starting at 1 matters, as offset 0 would be read as a run.
                    const size_t reach = std::min<size_t>(produced, 4095);
                    const size_t offset = kind < 6 ? 1 + next() % std::min<size_t>(reach, 20) : 1 + next() % reach;
                    const uint32_t length = next() % 16;
                    // Offset 300 is stored as 18 and 12 in the upper nibble, since 18 * 16 + 12 =
                    // 300.
                    chunk.insert(chunk.end(), {uint8_t(offset >> 4), uint8_t((offset & 15) << 4 | length)});
                    produced += length + 3;
                }
            }
        }
        seq.push_back(uint8_t(chunk.size()));
        seq.push_back(uint8_t(chunk.size() >> 8));
        seq.insert(seq.end(), chunk.begin(), chunk.end());
    }
    *expanded = produced;
    return seq;
}

}  // namespace

TEST(LZRW1KH, DecodingAndMeasuringAgreeWithTheByteByByteDecoderOnValidAndDamagedInput) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        size_t expanded = 0;
        const std::vector<uint8_t> seq = RandomSequence(seed, 1 + seed % 7, &expanded);
        // Room for exactly the output, one byte too little, and plenty.
        for (size_t capacity : {expanded, expanded ? expanded - 1 : 0, expanded + 100}) {
            std::vector<uint8_t> want(capacity + 16, 0xEE), got(capacity + 16, 0xEE);
            const int64_t n = ReferenceSequence(seq, want.data(), capacity);
            ASSERT_EQ(DecompressChunkSequence(seq.data(), seq.size(), got.data(), capacity), n) << seed;
            // Measuring writes nothing, yet must apply the same capacity limit and refuse the same
            // input.
            ASSERT_EQ(MeasureChunkSequence(seq.data(), seq.size(), capacity), n) << seed;
            // Refused input may leave different partial output in the two buffers, so contents are
            // compared only on success.
            if (n >= 0) {
                ASSERT_EQ(got, want) << seed;
            }
            for (size_t i = capacity; i < got.size(); ++i) ASSERT_EQ(got[i], 0xEE) << seed;
        }
        // Confirms that the generated data is valid and fits exactly; otherwise both decoders
        // could agree on -1 and prove little.
        ASSERT_GE(ReferenceSequence(seq, std::vector<uint8_t>(expanded).data(), expanded), 0) << seed;
        // Cut short or with one byte changed, the data is refused or decoded alike.
        for (size_t cut = 0; cut < seq.size(); cut += 1 + seq.size() / 60) {
            std::vector<uint8_t> damaged(seq.begin(), seq.begin() + cut), flipped = seq;
            flipped[cut] ^= uint8_t(0x5A + cut);
            for (const auto* input : {&damaged, &flipped}) {
                std::vector<uint8_t> want(expanded + 8, 0xEE), got(expanded + 8, 0xEE);
                const int64_t n = ReferenceSequence(*input, want.data(), expanded);
                ASSERT_EQ(DecompressChunkSequence(input->data(), input->size(), got.data(), expanded), n)
                    << seed << " " << cut;
                ASSERT_EQ(MeasureChunkSequence(input->data(), input->size(), expanded), n) << seed << " " << cut;
                if (n >= 0) {
                    ASSERT_EQ(got, want) << seed << " " << cut;
                }
            }
        }
    }
}
