#include "platform/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pixel_blend.h"

namespace Platform {

namespace {

struct Texel {
    float a, r, g, b;
};

// The bilinear mix of four texels, channel by channel: each channel goes
// top = a + (b - a) * tx, bottom = c + (d - c) * tx, value = top + (bottom - top) * ty in single
// precision, rounded as int(value + 0.5), limited to 0 ... 255.
#if defined(__SSE2__)
// The four channels side by side in the lanes of one register: each lane takes the very steps of
// its channel, in the same order and precision, so the results are those of one channel at a time;
// the two saturating packs are the limit.
inline __m128 ChannelsOf(uint32_t c) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero), zero));
}
// Four channels in a register, as a vector element.
struct Lanes {
    __m128 v;
};

// The horizontal step of one texel row, a + (b - a) * tx, and the vertical step with the rounding.
inline __m128 MixAlong(uint32_t left, uint32_t right, float tx) {
    const __m128 a = ChannelsOf(left), b = ChannelsOf(right);
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(tx)));
}
inline uint32_t MixDown(__m128 top, __m128 bottom, float ty) {
    const __m128 value = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(ty)));
    const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(value, _mm_set1_ps(0.5f)));
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
inline uint32_t MixTexels(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, float tx, float ty) {
    return MixDown(MixAlong(c00, c10, tx), MixAlong(c01, c11, tx), ty);
}
#else
inline uint32_t MixTexels(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, float tx, float ty) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((c00 >> shift) & 0xFF), b = float((c10 >> shift) & 0xFF);
        const float c = float((c01 >> shift) & 0xFF), d = float((c11 >> shift) & 0xFF);
        const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        const float value = top + (bottom - top) * ty;
        out |= uint32_t(std::clamp(int(value + 0.5f), 0, 255)) << shift;
    }
    return out;
}
#endif

// Reads texels of any uncompressed format as 8-bit channels.
class Sampler {
public:
    Sampler(const Surface& tex, uint32_t filter)
        : tex_(tex), w_(tex.Width()), h_(tex.Height()), bpp_(tex.BytesPerPixel()), linear_(filter == TFILTER_LINEAR),
          argb_(tex.Format() == FormatA8R8G8B8) {}

    // What a texture coordinate along one side gives: with point sampling its texel (twice, at
    // weight 0); with the linear filter the two texels it falls between, clamped to the texture,
    // and the weight of the second. Sample reads through these, so a rectangle that works them
    // out once a column and once a row samples the very same texels with the same weights.
    struct Axis {
        int i0, i1;
        float t;
    };
    Axis AxisOf(double coord, int n) const {
        if (!linear_) {
            // Bound keeps the value at or above -1, so truncating x + 1 floors it.
            const int i = std::clamp(int(Bound(coord * n, n) + 1.0) - 1, 0, n - 1);
            return {i, i, 0.0f};
        }
        const double f = Bound(coord * n, n) - 0.5;
        const double first = std::floor(f);
        const int i = int(first);
        return {std::clamp(i, 0, n - 1), std::clamp(i + 1, 0, n - 1), float(f - first)};
    }
    Axis Column(double u) const { return AxisOf(u, w_); }
    Axis Line(double v) const { return AxisOf(v, h_); }
    const uint8_t* RowAt(int y) const { return tex_.Pixels() + size_t(y) * tex_.Pitch(); }

