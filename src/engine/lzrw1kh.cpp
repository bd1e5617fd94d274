#include "engine/lzrw1kh.h"

#include <cstring>

namespace Gfx {

namespace {

// base .. base + capacity is the whole output; pos is where this chunk starts writing. Without
// Writing nothing is written (base may be null): the chunk is only measured and checked.
template <bool Writing>
int64_t Expand(const uint8_t* chunk, size_t length, uint8_t* base, size_t pos, size_t capacity) {
    if (length <= 1) return 0;
    const size_t start = pos;
    if (chunk[0] == LZRW1KHStoredFlag) {
        size_t n = length - 1;
        if (n > capacity - pos) return -1;
        if constexpr (Writing) std::memcpy(base + pos, chunk + 1, n);
        return int64_t(n);
    }
    const uint8_t* p = chunk + 1;
    const uint8_t* end = chunk + length;
    unsigned control = 0;
    int bitsLeft = 0;
    while (p < end) {
        if (bitsLeft == 0) {
            if (end - p < 2) return -1;
            control = unsigned(p[0]) << 8 | p[1];
            p += 2;
            bitsLeft = 16;
            if (p >= end) return -1;  // a control word with no item after it
        }
        bool bit = (control & 0x8000) != 0;
        control <<= 1;
        --bitsLeft;
        if (!bit) {
            if (pos >= capacity) return -1;
            if constexpr (Writing) base[pos] = *p;
            ++pos;
            ++p;
            continue;
        }
        if (end - p < 2) return -1;
        size_t offset = size_t(p[0]) * 16 + (p[1] >> 4);
        if (offset != 0) {
            size_t count = size_t(p[1] & 0x0F) + 3;
            p += 2;
            if (offset > pos || count > capacity - pos) return -1;
            if constexpr (Writing) {
                // A copy may overlap the bytes it produces: from eight bytes back, each block of
                // eight is whole before it is copied on; one back is a run of one byte.
                uint8_t* out = base + pos;
                const uint8_t* from = out - offset;
                size_t i = 0;
                if (offset >= 8) {
                    for (; i + 8 <= count; i += 8) std::memcpy(out + i, from + i, 8);
                } else if (offset == 1) {
                    std::memset(out, *from, count);
                    i = count;
                }
                for (; i < count; ++i) out[i] = from[i];
            }
            pos += count;
        } else {
            if (end - p < 4) return -1;
            size_t count = size_t(p[1]) * 256 + p[2] + 16;
            uint8_t value = p[3];
            p += 4;
            if (count > capacity - pos) return -1;
            if constexpr (Writing) std::memset(base + pos, value, count);
            pos += count;
        }
    }
    return int64_t(pos - start);
}

template <bool Writing>
int64_t ExpandSequence(const uint8_t* source, size_t total, uint8_t* output, size_t capacity) {
    size_t read = 0, written = 0;
    while (read < total) {
        if (total - read < 2) return -1;
        size_t length = size_t(source[read]) | size_t(source[read + 1]) << 8;
        read += 2;
        if (length > total - read) return -1;
        int64_t n = Expand<Writing>(source + read, length, output, written, capacity);
        if (n < 0) return -1;
        written += size_t(n);
        read += length;
    }
    return int64_t(written);
}

}  // namespace

int64_t DecompressLZRW1KH(const uint8_t* chunk, size_t length, uint8_t* output, size_t capacity) {
    return Expand<true>(chunk, length, output, 0, capacity);
}

int64_t DecompressChunkSequence(const uint8_t* source, size_t total, uint8_t* output, size_t capacity) {
    return ExpandSequence<true>(source, total, output, capacity);
}

int64_t MeasureChunkSequence(const uint8_t* source, size_t total, size_t capacity) {
    return ExpandSequence<false>(source, total, nullptr, capacity);
}

}  // namespace Gfx
