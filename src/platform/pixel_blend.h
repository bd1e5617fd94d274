// Rows of 32-bit ARGB texels blended over 16-bit pixels (565 or 555), shared by the textured quads
// and the software sprite drawing. Each channel follows the rule in single precision with
// truncation, exactly as the per-channel arithmetic of the rasteriser gives it (the premultiplied
// rule is worked in integers that give the same values in every case); the rows are worked eight
// pixels at a time, so that a fog tile or a veil over the whole view costs little more than its
// loads and stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

enum class PixelBlend {
    Opaque,         // s
    Premultiplied,  // min(255, trunc(d (1 - a) + 0.5 + s))
    AlphaAdd,       // min(255, trunc(s a + d))
    Add,            // min(255, s + d)
    Mix,            // trunc(d (1 - a) + s a)
};

// Blends count texels (32-bit 0xAARRGGBB, bytes B, G, R, A) over count 16-bit pixels of target.
// Pointers may be unaligned.
void BlendPixels16(const void* texels, void* target, int count, PixelBlend blend, bool is565);

// The same for one blend and layout, chosen once for a rectangle: height rows of width texels
// over as many rows of pixels, the rows texelPitch and pitch bytes apart.
using RectBlend16 = void (*)(const void* texels, size_t texelPitch, void* target, size_t pitch, int width, int height);
RectBlend16 RectBlendOf(PixelBlend blend, bool is565);

// A picture of premultiplied texels made ready once for blending over 565 pixels many times: each
// texel row is kept as four rows of bytes (the inverse alpha, red, green, blue), which the blend
// widens as they are instead of taking every texel apart, and as the 565 pixels of its colours;
// no larger than the texels and their pixels, so that a view's worth of tiles stays in the cache.
// Blending from it gives the pixels of RectBlendOf(Premultiplied, true).
class PreparedTexels565 {
public:
    PreparedTexels565() = default;
    // width x height texels (32-bit 0xAARRGGBB), rows pitch bytes apart.
    PreparedTexels565(const void* texels, size_t pitch, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Blends the texels from (column, row) on over height rows of width pixels of target, rows
    // pitch bytes apart; the texels must lie within the picture.
    void Blend(int column, int row, void* target, size_t pitch, int width, int height) const;
    // under's texels from (underColumn, underRow) on and then over's from (overColumn, overRow) on,
    // blended over the same pixels in one pass: the pixels of blending under and then over.
    static void BlendLayered(const PreparedTexels565& under, int underColumn, int underRow, const PreparedTexels565& over,
                             int overColumn, int overRow, void* target, size_t pitch, int width, int height);

private:
    int width_ = 0, height_ = 0;
    // No channel above its alpha, as premultiplied colours are: a channel's sum cannot pass 255.
    bool withinAlpha_ = true;
    std::vector<uint8_t> lanes_;
    // Each texel's colour as a 565 pixel, which it gives where it and its neighbours are solid.
    std::vector<uint16_t> solid_;
};

}  // namespace Platform