    // The texel at column x of a texel row, as 8-bit channels.
    uint32_t FetchAt(const uint8_t* row, int x) const {
        const uint8_t* p = row + size_t(x) * bpp_;
        uint32_t v = 0;
        if (bpp_ == 4) {
            std::memcpy(&v, p, 4);
            if (argb_) return v;
        } else if (bpp_ == 2) {
            uint16_t h;
            std::memcpy(&h, p, 2);
            v = h;
        } else {
            v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
        return UnpackARGB(v, tex_.Format());
    }

    // Point sampling of 32-bit ARGB along a row of constant v: the texel row is found once.
    bool PointARGB() const { return !linear_ && argb_; }
    const uint8_t* Row(double v) const { return RowAt(Line(v).i0); }
    int ColumnOf(double u) const { return Column(u).i0; }
    uint32_t FetchInRow(const uint8_t* row, double u) const {
        const int x = ColumnOf(u);
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }

    // Coordinates far outside the texture (or not numbers) clamp to its edge.
    static double Bound(double x, int n) { return x >= -1.0 ? (x <= n + 1.0 ? x : n + 1.0) : -1.0; }

    // The sample at a column and a line, given the texel rows of the line (row1 is read only by
    // the linear filter).
    uint32_t SampleIn(const uint8_t* row0, const uint8_t* row1, const Axis& x, float ty) const {
        if (!linear_) return FetchAt(row0, x.i0);
        const uint32_t c00 = FetchAt(row0, x.i0), c10 = FetchAt(row0, x.i1), c01 = FetchAt(row1, x.i0),
                       c11 = FetchAt(row1, x.i1);
        return MixTexels(c00, c10, c01, c11, x.t, ty);
    }

#if defined(__SSE2__)
    // The horizontal steps of the linear filter along a texel row, for the columns given: what
    // every line between that row and a neighbour shares.
    void MixRow(const uint8_t* row, const Axis* columns, int n, Lanes* out) const {
        for (int k = 0; k < n; ++k)
            out[k].v = MixAlong(FetchAt(row, columns[k].i0), FetchAt(row, columns[k].i1), columns[k].t);
    }
#endif

    uint32_t Sample(double u, double v) const {
        const Axis y = Line(v);
        return SampleIn(RowAt(y.i0), RowAt(y.i1), Column(u), y.t);
    }

private:
    const Surface& tex_;
    int w_, h_, bpp_;
    bool linear_;
    bool argb_;
};

float Factor(uint32_t f, float s, float a) {
    switch (f) {
        case BLEND_ZERO: return 0.0f;
        case BLEND_ONE: return 1.0f;
        case BLEND_SRCALPHA: return a;
        case BLEND_INVSRCALPHA: return 1.0f - a;
        case BLEND_SRCCOLOR: return s / 255.0f;
        case BLEND_INVSRCCOLOR: return 1.0f - s / 255.0f;
        default: return 0.0f;
    }
}

int Trunc255(float v) { return std::clamp(int(v), 0, 255); }

// Target pixels to 0x00RRGGBB and back, with the display's 16-bit rules.
struct TargetFormat {
    int kind;  // 0: 565, 1: 555, 2: other (by masks)
    PixelFormat format;
    explicit TargetFormat(const PixelFormat& f) : format(f) {
        kind = f == FormatRGB565 ? 0 : (f.rgbBitCount == 16 && f.rMask == 0x7C00 && f.gMask == 0x03E0 && f.bMask == 0x1F) ? 1 : 2;
    }
    uint32_t Unpack(uint32_t p) const {
        if (kind == 0) return UnpackRGB565Pixel(p);
        if (kind == 1) return UnpackRGB555Pixel(p);
        return UnpackARGB(p, format) & 0x00FFFFFF;
    }
    uint32_t Pack(uint32_t rgb) const {
        if (kind == 0) return PackRGB565Pixel(rgb);
        if (kind == 1) return PackRGB555Pixel(rgb);
        return PackARGB(rgb | 0xFF000000u, format);
    }
};

struct Vec {
    double x, y;
};

struct AlphaTable {
    float a[256], inv[256];
    AlphaTable() {
        for (int i = 0; i < 256; ++i) {
            a[i] = float(i) / 255.0f;
            inv[i] = 1.0f - a[i];
        }
    }
};

enum BlendMode { kOpaque, kPremultiplied, kAlphaAdd, kAdd, kMix, kGeneric };

BlendMode ModeOf(const RasterState& st) {
    if (!st.alphaBlend || (st.srcBlend == BLEND_ONE && st.destBlend == BLEND_ZERO)) return kOpaque;
    if (st.srcBlend == BLEND_ONE && st.destBlend == BLEND_INVSRCALPHA) return kPremultiplied;
    if (st.srcBlend == BLEND_SRCALPHA && st.destBlend == BLEND_ONE) return kAlphaAdd;
    if (st.srcBlend == BLEND_ONE && st.destBlend == BLEND_ONE) return kAdd;
    if (st.srcBlend == BLEND_SRCALPHA && st.destBlend == BLEND_INVSRCALPHA) return kMix;
    return kGeneric;
}

// src is 0xAARRGGBB, d is 0x00RRGGBB; the result is 0x00RRGGBB. The channel rules are those of
// BlendChannel, written out so that the loops stay tight.
template <int Mode>
inline uint32_t BlendPixel(uint32_t src, uint32_t d, const RasterState& st) {
    if constexpr (Mode == kOpaque) {
        return src & 0x00FFFFFF;
    } else if constexpr (Mode == kAdd) {
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) out |= std::min(255u, ((src >> sh) & 0xFF) + ((d >> sh) & 0xFF)) << sh;
        return out;
    } else if constexpr (Mode == kGeneric) {
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8)
            out |= BlendChannel((src >> sh) & 0xFF, (d >> sh) & 0xFF, src >> 24, st.srcBlend, st.destBlend) << sh;
        return out;
    } else {
        // a = alpha / 255 and 1 - a, looked up: the same single-precision values, without a division.
        static const AlphaTable table;
        const float a = table.a[src >> 24];
        const float inv = table.inv[src >> 24];
        auto channel = [&](int sh) {
            const float fs = float((src >> sh) & 0xFF), fd = float((d >> sh) & 0xFF);
            int c;
            if constexpr (Mode == kPremultiplied) c = std::min(255, int(fd * inv + 0.5f + fs));
            else if constexpr (Mode == kAlphaAdd) c = std::min(255, int(fs * a + fd));
            else c = Trunc255(fd * inv + fs * a);
            return uint32_t(c) << sh;
        };
        return channel(0) | channel(8) | channel(16);
    }
}

