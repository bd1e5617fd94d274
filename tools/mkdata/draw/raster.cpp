/*
 * Draws antialiased shapes by measuring, at each pixel centre, the signed distance to the outline
 * and turning it into coverage. The fill and stroke functions each work out a bounding box, wrap a
 * distance function in a lambda and hand both to FillShape, which does the clipping and blending.
 * A stroke is the distance to a line or outline less half the width.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace MkData {

float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry) {
    // Scaled circle distance: exact for circles, close enough for the flat ellipses drawn here.
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    // Distance in units of the radii, 1 on the outline, so neither radius may be zero.
    float k = std::sqrt(dx * dx + dy * dy);
    return (k - 1.0f) * std::min(rx, ry);
}

float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
    float vx = x1 - x0, vy = y1 - y0, wx = x - x0, wy = y - y0;
    float len = vx * vx + vy * vy;
    // A segment of zero length keeps t at 0 and gives the distance to its single point.
    float t = len > 0 ? std::clamp((wx * vx + wy * vy) / len, 0.0f, 1.0f) : 0.0f;
    float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius) {
    float cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Half sizes of the inner rectangle left after shrinking by radius; radius should not exceed
    // half the shorter side.
    float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // Outside the inner rectangle the root counts, inside it the negative min term does; taking
    // off radius then rounds the corners.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float PolygonDistance(float x, float y, const std::vector<PointF>& p) {
    float d = 1e9f;
    bool inside = false;
    // j starts at the last point, which closes the polygon.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        d = std::min(d, SegmentDistance(x, y, p[j].x, p[j].y, p[i].x, p[i].y));
        // Each edge crossed to the right flips inside. Comparing with > on both ends counts a
        // shared vertex once and rules out level edges, so the division never meets a zero height.
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance, const std::function<uint32_t(float, float)>& color) {
    // The extra pixel leaves room for the soft edge beyond the shape's box.
    int x0 = std::max(0, int(std::floor(left)) - 1), y0 = std::max(0, int(std::floor(top)) - 1);
    int x1 = std::min(c.Width(), int(std::ceil(right)) + 1), y1 = std::min(c.Height(), int(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Half a pixel inside gives 1, on the edge 0.5, half a pixel outside 0.
            float cover = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f);
            if (cover > 0) c.Blend(x, y, color(px, py), cover);
        }
}

void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance, uint32_t color) {
    FillShape(c, left, top, right, bottom, distance, [color](float, float) { return color; });
}

void FillEllipseAA(Canvas& c, float cx, float cy, float rx, float ry, uint32_t color) {
    FillShape(c, cx - rx, cy - ry, cx + rx, cy + ry,
              [=](float x, float y) { return EllipseDistance(x, y, cx, cy, rx, ry); }, color);
}

void FillPolygonAA(Canvas& c, const std::vector<PointF>& polygon, uint32_t color) {
    if (polygon.size() < 3) return;
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const PointF& p : polygon) l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    FillShape(c, l, t, r, b, [&](float x, float y) { return PolygonDistance(x, y, polygon); }, color);
}

// The ends come out round, since the distance is taken to the nearest point of the segment.
void StrokeLineAA(Canvas& c, float x0, float y0, float x1, float y1, float width, uint32_t color) {
    float h = width / 2;
    FillShape(c, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
              [=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - h; }, color);
}

void FillRoundRectAA(Canvas& c, float left, float top, float right, float bottom, float radius, uint32_t color) {
    FillShape(c, left, top, right, bottom,
              [=](float x, float y) { return RoundRectDistance(x, y, left, top, right, bottom, radius); }, color);
}

void StrokeEllipseAA(Canvas& c, float cx, float cy, float rx, float ry, float width, uint32_t color) {
    float h = width / 2;
    FillShape(c, cx - rx - h, cy - ry - h, cx + rx + h, cy + ry + h,
              [=](float x, float y) { return std::abs(EllipseDistance(x, y, cx, cy, rx, ry)) - h; }, color);
}

}  // namespace MkData
