#include "platform/pixel_blend.h"

#include <algorithm>
#include <cstring>

#include "platform/pixel_format.h"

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

// The channels of eight texels in 16-bit lanes (0..255).
struct Texels8 {
    __m128i a, r, g, b;
};

inline Texels8 Split8(__m128i t0, __m128i t1) {
    // The low (green, blue) and high (alpha, red) halves of each texel, narrowed without saturating.
    const __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(t0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(t1, 16), 16));
    const __m128i high = _mm_packs_epi32(_mm_srai_epi32(t0, 16), _mm_srai_epi32(t1, 16));
    const __m128i m8 = _mm_set1_epi16(0xFF);
    return {_mm_srli_epi16(high, 8), _mm_and_si128(high, m8), _mm_srli_epi16(low, 8), _mm_and_si128(low, m8)};
}

// min(255, s + d (255 - a) / 255 rounded half up), with t = d (255 - a) + 128 and t / 255 taken as
// (t + (t >> 8)) >> 8, the high half of t * 257. For every alpha, source and destination value
// this is the single-precision rule exactly: d (1 - a) + 0.5 lies at least 1/510 from a whole
// number, far beyond its rounding error (the tests go through every case).
inline __m128i PremultipliedChannel8(__m128i s, __m128i d, __m128i inverse) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, inverse), _mm_set1_epi16(128));
    return _mm_min_epi16(_mm_add_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(257)), s), _mm_set1_epi16(255));
}

template <bool Is565>
inline __m128i Premultiplied8(__m128i t0, __m128i t1, __m128i d) {
    const Texels8 s = Split8(t0, t1);
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), s.a);
    const __m128i m5 = _mm_set1_epi16(31);
    __m128i dr, dg;
    if constexpr (Is565) {
        dr = _mm_slli_epi16(_mm_srli_epi16(d, 11), 3);
        dg = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(63)), 2);
    } else {
        dr = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(d, 10), m5), 3);
        dg = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), m5), 3);
    }
    const __m128i db = _mm_slli_epi16(_mm_and_si128(d, m5), 3);
    return Pack8<Is565>(PremultipliedChannel8(s.r, dr, inverse), PremultipliedChannel8(s.g, dg, inverse),
                        PremultipliedChannel8(s.b, db, inverse));
}

// One group of eight by the rule, with the short cuts the rule itself gives: clear texels
// (premultiplied: also black) leave 565 pixels as they are (555 ones lose their unused top bit),
// solid ones replace them. Writes nothing when the group changes nothing.
template <PixelBlend B, bool Is565>
inline void BlendGroup(__m128i t0, __m128i t1, __m128i d, __m128i* out) {
    if constexpr (B == PixelBlend::Premultiplied || B == PixelBlend::Mix) {
        const __m128i alphas = _mm_set1_epi32(int32_t(0xFF000000u));
        if constexpr (Is565) {
            const __m128i any = _mm_or_si128(t0, t1);
            const __m128i clear = B == PixelBlend::Mix ? _mm_and_si128(any, alphas) : any;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(clear, _mm_setzero_si128())) == 0xFFFF) return;
        }
        const __m128i both = _mm_and_si128(_mm_and_si128(t0, t1), alphas);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alphas)) == 0xFFFF) {
            const Texels8 s = Split8(t0, t1);
            _mm_storeu_si128(out, Pack8<Is565>(s.r, s.g, s.b));
            return;
        }
    }
    if constexpr (B == PixelBlend::Premultiplied)
        _mm_storeu_si128(out, Premultiplied8<Is565>(t0, t1, d));
    else
        _mm_storeu_si128(out, Blend8<B, Is565>(t0, t1, d));
}

#endif