// The blend of this mode as the 16-bit row blend knows it; kGeneric has none.
bool RowBlendFor(BlendMode mode, PixelBlend& out) {
    switch (mode) {
        case kOpaque: out = PixelBlend::Opaque; return true;
        case kPremultiplied: out = PixelBlend::Premultiplied; return true;
        case kAlphaAdd: out = PixelBlend::AlphaAdd; return true;
        case kAdd: out = PixelBlend::Add; return true;
        case kMix: out = PixelBlend::Mix; return true;
        default: return false;
    }
}

// Where the pixels of one span go, and how.
struct SpanTarget {
    int bpp;
    BlendMode mode;
    const TargetFormat* format;
    const RasterState* state;
};

template <int Mode>
void BlendTexelsAs(const uint8_t* texels, uint8_t* px, int count, const SpanTarget& t) {
    for (int k = 0; k < count; ++k, px += t.bpp) {
        uint32_t src;
        std::memcpy(&src, texels + 4 * size_t(k), 4);
        if (t.bpp == 2) {
            uint16_t dst = 0;
            if constexpr (Mode != kOpaque) std::memcpy(&dst, px, 2);
            const uint32_t rgb = BlendPixel<Mode>(src, Mode == kOpaque ? 0 : t.format->Unpack(dst), *t.state);
            const uint16_t out = uint16_t(t.format->Pack(rgb));
            std::memcpy(px, &out, 2);
        } else {
            uint32_t dst = 0;
            if constexpr (Mode != kOpaque) std::memcpy(&dst, px, 4);
            const uint32_t rgb = BlendPixel<Mode>(src, Mode == kOpaque ? 0 : t.format->Unpack(dst), *t.state);
            const uint32_t out = t.format->Pack(rgb);
            std::memcpy(px, &out, 4);
        }
    }
}

