// Pictures for the sprite gallery: gradients, shapes and text-free icons in the player colours,
// as 32-bit ARGB canvases (alpha 0 is transparent).
#pragma once

#include <cstdint>
#include <vector>

#include "sample_pictures.h"

namespace MkData {

// A round badge in a player colour with a spoke turned by frame / frames of a full circle.
Canvas BadgeIcon(int size, int player, int frame, int frames);
// A horizontal gradient from one ARGB colour to another, with a frame.
Canvas GradientPanel(int width, int height, uint32_t from, uint32_t to);
// A soft glow of colour whose alpha falls off from the centre (for blended sprites); with
// premultiplied set the colour channels are scaled by alpha.
Canvas GlowSpot(int size, uint32_t rgb, bool premultiplied);
// Where a badge of this size casts its shadow: one byte per pixel, non-zero darkens.
std::vector<uint8_t> BadgeShadow(int size);

}  // namespace MkData