template <PixelBlend B, bool Is565>
inline void BlendRowIn(const void* source, void* destination, int count) {
    const uint8_t* texels = static_cast<const uint8_t*>(source);
    uint8_t* target = static_cast<uint8_t*>(destination);
#if defined(__SSE2__)
    auto texelsAt = [&](int k, int half) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 4 * k + 16 * half));
    };
    auto pixelsAt = [&](int k) { return reinterpret_cast<__m128i*>(target + 2 * k); };
    if (count >= 8) {
        // The last group of eight overlaps the one before it unless count is a multiple of eight:
        // its pixels are read before anything is written, so the pixels both groups write are the
        // same.
        const int last = count - 8;
        const __m128i lastPixels = B == PixelBlend::Opaque ? _mm_setzero_si128() : _mm_loadu_si128(pixelsAt(last));
        for (int i = 0; i < last; i += 8) {
            const __m128i d = B == PixelBlend::Opaque ? _mm_setzero_si128() : _mm_loadu_si128(pixelsAt(i));
            BlendGroup<B, Is565>(texelsAt(i, 0), texelsAt(i, 1), d, pixelsAt(i));
        }
        BlendGroup<B, Is565>(texelsAt(last, 0), texelsAt(last, 1), lastPixels, pixelsAt(last));
        return;
    }
    if (count > 0) {
        // A short row through the wide path too, by way of a full group of eight.
        uint8_t texelsLeft[32] = {}, pixelsLeft[16] = {};
        std::memcpy(texelsLeft, texels, size_t(count) * 4);
        std::memcpy(pixelsLeft, target, size_t(count) * 2);
        BlendRowIn<B, Is565>(texelsLeft, pixelsLeft, 8);
        std::memcpy(target, pixelsLeft, size_t(count) * 2);
    }
#else
    for (int i = 0; i < count; ++i) {
        uint16_t p;
        uint32_t texel;
        std::memcpy(&p, target + 2 * i, 2);
        std::memcpy(&texel, texels + 4 * i, 4);
        p = BlendOne<B, Is565>(texel, p);
        std::memcpy(target + 2 * i, &p, 2);
    }
#endif
}

// Rows of a rectangle in one call: a tile's rows are short, and a call per row would cost about
// as much as blending it.
template <PixelBlend B, bool Is565>
void BlendRect(const void* source, size_t sourcePitch, void* destination, size_t pitch, int width, int height) {
    const uint8_t* texels = static_cast<const uint8_t*>(source);
    uint8_t* target = static_cast<uint8_t*>(destination);
    for (int y = 0; y < height; ++y, texels += sourcePitch, target += pitch) BlendRowIn<B, Is565>(texels, target, width);
}

template <PixelBlend B>
RectBlend16 RectBlendAs(bool is565) {
    return is565 ? &BlendRect<B, true> : &BlendRect<B, false>;
}

}  // namespace

RectBlend16 RectBlendOf(PixelBlend blend, bool is565) {
    switch (blend) {
        case PixelBlend::Opaque: return RectBlendAs<PixelBlend::Opaque>(is565);
        case PixelBlend::Premultiplied: return RectBlendAs<PixelBlend::Premultiplied>(is565);
        case PixelBlend::AlphaAdd: return RectBlendAs<PixelBlend::AlphaAdd>(is565);
        case PixelBlend::Add: return RectBlendAs<PixelBlend::Add>(is565);
        case PixelBlend::Mix: break;
    }
    return RectBlendAs<PixelBlend::Mix>(is565);
}

void BlendPixels16(const void* texels, void* target, int count, PixelBlend blend, bool is565) {
    RectBlendOf(blend, is565)(texels, 0, target, 0, count, 1);
}