// Blends count source colours (32-bit 0xAARRGGBB) into the row from pixel x on: 565 and 555 rows a
// row at a time, other layouts and the generic pair pixel by pixel.
void BlendTexels(const void* source, uint8_t* row, int x, int count, const SpanTarget& t) {
    const uint8_t* texels = static_cast<const uint8_t*>(source);
    uint8_t* px = row + size_t(x) * size_t(t.bpp);
    PixelBlend blend;
    if (t.bpp == 2 && t.format->kind != 2 && RowBlendFor(t.mode, blend)) {
        BlendPixels16(texels, px, count, blend, t.format->kind == 0);
        return;
    }
    switch (t.mode) {
        case kOpaque: BlendTexelsAs<kOpaque>(texels, px, count, t); break;
        case kPremultiplied: BlendTexelsAs<kPremultiplied>(texels, px, count, t); break;
        case kAlphaAdd: BlendTexelsAs<kAlphaAdd>(texels, px, count, t); break;
        case kAdd: BlendTexelsAs<kAdd>(texels, px, count, t); break;
        case kMix: BlendTexelsAs<kMix>(texels, px, count, t); break;
        default: BlendTexelsAs<kGeneric>(texels, px, count, t); break;
    }
}

// The texture's colour scaled by the diffuse one, channel by channel (alpha stays).
inline uint32_t Modulate(uint32_t src, uint32_t diffuse) {
    uint32_t m = src & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) m |= ((((src >> sh) & 0xFF) * ((diffuse >> sh) & 0xFF)) / 255) << sh;
    return m;
}

// Spans are worked in pieces of this many pixels, their source colours gathered first.
constexpr int kPiece = 256;

struct Span {
    uint8_t* row;
    int x0, x1;
    double u, v, du, dv;
    const Sampler* sampler;  // null: the diffuse colour
    uint32_t diffuse;
    bool modulate;
};

void DrawSpan(const Span& s, const SpanTarget& t) {
    uint32_t texels[kPiece];
    const uint8_t* texRow = s.sampler && s.sampler->PointARGB() && s.dv == 0 ? s.sampler->Row(s.v) : nullptr;
    for (int start = s.x0; start <= s.x1; start += kPiece) {
        const int n = std::min(kPiece, s.x1 - start + 1);
        for (int i = 0; i < n; ++i) {
            if (!s.sampler) {
                texels[i] = s.diffuse;
                continue;
            }
            const int k = start - s.x0 + i;
            uint32_t src = texRow ? s.sampler->FetchInRow(texRow, s.u + s.du * k) : s.sampler->Sample(s.u + s.du * k, s.v + s.dv * k);
            texels[i] = s.modulate ? Modulate(src, s.diffuse) : src;
        }
        BlendTexels(texels, s.row, start, n, t);
    }
}

struct Planes {
    double dudx, dudy, dvdx, dvdy;
};

// The filter a triangle is drawn with: the minifying one where a pixel spans more than a texel.
uint32_t FilterFor(const RasterState& st, const Surface* texture, const Planes& pl) {
    if (!texture) return st.magFilter;
    const double scaleU = std::max(std::fabs(pl.dudx), std::fabs(pl.dudy)) * texture->Width();
    const double scaleV = std::max(std::fabs(pl.dvdx), std::fabs(pl.dvdy)) * texture->Height();
    return std::max(scaleU, scaleV) > 1.0 ? st.minFilter : st.magFilter;
}

// A fan of four corners that is an upright rectangle, left to right and top to bottom, whose
// texture coordinates run along its sides: how every sprite is drawn.
bool IsUprightRectangle(const TLVertex* v) {
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(v[i].x) < 1e7f && std::fabs(v[i].y) < 1e7f && std::isfinite(v[i].u) && std::isfinite(v[i].v)))
            return false;
    return v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x && v[0].x < v[1].x &&
           v[1].y < v[2].y && v[0].u == v[3].u && v[1].u == v[2].u && v[0].v == v[1].v && v[2].v == v[3].v;
}

