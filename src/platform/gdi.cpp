#include "platform/gdi.h"

#include <vector>

#include "platform/surface.h"

namespace Platform {

void DeviceContext::Plot(int x, int y, uint32_t pixel) {
    if (x < 0 || y < 0 || x >= target_.Width() || y >= target_.Height()) return;
    uint8_t* p = target_.PixelAt(x, y);
    p[0] = uint8_t(pixel);
    p[1] = uint8_t(pixel >> 8);
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // The outline lies on the pixels left .. right - 1 and top .. bottom - 1.
    const int w = right - left - 1, h = bottom - top - 1;
    if (w < 0 || h < 0 || pen_.style == PenStyle::Null) return true;
    // Far larger than any surface: the outline cannot be walked in 64-bit arithmetic, and none of
    // it would show anyway except as near-straight edges.
    if (w > 32767 || h > 32767) return false;
    const uint32_t c = pen_.color;
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    const uint32_t pixel = target_.Format().gMask == 0x03E0 ? PackRGB555Pixel(rgb) : PackRGB565Pixel(rgb);

    // One quadrant of the outline, walked from the top of the ellipse to its right end, with
    // doubled coordinates so that even-sized ellipses have their centre between pixels.
    // Points are (dx, dy) offsets from the centre in half pixels.
    const long long a = w, b = h;  // doubled radii
    std::vector<std::pair<long long, long long>> quadrant;
    {
        long long x = a & 1, y = b;  // start at the top, on the pixel grid of this parity
        auto f = [&](long long px, long long py) { return px * px * b * b + py * py * a * a - a * a * b * b; };
        quadrant.push_back({x, y});
        while (y > (b & 1) || x < a) {
            // Step to whichever neighbour (right, down-right, down) stays closest to the curve.
            long long best = -1, bx = x, by = y;
            const long long cand[3][2] = {{x + 2, y}, {x + 2, y - 2}, {x, y - 2}};
            for (auto& cd : cand) {
                if (cd[0] > a || cd[1] < (b & 1)) continue;
                long long e = f(cd[0], cd[1]);
                if (e < 0) e = -e;
                if (best < 0 || e < best) {
                    best = e;
                    bx = cd[0];
                    by = cd[1];
                }
            }
            if (best < 0) break;
            x = bx;
            y = by;
            quadrant.push_back({x, y});
        }
    }
    // The whole outline in drawing order: four mirrored quadrants, without repeated points.
    std::vector<std::pair<long long, long long>> path;
    auto add = [&](long long x, long long y) {
        if (!path.empty() && path.back() == std::pair{x, y}) return;
        if (!path.empty() && path.front() == std::pair{x, y}) return;
        path.push_back({x, y});
    };
    const int n = int(quadrant.size());
    for (int i = 0; i < n; ++i) add(quadrant[i].first, -quadrant[i].second);
    for (int i = n - 1; i >= 0; --i) add(quadrant[i].first, quadrant[i].second);
    for (int i = 0; i < n; ++i) add(-quadrant[i].first, quadrant[i].second);
    for (int i = n - 1; i >= 0; --i) add(-quadrant[i].first, -quadrant[i].second);

    const bool alternate = pen_.style == PenStyle::Alternate;
    for (size_t i = 0; i < path.size(); ++i) {
        if (alternate && (i & 1)) continue;
        const int px = left + int((path[i].first + a) / 2);
        const int py = top + int((path[i].second + b) / 2);
        Plot(px, py, pixel);
    }
    return true;
}

}  // namespace Platform