namespace {

// The byte lanes of a prepared texel row, in this order, each a row of the picture long.
enum PreparedLane { kInverse, kRed, kGreen, kBlue, kPreparedLanes };

using PreparedRow = const uint8_t* const (&)[kPreparedLanes];

// One pixel from prepared lanes, by the integer rule of the wide path.
inline uint16_t PreparedOne(PreparedRow lane, int k, uint16_t p) {
    const uint32_t inverse = lane[kInverse][k];
    auto channel = [&](uint32_t s, uint32_t d) {
        const uint32_t t = d * inverse + 128;
        return std::min(255u, s + ((t * 257) >> 16));
    };
    const uint32_t r = channel(lane[kRed][k], (p >> 11) << 3);
    const uint32_t g = channel(lane[kGreen][k], ((p >> 5) & 63) << 2);
    const uint32_t b = channel(lane[kBlue][k], (p & 31) << 3);
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

#if defined(__SSE2__)

// Eight pixels from prepared lanes by the premultiplied rule as Premultiplied8 works it, with the
// destination's channels left at their own width and the inverse alpha scaled instead.
template <bool WithinAlpha>
inline __m128i Prepared8(PreparedRow lane, int k, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    auto at = [&](int which) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lane[which] + k)), zero);
    };
    const __m128i half = _mm_set1_epi16(128), scale = _mm_set1_epi16(257);
    auto channel = [&](__m128i s, __m128i dc, __m128i inverse) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(dc, inverse), half);
        const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(t, scale), s);
        return WithinAlpha ? sum : _mm_min_epi16(sum, _mm_set1_epi16(255));
    };
    const __m128i inverse = at(kInverse);
    const __m128i i5 = _mm_slli_epi16(inverse, 3), i6 = _mm_slli_epi16(inverse, 2);
    const __m128i r = channel(at(kRed), _mm_srli_epi16(d, 11), i5);
    const __m128i g = channel(at(kGreen), _mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(63)), i6);
    const __m128i b = channel(at(kBlue), _mm_and_si128(d, _mm_set1_epi16(31)), i5);
    return Pack8<true>(r, g, b);
}

#endif

// Rows of a prepared picture from one texel on.
struct PreparedAt {
    const uint8_t* lanes;
    const uint16_t* solid;
    int laneWidth, column, row;
};

// A row's lanes and packed colours, from the place's first texel on.
struct PreparedRowAt {
    const uint8_t* lane[kPreparedLanes];
    const uint16_t* colours;
};

inline PreparedRowAt RowAt(const PreparedAt& p, int y) {
    const size_t r = size_t(p.row) + size_t(y), w = size_t(p.laneWidth);
    const uint8_t* base = p.lanes + r * kPreparedLanes * w + size_t(p.column);
    return {{base, base + w, base + 2 * w, base + 3 * w}, p.solid + r * w + size_t(p.column)};
}

#if defined(__SSE2__)

inline uint64_t InversesAt(const PreparedRowAt& r, int k) {
    uint64_t inverse;
    std::memcpy(&inverse, r.lane[kInverse] + k, 8);
    return inverse;
}

inline __m128i ColoursAt(const PreparedRowAt& r, int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.colours + k));
}

// Eight pixels d under one prepared layer, with the rule's short cuts: texels that are all solid
// give their own colour (kept packed) whatever lies beneath; clear ones (inverse 255, and so black
// when within alpha) leave 565 pixels as they are. False when nothing changes.
template <bool WithinAlpha>
inline bool PreparedGroup(const PreparedRowAt& r, int k, __m128i& d) {
    const uint64_t inverse = InversesAt(r, k);
    if (WithinAlpha && inverse == ~uint64_t(0)) return false;
    d = inverse == 0 ? ColoursAt(r, k) : Prepared8<WithinAlpha>(r.lane, k, d);
    return true;
}

#endif

// Rows of width pixels, each with what rowAt(y) gives of it, eight at a time by group(row, k,
// pixels) (true when it changed them) and one at a time by one(row, k, pixel) in rows shorter than eight.
template <typename RowOf, typename Group, typename One>
inline void PreparedRows(uint8_t* target, size_t pitch, int width, int height, RowOf rowAt, Group group, One one) {
    for (int y = 0; y < height; ++y, target += pitch) {
        const auto row = rowAt(y);
#if defined(__SSE2__)
        auto pixelsAt = [&](int k) { return reinterpret_cast<__m128i*>(target + 2 * k); };
        if (width >= 8) {
            // As in the texel rows: the last group overlaps the one before, read before either is written.
            const int last = width - 8;
            __m128i lastPixels = _mm_loadu_si128(pixelsAt(last));
            for (int i = 0; i < last; i += 8) {
                __m128i d = _mm_loadu_si128(pixelsAt(i));
                if (group(row, i, d)) _mm_storeu_si128(pixelsAt(i), d);
            }
            if (group(row, last, lastPixels)) _mm_storeu_si128(pixelsAt(last), lastPixels);
            continue;
        }
#endif
        for (int i = 0; i < width; ++i) {
            uint16_t p;
            std::memcpy(&p, target + 2 * i, 2);
            p = one(row, i, p);
            std::memcpy(target + 2 * i, &p, 2);
        }
    }
}