// Point sampling along one side of an upright rectangle: its n pixels sample the texture (of size
// texels along that side) at p(k) = (start + slope * (offset + k)) * size, truncated. When p climbs
// one texel a pixel so nearly that it stays well within one texel of its first texel's line the
// whole way, pixel k takes texel first + k; that first texel is the answer, or -1 when it may not
// be so (then each pixel is worked out on its own). The margin is far beyond the rounding of p in
// double precision, for the positions this allows.
int OneTexelAPixel(double start, double slope, double offset, int n, int size) {
    const double p0 = (start + slope * offset) * size, step = slope * size;
    if (!(std::fabs(p0) < 1e6 && std::fabs(step - 1.0) < 1e-3 && std::fabs(start * size) < 1e6)) return -1;
    const double first = std::floor(p0);
    const double fraction = p0 - first, last = fraction + (step - 1.0) * (n - 1);
    constexpr double kMargin = 1e-6;
    if (!(fraction > kMargin && fraction < 1 - kMargin && last > kMargin && last < 1 - kMargin)) return -1;
    if (first < 0 || first + n > size) return -1;
    return int(first);
}

// What is the same along each row and column of an upright rectangle drawn as its two triangles
// would be: the pixels whose centres lie inside by the top-left rule, the texture's planes and
// filter, and, when it takes texels side by side in rows side by side, the first of them.
struct UprightRectangle {
    int x0, x1, y0, y1;  // x0 > x1 or y0 > y1: nothing
    Planes pl;
    uint32_t filter;
    int firstColumn = -1, firstRow = -1;

    UprightRectangle(const TRect& clip, const TLVertex* v, const Surface* texture, const RasterState& st) {
        const double c = st.pixelCenter;
        const double left = v[0].x, top = v[0].y, right = v[1].x, bottom = v[2].y;
        x0 = std::max(clip.left, int(std::ceil(left - c)));
        x1 = std::min(clip.right, int(std::ceil(right - c))) - 1;
        y0 = std::max(clip.top, int(std::ceil(top - c)));
        y1 = std::min(clip.bottom, int(std::ceil(bottom - c))) - 1;
        // The planes of the first triangle, which the second shares.
        const double area = (right - left) * (bottom - top);
        const double du1 = double(v[1].u) - v[0].u, dv2 = double(v[2].v) - v[0].v;
        pl = Planes{du1 * (bottom - top) / area, 0.0, 0.0, dv2 * (right - left) / area};
        filter = FilterFor(st, texture, pl);
        if (IsEmpty() || !texture || filter == TFILTER_LINEAR || texture->Format() != FormatA8R8G8B8) return;
        firstColumn = OneTexelAPixel(v[0].u, pl.dudx, x0 + c - left, x1 - x0 + 1, texture->Width());
        if (firstColumn >= 0) firstRow = OneTexelAPixel(v[0].v, pl.dvdy, y0 + c - top, y1 - y0 + 1, texture->Height());
        if (firstRow < 0) firstColumn = -1;
    }
    bool IsEmpty() const { return x0 > x1 || y0 > y1; }
    bool SideBySide() const { return firstRow >= 0; }
};

