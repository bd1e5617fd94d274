/*
 * Draws shapes and sprites in memory on ARGB pixels whose colour channels are not premultiplied by
 * alpha. The hard-edged shapes overwrite pixels, alpha included, while Blend mixes by alpha and
 * carries Draw and DrawWithShadow. At and Get check no bounds, so each routine clips its loops or
 * asks Inside first. The shadow mask is separate from the pixels: MarkShadow and Cropped fill it,
 * and DrawWithShadow applies it to the canvas underneath.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MkData {

// Clamping before the shift keeps an overflowing channel from spilling into its neighbour:
// Rgb(300, -5, 16) gives 0xFFFF0010.
uint32_t Rgb(int r, int g, int b, int a) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Alpha is mixed like the colours. Adding 0.5 before the cut rounds to nearest: halfway from 0 to
// 255 is 127.5, which becomes 128.
uint32_t MixColor(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto ch = [&](int s) {
        float x = float((a >> s) & 0xFF), y = float((b >> s) & 0xFF);
        return uint32_t(x + (y - x) * t + 0.5f) << s;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

uint32_t ScaleColor(uint32_t c, float f) {
    auto ch = [&](int s) { return uint32_t(std::clamp(int(float((c >> s) & 0xFF) * f + 0.5f), 0, 255)) << s; };
    return (c & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

uint32_t WithAlpha(uint32_t c, int alpha) { return (c & 0xFFFFFF) | uint32_t(std::clamp(alpha, 0, 255)) << 24; }

Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void Canvas::FillRect(int x, int y, int w, int h, uint32_t argb) {
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) At(i, j) = argb;
}

void Canvas::FrameRect(int x, int y, int w, int h, int t, uint32_t argb) {
    FillRect(x, y, w, t, argb);
    FillRect(x, y + h - t, w, t, argb);
    FillRect(x, y, t, h, argb);
    FillRect(x + w - t, y, t, h, argb);
}

// The centre pixel is counted once, so a radius of 3 covers 7 pixels. Radii of zero or less draw
// nothing, which also avoids dividing by zero.
void Canvas::FillEllipse(int cx, int cy, int rx, int ry, uint32_t argb) {
    if (rx <= 0 || ry <= 0) return;
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i)
            if (double(i) * i / (double(rx) * rx) + double(j) * j / (double(ry) * ry) <= 1.0) {
                int x = cx + i, y = cy + j;
                if (Inside(x, y)) At(x, y) = argb;
            }
}

// Steps along the longer axis, so neighbouring squares leave no gap. Equal end points give zero
// steps and a single square, without the division.
void Canvas::Line(int x0, int y0, int x1, int y1, int t, uint32_t argb) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
        int x = steps ? x0 + (x1 - x0) * s / steps : x0;
        int y = steps ? y0 + (y1 - y0) * s / steps : y0;
        FillRect(x - t / 2, y - t / 2, t, t, argb);
    }
}

void Canvas::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t argb) {
    // Twice the signed area of the triangle a, b, p: its sign tells on which side of the edge p
    // lies, and zero means on the line.
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return int64_t(bx - ax) * (py - ay) - int64_t(by - ay) * (px - ax);
    };
    int minX = std::max(0, std::min({x0, x1, x2})), maxX = std::min(width_ - 1, std::max({x0, x1, x2}));
    int minY = std::max(0, std::min({y0, y1, y2})), maxY = std::min(height_ - 1, std::max({y0, y1, y2}));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            int64_t a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), c = edge(x2, y2, x0, y0, x, y);
            // Accepting all signs positive or all negative makes the corner order irrelevant. For
            // (0,0), (4,0), (0,4) the point (1,1) gives 4, 8 and 4, so it is inside; pixels on an
            // edge count too.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) At(x, y) = argb;
        }
}

void Canvas::Blend(int x, int y, uint32_t argb, float coverage) {
    if (!Inside(x, y)) return;
    float a = float(argb >> 24) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    uint32_t& d = At(x, y);
    float da = float(d >> 24) / 255.0f;
    // Since a is above zero here, oa is too, and the division below is defined. Half-transparent
    // white 0x80FFFFFF over opaque black gives 0xFF808080; over a clear pixel the source colour
    // stays unchanged.
    float oa = a + da * (1 - a);
    auto ch = [&](int s) {
        float sc = float((argb >> s) & 0xFF), dc = float((d >> s) & 0xFF);
        return uint32_t(std::clamp(std::lround((sc * a + dc * da * (1 - a)) / oa), 0L, 255L)) << s;
    };
    d = uint32_t(std::lround(oa * 255)) << 24 | ch(16) | ch(8) | ch(0);
}

void Canvas::MarkShadow(int x, int y) {
    if (!Inside(x, y)) return;
    if (shadow_.empty()) shadow_.assign(pixels_.size(), 0);
    shadow_[size_t(y) * width_ + x] = 1;
}

// Leaves other's shadow mask out of account; DrawWithShadow is the variant that uses it.
void Canvas::Draw(const Canvas& other, int x, int y) {
    for (int j = 0; j < other.Height(); ++j)
        for (int i = 0; i < other.Width(); ++i) {
            uint32_t p = other.Get(i, j);
            if (p >> 24) Blend(x + i, y + j, p);
        }
}

void DitherFor565(Canvas& c) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            uint32_t& p = c.At(x, y);
            // Truncation to 5 or 6 bits drops 0..7 or 0..3: add that much by the pattern.
            int t = bayer[y & 3][x & 3];
            // Red 100 lies between the 5-bit steps 96 and 104: the 8 of 16 cells with t of 8 or
            // more lift it to at least 104, the others are cut to 96, and the average stays 100.
            int r = Red(p) + t / 2, g = Green(p) + t / 4, b = Blue(p) + t / 2;
            p = Rgb(std::min(r, 255), std::min(g, 255), std::min(b, 255), Alpha(p));
        }
}

// Darkens first and draws second, so the sprite's own translucent pixels are not halved. Where the
// sprite's alpha is 128 or more, its shadow is ignored.
void Canvas::DrawWithShadow(const Canvas& other, int x, int y) {
    if (other.HasShadow())
        for (int j = 0; j < other.Height(); ++j)
            for (int i = 0; i < other.Width(); ++i)
                if (other.Shadow(i, j) && (other.Get(i, j) >> 24) < 128 && Inside(x + i, y + j)) {
                    uint32_t& d = At(x + i, y + j);
                    d = ScaleColor(d, 0.5f);
                }
    Draw(other, x, y);
}

Canvas Canvas::Cropped(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!Inside(x + i, y + j)) continue;
            out.At(i, j) = Get(x + i, y + j);
            if (Shadow(x + i, y + j)) out.MarkShadow(i, j);
        }
    return out;
}

void Canvas::UsedArea(int& x, int& y, int& w, int& h, int minAlpha) const {
    // Starts with an inverted rectangle, so x1 still being -1 means nothing was found. The bounds
    // are inclusive: columns 3 to 7 give x = 3 and w = 5.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int j = 0; j < height_; ++j)
        for (int i = 0; i < width_; ++i)
            if (int(Get(i, j) >> 24) >= minAlpha || Shadow(i, j)) {
                x0 = std::min(x0, i), y0 = std::min(y0, j), x1 = std::max(x1, i), y1 = std::max(y1, j);
            }
    if (x1 < 0) {
        x = y = w = h = 0;
        return;
    }
    x = x0, y = y0, w = x1 - x0 + 1, h = y1 - y0 + 1;
}

}  // namespace MkData