template <bool WithinAlpha>
void BlendPreparedRows(const PreparedAt& at, uint8_t* target, size_t pitch, int width, int height) {
    PreparedRows(
        target, pitch, width, height, [&](int y) { return RowAt(at, y); },
        [&](const PreparedRowAt& r, int k, auto& d) {
#if defined(__SSE2__)
            return PreparedGroup<WithinAlpha>(r, k, d);
#else
            (void)r, (void)k, (void)d;
            return false;
#endif
        },
        [&](const PreparedRowAt& r, int k, uint16_t p) { return PreparedOne(r.lane, k, p); });
}

// The upper layer first: where it is solid, the lower one is not worked out at all.
template <bool UnderWithinAlpha, bool OverWithinAlpha>
void BlendLayeredRows(const PreparedAt& under, const PreparedAt& over, uint8_t* target, size_t pitch, int width,
                      int height) {
    struct Rows {
        PreparedRowAt lower, upper;
    };
    PreparedRows(
        target, pitch, width, height, [&](int y) { return Rows{RowAt(under, y), RowAt(over, y)}; },
        [&](const Rows& r, int k, auto& d) {
#if defined(__SSE2__)
            if (InversesAt(r.upper, k) == 0) {
                d = ColoursAt(r.upper, k);
                return true;
            }
            const bool lower = PreparedGroup<UnderWithinAlpha>(r.lower, k, d);
            return PreparedGroup<OverWithinAlpha>(r.upper, k, d) || lower;
#else
            (void)r, (void)k, (void)d;
            return false;
#endif
        },
        [&](const Rows& r, int k, uint16_t p) { return PreparedOne(r.upper.lane, k, PreparedOne(r.lower.lane, k, p)); });
}

}  // namespace

PreparedTexels565::PreparedTexels565(const void* texels, size_t pitch, int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    lanes_.resize(size_t(width_) * size_t(height_) * kPreparedLanes);
    solid_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = static_cast<const uint8_t*>(texels) + size_t(y) * pitch;
        uint8_t* lane = lanes_.data() + size_t(y) * kPreparedLanes * size_t(width_);
        for (int x = 0; x < width_; ++x) {
            uint32_t t;
            std::memcpy(&t, from + 4 * size_t(x), 4);
            const uint32_t a = t >> 24, r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF;
            lane[kInverse * width_ + x] = uint8_t(255 - a);
            lane[kRed * width_ + x] = uint8_t(r);
            lane[kGreen * width_ + x] = uint8_t(g);
            lane[kBlue * width_ + x] = uint8_t(b);
            solid_[size_t(y) * size_t(width_) + size_t(x)] = PackRGB565Pixel(t);
            withinAlpha_ = withinAlpha_ && r <= a && g <= a && b <= a;
        }
    }
}

void PreparedTexels565::Blend(int column, int row, void* target, size_t pitch, int width, int height) const {
    if (width <= 0 || height <= 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(target);
    const PreparedAt at{lanes_.data(), solid_.data(), width_, column, row};
    if (withinAlpha_) BlendPreparedRows<true>(at, pixels, pitch, width, height);
    else BlendPreparedRows<false>(at, pixels, pitch, width, height);
}

void PreparedTexels565::BlendLayered(const PreparedTexels565& under, int underColumn, int underRow,
                                     const PreparedTexels565& over, int overColumn, int overRow, void* target,
                                     size_t pitch, int width, int height) {
    if (width <= 0 || height <= 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(target);
    const PreparedAt lower{under.lanes_.data(), under.solid_.data(), under.width_, underColumn, underRow};
    const PreparedAt upper{over.lanes_.data(), over.solid_.data(), over.width_, overColumn, overRow};
    if (under.withinAlpha_ && over.withinAlpha_) BlendLayeredRows<true, true>(lower, upper, pixels, pitch, width, height);
    else if (under.withinAlpha_) BlendLayeredRows<true, false>(lower, upper, pixels, pitch, width, height);
    else if (over.withinAlpha_) BlendLayeredRows<false, true>(lower, upper, pixels, pitch, width, height);
    else BlendLayeredRows<false, false>(lower, upper, pixels, pitch, width, height);
}

}  // namespace Platform