void DrawUprightRectangle(Surface& target, const TRect& clip, const TLVertex* v, const Surface* texture,
                          const RasterState& st, const SpanTarget& t) {
    const UprightRectangle rect(clip, v, texture, st);
    if (rect.IsEmpty()) return;
    const double c = st.pixelCenter;
    const double left = v[0].x, top = v[0].y;
    const int x0 = rect.x0, x1 = rect.x1, y0 = rect.y0, y1 = rect.y1;
    const Planes& pl = rect.pl;
    const Sampler sampler(texture ? *texture : target, rect.filter);
    const uint32_t diffuse = v[0].diffuse;
    const bool modulate = texture && (diffuse & 0x00FFFFFF) != 0x00FFFFFF;
    const bool point = texture && sampler.PointARGB();

    // An unscaled rectangle point sampled takes texels side by side in rows side by side: whole
    // rows are blended straight from the texture.
    PixelBlend blend;
    if (rect.SideBySide() && !modulate && t.bpp == 2 && t.format->kind != 2 && RowBlendFor(t.mode, blend)) {
        const size_t pitch = size_t(target.Pitch()), texPitch = size_t(texture->Pitch());
        RectBlendOf(blend, t.format->kind == 0)(
            texture->Pixels() + size_t(rect.firstRow) * texPitch + size_t(rect.firstColumn) * 4, texPitch,
            target.Pixels() + size_t(y0) * pitch + size_t(x0) * 2, pitch, x1 - x0 + 1, y1 - y0 + 1);
        return;
    }

    // Each column's texels (u is the same down a column), and each row's (v is the same along
    // it), worked out once. Columns side by side in the texture let a row be blended straight
    // from it.
    thread_local std::vector<Sampler::Axis> columns;
    const int n = x1 - x0 + 1;
    columns.resize(size_t(n));
    bool contiguous = point;
    for (int k = 0; k < n; ++k) {
        columns[size_t(k)] = sampler.Column(v[0].u + pl.dudx * (x0 + k + c - left));
        contiguous = contiguous && columns[size_t(k)].i0 == columns[0].i0 + k;
    }
#if defined(__SSE2__)
    // The linear filter: each texel row's horizontal steps are worked out once for all the lines
    // that lie next to it (a stretched picture has many), kept for the last two rows used.
    const bool mixRows = texture && !point && rect.filter == TFILTER_LINEAR;
    thread_local std::vector<Lanes> mixed[2];
    int mixedRow[2] = {-1, -1};
    auto mixedFor = [&](int texelRow, int keep) -> const Lanes* {
        for (int slot = 0; slot < 2; ++slot)
            if (mixedRow[slot] == texelRow) return mixed[slot].data();
        const int slot = mixedRow[0] == keep ? 1 : 0;
        mixed[slot].resize(size_t(n));
        sampler.MixRow(sampler.RowAt(texelRow), columns.data(), n, mixed[slot].data());
        mixedRow[slot] = texelRow;
        return mixed[slot].data();
    };
#endif
    uint32_t texels[kPiece];
    for (int y = y0; y <= y1; ++y) {
        uint8_t* row = target.Pixels() + size_t(y) * target.Pitch();
        const Sampler::Axis line = sampler.Line(v[0].v + pl.dvdy * (y + c - top));
#if defined(__SSE2__)
        if (mixRows) {
            const Lanes* upper = mixedFor(line.i0, line.i1);
            const Lanes* lower = mixedFor(line.i1, line.i0);
            for (int start = 0; start < n; start += kPiece) {
                const int piece = std::min(kPiece, n - start);
                for (int i = 0; i < piece; ++i) {
                    const uint32_t src = MixDown(upper[start + i].v, lower[start + i].v, line.t);
                    texels[i] = modulate ? Modulate(src, diffuse) : src;
                }
                BlendTexels(texels, row, x0 + start, piece, t);
            }
            continue;
        }
#endif
        const uint8_t* texRow0 = texture ? sampler.RowAt(line.i0) : nullptr;
        const uint8_t* texRow1 = texture ? sampler.RowAt(line.i1) : nullptr;
        for (int start = 0; start < n; start += kPiece) {
            const int piece = std::min(kPiece, n - start);
            if (contiguous && !modulate) {
                // Straight from the texture's row.
                BlendTexels(texRow0 + size_t(columns[0].i0 + start) * 4, row, x0 + start, piece, t);
                continue;
            }
            for (int i = 0; i < piece; ++i) {
                const int k = start + i;
                uint32_t src = diffuse;
                if (texture) {
                    if (point) std::memcpy(&src, texRow0 + size_t(columns[size_t(k)].i0) * 4, 4);
                    else src = sampler.SampleIn(texRow0, texRow1, columns[size_t(k)], line.t);
                    if (modulate) src = Modulate(src, diffuse);
                }
                texels[i] = src;
            }
            BlendTexels(texels, row, x0 + start, piece, t);
        }
    }
}

}  // namespace

uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t alpha, uint32_t srcBlend, uint32_t destBlend) {
    const float a = float(alpha) / 255.0f;
    const float fs = float(s), fd = float(d);
    if (srcBlend == BLEND_ONE && destBlend == BLEND_INVSRCALPHA) return uint32_t(std::min(255, int(fd * (1.0f - a) + 0.5f + fs)));
    if (srcBlend == BLEND_SRCALPHA && destBlend == BLEND_ONE) return uint32_t(std::min(255, int(fs * a + fd)));
    if (srcBlend == BLEND_ONE && destBlend == BLEND_ONE) return std::min(255u, s + d);
    if (srcBlend == BLEND_SRCALPHA && destBlend == BLEND_INVSRCALPHA) return uint32_t(Trunc255(fd * (1.0f - a) + fs * a));
    if (srcBlend == BLEND_ONE && destBlend == BLEND_ZERO) return s;
    return uint32_t(Trunc255(fs * Factor(srcBlend, fs, a) + fd * Factor(destBlend, fs, a)));
}

bool OneTexelAPixelMapping(const Surface& target, const TRect& clip, const TLVertex* v, int count,
                           const Surface& texture, const RasterState& st, TexelMapping& out) {
    if (count != 4 || !IsUprightRectangle(v)) return false;
    if (target.BytesPerPixel() != 2 && target.BytesPerPixel() != 4) return false;
    if ((v[0].diffuse & 0x00FFFFFF) != 0x00FFFFFF) return false;  // modulated
    const UprightRectangle rect(IntersectRect(clip, target.Bounds()), v, &texture, st);
    if (!rect.SideBySide()) return false;
    out = TexelMapping{TRect{rect.x0, rect.y0, rect.x1 + 1, rect.y1 + 1}, rect.firstColumn, rect.firstRow};
    return true;
}

