#include "platform/pixel_blend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

namespace {

// One pixel by the channel rules: the reference the wide path must equal, and the row's tail.
template <PixelBlend B, bool Is565>
inline uint16_t BlendOne(uint32_t s, uint16_t p) {
    const uint32_t sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
    uint32_t dr, dg, db;
    if constexpr (Is565) {
        dr = uint32_t(p >> 11) << 3, dg = uint32_t((p >> 5) & 63) << 2, db = uint32_t(p & 31) << 3;
    } else {
        dr = uint32_t((p >> 10) & 31) << 3, dg = uint32_t((p >> 5) & 31) << 3, db = uint32_t(p & 31) << 3;
    }
    auto channel = [&](uint32_t cs, uint32_t cd) -> uint32_t {
        if constexpr (B == PixelBlend::Opaque) {
            return cs;
        } else if constexpr (B == PixelBlend::Add) {
            return std::min(255u, cs + cd);
        } else {
            const float a = float(s >> 24) / 255.0f;
            const float inv = 1.0f - a;
            const float fs = float(cs), fd = float(cd);
            if constexpr (B == PixelBlend::Premultiplied) return uint32_t(std::min(255, int(fd * inv + 0.5f + fs)));
            else if constexpr (B == PixelBlend::AlphaAdd) return uint32_t(std::min(255, int(fs * a + fd)));
            else return uint32_t(std::clamp(int(fd * inv + fs * a), 0, 255));
        }
    };
    const uint32_t r = channel(sr, dr), g = channel(sg, dg), b = channel(sb, db);
    if constexpr (Is565) return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    else return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

#if defined(__SSE2__)

// Four texels against four destination channels (32-bit lanes, 0..255) of one channel.
template <PixelBlend B>
inline __m128i ChannelOf4(__m128i s, __m128i d, __m128 a, __m128 inv) {
    if constexpr (B == PixelBlend::Opaque) {
        return s;
    } else if constexpr (B == PixelBlend::Add) {
        return _mm_add_epi32(s, d);  // limited to 255 when packed
    } else {
        const __m128 fs = _mm_cvtepi32_ps(s), fd = _mm_cvtepi32_ps(d);
        if constexpr (B == PixelBlend::Premultiplied)
            return _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(_mm_mul_ps(fd, inv), _mm_set1_ps(0.5f)), fs));
        else if constexpr (B == PixelBlend::AlphaAdd)
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(fs, a), fd));
        else
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(fd, inv), _mm_mul_ps(fs, a)));
    }
}

template <PixelBlend B, bool Is565>
inline void BlendHalf(__m128i t, __m128i d, __m128i& r, __m128i& g, __m128i& b) {
    const __m128i m8 = _mm_set1_epi32(0xFF), m5 = _mm_set1_epi32(31), m6 = _mm_set1_epi32(63);
    const __m128i dr = Is565 ? _mm_slli_epi32(_mm_srli_epi32(d, 11), 3)
                             : _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(d, 10), m5), 3);
    const __m128i dg = Is565 ? _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(d, 5), m6), 2)
                             : _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(d, 5), m5), 3);
    const __m128i db = _mm_slli_epi32(_mm_and_si128(d, m5), 3);
    __m128 a = _mm_setzero_ps(), inv = _mm_setzero_ps();
    if constexpr (B != PixelBlend::Opaque && B != PixelBlend::Add) {
        a = _mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(t, 24)), _mm_set1_ps(255.0f));
        inv = _mm_sub_ps(_mm_set1_ps(1.0f), a);
    }
    r = ChannelOf4<B>(_mm_and_si128(_mm_srli_epi32(t, 16), m8), dr, a, inv);
    g = ChannelOf4<B>(_mm_and_si128(_mm_srli_epi32(t, 8), m8), dg, a, inv);
    b = ChannelOf4<B>(_mm_and_si128(t, m8), db, a, inv);
}

// Channels of eight pixels (16-bit lanes, 0..255) packed into 16-bit pixels.
template <bool Is565>
inline __m128i Pack8(__m128i r, __m128i g, __m128i b) {
    if constexpr (Is565)
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                            _mm_srli_epi16(b, 3));
    else
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 10), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5)),
                            _mm_srli_epi16(b, 3));
}

