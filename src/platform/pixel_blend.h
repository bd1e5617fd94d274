// Rows of 32-bit ARGB texels blended over 16-bit pixels (565 or 555), shared by the textured quads
// and the software sprite drawing. Each channel follows the rule in single precision with
// truncation, exactly as the per-channel arithmetic of the rasteriser gives it (the premultiplied
// rule is worked in integers that give the same values in every case); the rows are worked eight
// pixels at a time, so that a fog tile or a veil over the whole view costs little more than its
// loads and stores.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace Platform
