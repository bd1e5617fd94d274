// Painting for the front end's pictures and the videos, on top of the canvas and its smooth
// shapes: gradients, soft glows, skylines, a castle silhouette, bevelled panels, grain, layers
// laid over opaque pictures, and antialiased TrueType text with an outline.
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"

namespace MkData {

// A lighter colour: t of the way to white (alpha kept).
uint32_t Lighter(uint32_t argb, float t);

void VerticalGradient(Canvas& c, int x, int y, int w, int h, uint32_t top, uint32_t bottom);
// A disc of colour fading out to its rim (alpha falls off with the square of the distance).
void SoftGlow(Canvas& c, float cx, float cy, float r, uint32_t argb);
// The ground below a noisy skyline that wanders between y0 and y1, shaded from top to bottom.
void Skyline(Canvas& c, int y0, int y1, float scale, uint32_t top, uint32_t bottom, uint32_t seed);
// A castle standing on baseY, centred at cx, `size` pixels high, in one colour; windows lit when
// their colour has alpha. Drawn with the body clear, it gives the lit windows alone.
void CastleSilhouette(Canvas& c, float cx, float baseY, float size, uint32_t body, uint32_t windows);
// A rounded panel lit from the top left: a bright upper rim, a dark lower rim, a dark outline.
void BevelPanel(Canvas& c, int x, int y, int w, int h, float radius, uint32_t face, uint32_t outline);
// Darkens and lightens what is drawn (alpha > 0) by noise, for stone, wood and parchment grain.
void AddGrain(Canvas& c, int x, int y, int w, int h, float scale, float strength, uint32_t seed);
// Lays a layer over an opaque picture with an overall opacity.
void LayOver(Canvas& dst, const Canvas& layer, float opacity, int dx = 0, int dy = 0);

// Antialiased text in a DejaVu face (a file in the DejaVu folder), UTF-8. The anchor is the left
// end of the baseline, or its middle when centred; outline > 0 draws a rim of that many pixels
// first. Returns the text's width.
int DrawTrueTypeText(Canvas& c, const std::string& utf8, const std::string& face, int pixelSize, float x,
                     float baseline, uint32_t argb, bool centred = false, int outline = 0,
                     uint32_t outlineArgb = 0xFF000000);

}  // namespace MkData
