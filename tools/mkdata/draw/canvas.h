// The picture the data tool draws into: 32-bit ARGB pixels (alpha 0 transparent) with an optional
// darkening mask, and colour arithmetic on ARGB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MkData {

// ARGB colour helpers. Channels are 0..255; t runs from 0 (a) to 1 (b).
uint32_t Rgb(int r, int g, int b, int a = 255);
inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
inline int Alpha(uint32_t c) { return int(c >> 24); }
uint32_t MixColor(uint32_t a, uint32_t b, float t);
// Colour channels times f (alpha kept), clamped.
uint32_t ScaleColor(uint32_t c, float f);
uint32_t WithAlpha(uint32_t c, int alpha);

class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    uint32_t Get(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

    // Hard-edged shapes (every pixel fully set).
    void FillRect(int x, int y, int w, int h, uint32_t argb);
    void FrameRect(int x, int y, int w, int h, int thickness, uint32_t argb);
    void FillEllipse(int cx, int cy, int rx, int ry, uint32_t argb);
    void Line(int x0, int y0, int x1, int y1, int thickness, uint32_t argb);
    void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t argb);

    // Lays argb over the pixel with its alpha times coverage (0..1); outside pixels are skipped.
    void Blend(int x, int y, uint32_t argb, float coverage = 1.0f);

    // The darkening mask: pixels where the sprite's shadow halves what lies under it. Empty until
    // the first mark.
    void MarkShadow(int x, int y);
    bool HasShadow() const { return !shadow_.empty(); }
    bool Shadow(int x, int y) const { return !shadow_.empty() && shadow_[size_t(y) * width_ + x]; }
    const std::vector<uint8_t>& ShadowMask() const { return shadow_; }

    // Copies other onto this canvas with its top-left at (x, y), blending by alpha; with its
    // shadow, the pixels under other's darkening mask are halved first, as the game draws it.
    void Draw(const Canvas& other, int x, int y);
    void DrawWithShadow(const Canvas& other, int x, int y);
    // The part (x, y, w, h) as a canvas of its own, with its shadow; outside pixels are clear.
    Canvas Cropped(int x, int y, int w, int h) const;
    // The smallest rectangle holding every shadow pixel or pixel of at least minAlpha (x, y, w, h; all 0 if none).
    void UsedArea(int& x, int& y, int& w, int& h, int minAlpha = 128) const;

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> shadow_;
};

// Ordered dithering for the 16-bit pixels the sprites store: each pixel is nudged by a fraction
// of a 565 step from a 4 x 4 pattern, so that gradients keep their smoothness after the cut.
void DitherFor565(Canvas& c);

}  // namespace MkData