HResult RasterizeTriangleFan(Surface& target, const TRect& clipIn, const TLVertex* v, int count,
                             const Surface* texture, const RasterState& st) {
    if (count < 3) return DDERR_INVALIDPARAMS;
    const int bpp = target.BytesPerPixel();
    if (bpp != 2 && bpp != 4) return DDERR_INVALIDPIXELFORMAT;
    const TRect clip = IntersectRect(clipIn, target.Bounds());
    if (clip.IsEmpty()) return DD_OK;
    const TargetFormat tf(target.Format());
    const double c = st.pixelCenter;

    const uint32_t diffuse = v[0].diffuse;
    const bool modulate = texture && (diffuse & 0x00FFFFFF) != 0x00FFFFFF;
    const SpanTarget out{bpp, ModeOf(st), &tf, &st};
    if (count == 4 && IsUprightRectangle(v)) {
        DrawUprightRectangle(target, clip, v, texture, st, out);
        return DD_OK;
    }

    for (int t = 1; t + 1 < count; ++t) {
        TLVertex p[3] = {v[0], v[t], v[t + 1]};
        double area = (double(p[1].x) - p[0].x) * (double(p[2].y) - p[0].y) -
                      (double(p[1].y) - p[0].y) * (double(p[2].x) - p[0].x);
        if (area == 0 || !std::isfinite(area)) continue;
        bool sane = true;
        for (const TLVertex& w : p) sane = sane && std::fabs(w.x) < 1e7f && std::fabs(w.y) < 1e7f;
        if (!sane) continue;
        if (area < 0) {
            std::swap(p[1], p[2]);
            area = -area;
        }
        const Vec q[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
        // Edge i runs from q[i] to q[(i + 1) % 3]; w(P) = dx (Py - ay) - dy (Px - ax) > 0 inside.
        double ex[3], ey[3];
        bool topLeft[3];
        for (int i = 0; i < 3; ++i) {
            const Vec& a = q[i];
            const Vec& b = q[(i + 1) % 3];
            ex[i] = b.x - a.x;
            ey[i] = b.y - a.y;
            topLeft[i] = ey[i] < 0 || (ey[i] == 0 && ex[i] > 0);
        }
        auto edgeInside = [&](int i, double px, double py) {
            const double w = ex[i] * (py - q[i].y) - ey[i] * (px - q[i].x);
            return w > 0 || (w == 0 && topLeft[i]);
        };
        auto inside = [&](int x, double py) {
            const double px = x + c;
            return edgeInside(0, px, py) && edgeInside(1, px, py) && edgeInside(2, px, py);
        };

        // Texture-coordinate planes.
        const double du1 = double(p[1].u) - p[0].u, du2 = double(p[2].u) - p[0].u;
        const double dv1 = double(p[1].v) - p[0].v, dv2 = double(p[2].v) - p[0].v;
        const double x1 = q[1].x - q[0].x, y1 = q[1].y - q[0].y, x2 = q[2].x - q[0].x, y2 = q[2].y - q[0].y;
        const double dudx = (du1 * y2 - du2 * y1) / area, dudy = (du2 * x1 - du1 * x2) / area;
        const double dvdx = (dv1 * y2 - dv2 * y1) / area, dvdy = (dv2 * x1 - dv1 * x2) / area;

        const Sampler sampler(texture ? *texture : target, FilterFor(st, texture, Planes{dudx, dudy, dvdx, dvdy}));

        const double minY = std::min({q[0].y, q[1].y, q[2].y}), maxY = std::max({q[0].y, q[1].y, q[2].y});
        const double minX = std::min({q[0].x, q[1].x, q[2].x}), maxX = std::max({q[0].x, q[1].x, q[2].x});
        const int yStart = std::max(clip.top, int(std::floor(minY - c)));
        const int yEnd = std::min(clip.bottom - 1, int(std::ceil(maxY - c)));
        const int xLo = std::max(clip.left, int(std::floor(minX - c)));
        const int xHi = std::min(clip.right - 1, int(std::ceil(maxX - c)));
        if (xLo > xHi) continue;

        for (int y = yStart; y <= yEnd; ++y) {
            const double py = y + c;
            // The span of a convex triangle on one row: solve each edge, then settle the ends exactly.
            double lo = xLo, hi = xHi;
            bool empty = false;
            for (int i = 0; i < 3 && !empty; ++i) {
                const double k = -ey[i];
                const double w0 = ex[i] * (py - q[i].y) + ey[i] * q[i].x;  // w = w0 + k * px
                if (k > 0) lo = std::max(lo, std::ceil(-w0 / k - c) - 1);
                else if (k < 0) hi = std::min(hi, std::floor(-w0 / k - c) + 1);
                else if (w0 < 0 || (w0 == 0 && !topLeft[i])) empty = true;
            }
            if (empty || lo > hi) continue;
            int x0 = int(lo), x1 = int(hi);
            while (x0 <= x1 && !inside(x0, py)) ++x0;
            while (x1 >= x0 && !inside(x1, py)) --x1;
            if (x0 > x1) continue;

            Span span;
            span.row = target.Pixels() + size_t(y) * target.Pitch();
            span.x0 = x0;
            span.x1 = x1;
            span.u = p[0].u + dudx * (x0 + c - q[0].x) + dudy * (py - q[0].y);
            span.v = p[0].v + dvdx * (x0 + c - q[0].x) + dvdy * (py - q[0].y);
            span.du = dudx;
            span.dv = dvdx;
            span.sampler = texture ? &sampler : nullptr;
            span.diffuse = diffuse;
            span.modulate = modulate;
            DrawSpan(span, out);
        }
    }
    return DD_OK;
}

}  // namespace Platform