template <PixelBlend B, bool Is565>
inline __m128i Blend8(__m128i t0, __m128i t1, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    __m128i r0, g0, b0, r1, g1, b1;
    BlendHalf<B, Is565>(t0, _mm_unpacklo_epi16(d, zero), r0, g0, b0);
    BlendHalf<B, Is565>(t1, _mm_unpackhi_epi16(d, zero), r1, g1, b1);
    // Lanes hold 0..510 at most: signed packing keeps them, then they are held to 0..255.
    auto limit = [&](__m128i lo, __m128i hi) { return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(lo, hi), zero), top); };
    return Pack8<Is565>(limit(r0, r1), limit(g0, g1), limit(b0, b1));
}

#endif

template <PixelBlend B, bool Is565>
void BlendRow(const uint8_t* texels, uint8_t* target, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphas = _mm_set1_epi32(int32_t(0xFF000000u));
    for (; i + 8 <= count; i += 8) {
        const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 4 * i));
        const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 4 * i + 16));
        __m128i* out = reinterpret_cast<__m128i*>(target + 2 * i);
        if constexpr (B == PixelBlend::Premultiplied || B == PixelBlend::Mix) {
            // Short cuts the rule itself gives: clear texels (premultiplied: also black) leave 565
            // pixels as they are (555 ones lose their unused top bit), solid ones replace them.
            if constexpr (Is565) {
                const __m128i any = _mm_or_si128(t0, t1);
                const __m128i clear = B == PixelBlend::Mix ? _mm_and_si128(any, alphas) : any;
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(clear, _mm_setzero_si128())) == 0xFFFF) continue;
            }
            const __m128i both = _mm_and_si128(_mm_and_si128(t0, t1), alphas);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alphas)) == 0xFFFF) {
                _mm_storeu_si128(out, Blend8<PixelBlend::Opaque, Is565>(t0, t1, _mm_setzero_si128()));
                continue;
            }
        }
        const __m128i d = B == PixelBlend::Opaque ? _mm_setzero_si128() : _mm_loadu_si128(out);
        _mm_storeu_si128(out, Blend8<B, Is565>(t0, t1, d));
    }
    if (i < count) {
        // The last few pixels through the wide path too, by way of a full group of eight.
        const int n = count - i;
        uint8_t texelsLeft[32] = {}, pixelsLeft[16] = {};
        std::memcpy(texelsLeft, texels + 4 * i, size_t(n) * 4);
        std::memcpy(pixelsLeft, target + 2 * i, size_t(n) * 2);
        BlendRow<B, Is565>(texelsLeft, pixelsLeft, 8);
        std::memcpy(target + 2 * i, pixelsLeft, size_t(n) * 2);
        return;
    }
#endif
    for (; i < count; ++i) {
        uint16_t p;
        uint32_t texel;
        std::memcpy(&p, target + 2 * i, 2);
        std::memcpy(&texel, texels + 4 * i, 4);
        p = BlendOne<B, Is565>(texel, p);
        std::memcpy(target + 2 * i, &p, 2);
    }
}

template <PixelBlend B>
void BlendRowAs(const uint8_t* texels, uint8_t* target, int count, bool is565) {
    if (is565)
        BlendRow<B, true>(texels, target, count);
    else
        BlendRow<B, false>(texels, target, count);
}

}  // namespace

void BlendPixels16(const void* source, void* target, int count, PixelBlend blend, bool is565) {
    const uint8_t* texels = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    switch (blend) {
        case PixelBlend::Opaque: BlendRowAs<PixelBlend::Opaque>(texels, t, count, is565); break;
        case PixelBlend::Premultiplied: BlendRowAs<PixelBlend::Premultiplied>(texels, t, count, is565); break;
        case PixelBlend::AlphaAdd: BlendRowAs<PixelBlend::AlphaAdd>(texels, t, count, is565); break;
        case PixelBlend::Add: BlendRowAs<PixelBlend::Add>(texels, t, count, is565); break;
        case PixelBlend::Mix: BlendRowAs<PixelBlend::Mix>(texels, t, count, is565); break;
    }
}

}  // namespace Platform
