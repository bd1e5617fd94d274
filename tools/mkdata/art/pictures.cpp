/*
 * Draws small pictures pixel by pixel on canvases that start transparent. The functions share no
 * state, so each can be called alone and in any order; only the gradient relies on the helper that
 * blends two colours.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace MkData {

namespace {
// Blends each channel, alpha included, in signed integers so that a falling channel works: 200 to
// 100 at t 1 of 3 gives 167. An n of 0 counts as 1.
uint32_t Mix(uint32_t a, uint32_t b, int t, int n) {
    auto ch = [&](int s) {
        int x = int((a >> s) & 0xFF), y = int((b >> s) & 0xFF);
        return uint32_t(x + (y - x) * t / std::max(1, n)) << s;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}
}  // namespace

Canvas BadgeIcon(int size, int player, int frame, int frames) {
    Canvas c(size, size, 0);
    const int r = size / 2 - 1, cx = size / 2, cy = size / 2;
    c.FillEllipse(cx, cy, r, r, 0xFF202020);
    c.FillEllipse(cx, cy, r - 2, r - 2, PlayerColor(player));
    c.FillEllipse(cx, cy, r / 3, r / 3, 0xFFF0F0F0);
    // Frame 0 points right; frame == frames would repeat it, so a loop ends at frames - 1.
    double angle = 2 * 3.14159265358979 * frame / std::max(1, frames);
    int ex = cx + int(std::lround(std::cos(angle) * (r - 3))), ey = cy + int(std::lround(std::sin(angle) * (r - 3)));
    c.Line(cx, cy, ex, ey, 2, 0xFFF0F0F0);
    return c;
}

Canvas GradientPanel(int width, int height, uint32_t from, uint32_t to) {
    Canvas c(width, height, 0);
    for (int x = 0; x < width; ++x) c.FillRect(x, 0, 1, height, Mix(from, to, x, width - 1));
    c.FrameRect(0, 0, width, height, 1, 0xFF101010);
    return c;
}

Canvas GlowSpot(int size, uint32_t rgb, bool premultiplied) {
    Canvas c(size, size, 0);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from pixel centres, which keeps the glow symmetric. Corners lie beyond
            // distance 1, so alpha must be clamped at 0.
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            int a = std::clamp(int(std::lround(255 * (1 - d))), 0, 255);
            uint32_t px = rgb & 0xFFFFFF;
            if (premultiplied) {
                auto ch = [&](int s) { return (((px >> s) & 0xFF) * uint32_t(a) / 255) << s; };
                px = ch(16) | ch(8) | ch(0);
            }
            c.At(x, y) = uint32_t(a) << 24 | px;
        }
    return c;
}

std::vector<uint8_t> BadgeShadow(int size) {
    std::vector<uint8_t> dark(size_t(size) * size, 0);
    Canvas c(size, size, 0);
    // The canvas is only a scratch mask; size 48 puts a flat ellipse at (26, 40) with radii 16 and
    // 6.
    c.FillEllipse(size / 2 + 2, size - size / 6, size / 3, size / 8, 0xFFFFFFFF);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) dark[size_t(y) * size + x] = c.Get(x, y) ? 1 : 0;
    return dark;
}

}  // namespace MkData
