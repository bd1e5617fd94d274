// Writers of sprite frame data: the run encodings, LZRW1-KH chunk sequences and shadow masks that
// the sprite reader accepts. The data tool makes the sample sprites with them; tests build
// fixtures with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sprite.h"

namespace Gfx {

// A chunk sequence of LZRW1-KH chunks (each at most 16 KiB of input); a chunk that would not
// shrink is stored.
std::vector<uint8_t> CompressLZRW1KH(const uint8_t* data, size_t size);

// 16-bit rows. Pixels equal to key become repeat runs of the key (byte-run) or transparent runs
// (word-run); key NoColorKey makes every pixel opaque.
std::vector<uint8_t> EncodeByteRunRows(const uint16_t* pixels, int width, int height, uint32_t key);
std::vector<uint8_t> EncodeWordRunRows(const uint16_t* pixels, int width, int height, uint32_t key);
// Rows of width * bytesPerPixel bytes, each as a u16 length and a chunk sequence.
std::vector<uint8_t> EncodeLZRW1KHRows(const uint8_t* pixels, int width, int height, int bytesPerPixel);
// Shadow-mask rows from one byte per pixel (non-zero: darken).
std::vector<uint8_t> EncodeShadowRows(const uint8_t* dark, int width, int height);

// One frame in the sprite's encoding from raw pixels in its format (rows of width pixels of
// bits-per-pixel / 8 bytes; blended sprites 32-bit B, G, R, A) and an optional darkening mask.
TFrame EncodeFrame(const TSprite& sprite, const uint8_t* pixels, const uint8_t* dark = nullptr);

}  // namespace Gfx
