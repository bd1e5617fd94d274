// Antialiased shapes: every shape is a signed distance (negative inside, in pixels) and a pixel's
// coverage is how far its centre lies inside the edge, so edges blend over half a pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas.h"

namespace MkData {

struct PointF {
    float x, y;
};

// Signed distances of basic shapes at point (x, y).
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry);
float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1);
float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius);
float PolygonDistance(float x, float y, const std::vector<PointF>& polygon);

// Fills the pixels of the box (left, top, right, bottom, clipped to the canvas) where distance
// (at the pixel centre) lies inside, colour given per pixel.
void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance, const std::function<uint32_t(float, float)>& color);
void FillShape(Canvas& c, float left, float top, float right, float bottom,
               const std::function<float(float, float)>& distance, uint32_t color);

void FillEllipseAA(Canvas& c, float cx, float cy, float rx, float ry, uint32_t color);
void FillPolygonAA(Canvas& c, const std::vector<PointF>& polygon, uint32_t color);
void StrokeLineAA(Canvas& c, float x0, float y0, float x1, float y1, float width, uint32_t color);
void FillRoundRectAA(Canvas& c, float left, float top, float right, float bottom, float radius, uint32_t color);
void StrokeEllipseAA(Canvas& c, float cx, float cy, float rx, float ry, float width, uint32_t color);

}  // namespace MkData
