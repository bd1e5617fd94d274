#include "platform/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

struct Texel {
    float a, r, g, b;
};

// Reads texels of any uncompressed format as 8-bit channels.
class Sampler {
public:
    Sampler(const Surface& tex, uint32_t filter)
        : tex_(tex), w_(tex.Width()), h_(tex.Height()), bpp_(tex.BytesPerPixel()), linear_(filter == TFILTER_LINEAR),
          argb_(tex.Format() == FormatA8R8G8B8) {}

    uint32_t Fetch(int x, int y) const {
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        const uint8_t* p = tex_.Pixels() + size_t(y) * tex_.Pitch() + size_t(x) * bpp_;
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
    const uint8_t* Row(double v) const {
        const int y = std::clamp(int(Bound(v * h_, h_) + 1.0) - 1, 0, h_ - 1);
        return tex_.Pixels() + size_t(y) * tex_.Pitch();
    }
    uint32_t FetchInRow(const uint8_t* row, double u) const {
        const int x = std::clamp(int(Bound(u * w_, w_) + 1.0) - 1, 0, w_ - 1);
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }

    // Coordinates far outside the texture (or not numbers) clamp to its edge.
    static double Bound(double x, int n) { return x >= -1.0 ? (x <= n + 1.0 ? x : n + 1.0) : -1.0; }

    uint32_t Sample(double u, double v) const {
        if (!linear_) {
            // Bound keeps the value at or above -1, so truncating x + 1 floors it.
            return Fetch(int(Bound(u * w_, w_) + 1.0) - 1, int(Bound(v * h_, h_) + 1.0) - 1);
        }
        const double fu = Bound(u * w_, w_) - 0.5, fv = Bound(v * h_, h_) - 0.5;
        const double x0 = std::floor(fu), y0 = std::floor(fv);
        const float tx = float(fu - x0), ty = float(fv - y0);
        const int ix = int(x0), iy = int(y0);
        const uint32_t c00 = Fetch(ix, iy), c10 = Fetch(ix + 1, iy), c01 = Fetch(ix, iy + 1), c11 = Fetch(ix + 1, iy + 1);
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

// The blend of one texel over every 565 pixel, channel by channel: a texel that repeats along a
// span (flat shades, fog edges) is looked up instead of computed. Each entry is BlendPixel's own
// result for that channel, so the pixels are the same either way.
struct TexelTables {
    bool valid = false;
    uint32_t texel = 0;
    uint16_t r[32], g[64], b[32];
};

template <int Mode>
const TexelTables& TablesFor(uint32_t texel, const RasterState& st) {
    thread_local TexelTables tables;
    if (tables.valid && tables.texel == texel) return tables;
    for (uint32_t v = 0; v < 32; ++v) {
        tables.r[v] = uint16_t(PackRGB565Pixel(BlendPixel<Mode>(texel, UnpackRGB565Pixel(v << 11), st) & 0xFF0000));
        tables.b[v] = uint16_t(PackRGB565Pixel(BlendPixel<Mode>(texel, UnpackRGB565Pixel(v), st) & 0x0000FF));
    }
    for (uint32_t v = 0; v < 64; ++v)
        tables.g[v] = uint16_t(PackRGB565Pixel(BlendPixel<Mode>(texel, UnpackRGB565Pixel(v << 5), st) & 0x00FF00));
    tables.texel = texel;
    tables.valid = true;
    return tables;
}

struct Span {
    uint8_t* row;
    int x0, x1, bpp;
    double u, v, du, dv;
    const Sampler* sampler;  // null: the diffuse colour
    uint32_t diffuse;
    bool modulate;
    const TargetFormat* target;
    const RasterState* state;
};

template <int Mode>
void DrawSpan(const Span& s) {
    const bool is565 = s.target->kind == 0;
    uint32_t previous = 0;
    bool havePrevious = false;
    const uint8_t* texRow = s.sampler && s.sampler->PointARGB() && s.dv == 0 ? s.sampler->Row(s.v) : nullptr;
    for (int x = s.x0; x <= s.x1; ++x) {
        uint32_t src;
        if (s.sampler) {
            const int k = x - s.x0;
            src = texRow ? s.sampler->FetchInRow(texRow, s.u + s.du * k) : s.sampler->Sample(s.u + s.du * k, s.v + s.dv * k);
            if (s.modulate) {
                uint32_t m = src & 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8)
                    m |= ((((src >> sh) & 0xFF) * ((s.diffuse >> sh) & 0xFF)) / 255) << sh;
                src = m;
            }
        } else {
            src = s.diffuse;
        }
        uint8_t* px = s.row + size_t(x) * s.bpp;
        if constexpr (Mode == kMix || Mode == kPremultiplied) {
            // Short cuts that give exactly what the channel arithmetic gives: a texel without alpha
            // (and, premultiplied, without colour) leaves a 565 pixel as it is; a solid one
            // replaces it.
            const uint32_t alpha = src >> 24;
            if (alpha == 0 && is565 && s.bpp == 2 && (Mode == kMix || (src & 0x00FFFFFF) == 0)) continue;
            if (alpha == 255 && s.bpp == 2) {
                const uint16_t out = uint16_t(is565 ? PackRGB565Pixel(src & 0x00FFFFFF) : s.target->Pack(src & 0x00FFFFFF));
                std::memcpy(px, &out, 2);
                continue;
            }
            if (is565 && s.bpp == 2) {
                const bool repeated = havePrevious && src == previous;
                previous = src;
                havePrevious = true;
                if (repeated) {
                    const TexelTables& t = TablesFor<Mode>(src, *s.state);
                    uint16_t dst;
                    std::memcpy(&dst, px, 2);
                    const uint16_t out = uint16_t(t.r[dst >> 11] | t.g[(dst >> 5) & 63] | t.b[dst & 31]);
                    std::memcpy(px, &out, 2);
                    continue;
                }
            }
        }
        if (s.bpp == 2) {
            uint16_t dst = 0;
            if constexpr (Mode != kOpaque) std::memcpy(&dst, px, 2);
            const uint32_t d = Mode == kOpaque ? 0 : (is565 ? UnpackRGB565Pixel(dst) : s.target->Unpack(dst));
            const uint32_t rgb = BlendPixel<Mode>(src, d, *s.state);
            const uint16_t out = uint16_t(is565 ? PackRGB565Pixel(rgb) : s.target->Pack(rgb));
            std::memcpy(px, &out, 2);
        } else {
            uint32_t dst = 0;
            if constexpr (Mode != kOpaque) std::memcpy(&dst, px, 4);
            const uint32_t rgb = BlendPixel<Mode>(src, Mode == kOpaque ? 0 : s.target->Unpack(dst), *s.state);
            const uint32_t out = s.target->Pack(rgb);
            std::memcpy(px, &out, 4);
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
    const BlendMode mode = ModeOf(st);
    const bool modulate = texture && (diffuse & 0x00FFFFFF) != 0x00FFFFFF;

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

        uint32_t filter = st.magFilter;
        if (texture) {
            const double scaleU = std::max(std::fabs(dudx), std::fabs(dudy)) * texture->Width();
            const double scaleV = std::max(std::fabs(dvdx), std::fabs(dvdy)) * texture->Height();
            if (std::max(scaleU, scaleV) > 1.0) filter = st.minFilter;
        }
        const Sampler sampler(texture ? *texture : target, filter);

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
            span.bpp = bpp;
            span.u = p[0].u + dudx * (x0 + c - q[0].x) + dudy * (py - q[0].y);
            span.v = p[0].v + dvdx * (x0 + c - q[0].x) + dvdy * (py - q[0].y);
            span.du = dudx;
            span.dv = dvdx;
            span.sampler = texture ? &sampler : nullptr;
            span.diffuse = diffuse;
            span.modulate = modulate;
            span.target = &tf;
            span.state = &st;
            switch (mode) {
                case kOpaque: DrawSpan<kOpaque>(span); break;
                case kPremultiplied: DrawSpan<kPremultiplied>(span); break;
                case kAlphaAdd: DrawSpan<kAlphaAdd>(span); break;
                case kAdd: DrawSpan<kAdd>(span); break;
                case kMix: DrawSpan<kMix>(span); break;
                default: DrawSpan<kGeneric>(span); break;
            }
        }
    }
    return DD_OK;
}

}  // namespace Platform
