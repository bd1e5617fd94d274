/*
 * Works along rows of 16-bit pixels, either copying all but one key colour or masking and shifting
 * pixels in place. Both functions carry one index from wide blocks down to single pixels, so each
 * loop starts where the one before stopped. Loads and stores use memcpy or unaligned intrinsics,
 * and a count of zero or less touches nothing.
 */
#include "platform/pixel_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

void CopyPixelsKeyed16(const void* source, void* target, int count, uint16_t key) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    int i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(int16_t(key));
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
        const __m128i keyed = _mm_cmpeq_epi16(v, k);
        // Two mask bits stand for each pixel: 0 means no pixel matched the key, 0xFFFF that all
        // eight did, and then nothing is stored.
        const int mask = _mm_movemask_epi8(keyed);
        if (mask == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 2 * i), v);
        } else if (mask != 0xFFFF) {
            // Mixed: keyed pixels take the target's own value back.
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 2 * i));
            const __m128i out = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 2 * i), out);
        }
    }
#else
    for (; i + 4 <= count; i += 4) {
        uint16_t v[4];
        std::memcpy(v, s + 2 * i, 8);
        if (v[0] != key && v[1] != key && v[2] != key && v[3] != key) {
            std::memcpy(t + 2 * i, v, 8);
            continue;
        }
        // Here keyed pixels are skipped one by one, so their target bytes are not even rewritten.
        for (int j = 0; j < 4; ++j)
            if (v[j] != key) std::memcpy(t + 2 * (i + j), &v[j], 2);
    }
#endif
    for (; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, s + 2 * i, 2);
        if (v != key) std::memcpy(t + 2 * i, &v, 2);
    }
}

void HalvePixels16(void* target, int count, uint16_t mask) {
    uint8_t* t = static_cast<uint8_t*>(target);
    int i = 0;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi16(int16_t(mask));
    for (; i + 8 <= count; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(t + 2 * i);
        _mm_storeu_si128(p, _mm_srli_epi16(_mm_and_si128(_mm_loadu_si128(p), m), 1));
    }
#endif
    // Shadow spans are short, so the tail matters: four pixels in one word. The mask clears each
    // pixel's lowest bit, so nothing shifts from one pixel into the next.
    const uint64_t wide = uint64_t(mask) * 0x0001000100010001ull;
    for (; i + 4 <= count; i += 4) {
        uint64_t v;
        std::memcpy(&v, t + 2 * i, 8);
        v = (v & wide) >> 1;
        std::memcpy(t + 2 * i, &v, 8);
    }
    for (; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, t + 2 * i, 2);
        // With mask 0xF7DE, the pixel 0xFFFF becomes 0xF7DE and then 0x7BEF, each 565 channel
        // halved without spilling into its neighbour.
        v = uint16_t((v & mask) >> 1);
        std::memcpy(t + 2 * i, &v, 2);
    }
}

}  // namespace Platform
